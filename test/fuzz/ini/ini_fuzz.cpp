// The INI document over any bytes, as the file reader hands it a file's text.
// It keeps every byte: the parsed text renders back unchanged. A value it
// finds is a part of the input. A plain value set on top is read back after a
// render and a second parse, and leaves every other value as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/log.h"
#include "ini_doc.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "ini: %s\n", what);
    abort();
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat_ini::IniDoc doc;
    doc.Parse(text);
    Check(doc.Render() == text, "the rendered text differs from the parsed one");

    // The names a reader would ask for: "[...]" heads and the text before a "=".
    std::vector<std::pair<std::string, std::string>> asked;
    std::string section, value;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        std::string line = Trim(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line[0] == '[') {
            section = Trim(line.substr(1, line.find(']') - 1));
            doc.HasSection(section);
        } else if (line.find('=') != std::string::npos) {
            std::string key = Trim(line.substr(0, line.find('=')));
            if (doc.Get(section, key, value)) {
                Check(text.find(value) != std::string::npos, "a value that is not part of the input");
                if (section != "fuzz" || key != "checked") asked.emplace_back(section, key);
            }
        }
    }

    // One more value, and every other value stays as it was.
    plat_ini::IniDoc before = doc;
    doc.Set("fuzz", "checked", "value 1");
    plat_ini::IniDoc again;
    again.Parse(doc.Render());
    Check(again.Get("fuzz", "checked", value) && value == "value 1", "a value set does not read back");
    std::string old;
    for (const auto& name : asked) {
        before.Get(name.first, name.second, old);
        Check(again.Get(name.first, name.second, value) && value == old, "a value set changed another one");
    }
    return 0;
}
