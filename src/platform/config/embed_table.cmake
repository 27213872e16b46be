# Turns the key table into a C++ source, so the store always carries the
# table it was built with. Run with -DIN=<tsv> -DOUT=<cpp>.
file(READ ${IN} TABLE)
string(FIND "${TABLE}" ")tsv\"" bad)
if(NOT bad EQUAL -1)
  message(FATAL_ERROR "${IN} must not contain the text )tsv\"")
endif()
file(WRITE ${OUT} "// Generated from config_keys.tsv; edit that file instead.\n"
                  "namespace plat_config {\n"
                  "extern const char kKeyTable[];\n"
                  "const char kKeyTable[] = R\"tsv(${TABLE})tsv\";\n"
                  "}  // namespace plat_config\n")
