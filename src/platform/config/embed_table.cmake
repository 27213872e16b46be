# Turns the key table files into one C++ source, so the store always carries
# the tables it was built with. Run with -DIN=<tsv>|<tsv>... -DOUT=<cpp>.
string(REPLACE "|" ";" files "${IN}")
set(body "")
set(list "")
set(n 0)
foreach(f IN LISTS files)
  file(READ ${f} table)
  string(FIND "${table}" ")tsv\"" bad)
  if(NOT bad EQUAL -1)
    message(FATAL_ERROR "${f} must not contain the text )tsv\"")
  endif()
  get_filename_component(name ${f} NAME)
  string(APPEND body "const char k${n}[] = R\"tsv(${table})tsv\";\n")
  string(APPEND list "        {\"${name}\", k${n}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUT}.new "// Generated from keys/*.tsv; edit those files instead.\n"
                      "#include \"key_table.h\"\n"
                      "namespace plat_config {\n"
                      "namespace {\n${body}}  // namespace\n"
                      "std::vector<TableFile> BuiltInTables() {\n"
                      "    return {\n${list}    };\n"
                      "}\n"
                      "}  // namespace plat_config\n")
file(RENAME ${OUT}.new ${OUT})
