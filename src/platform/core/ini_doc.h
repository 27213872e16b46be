// One INI file held as its lines, so that a save keeps every line the module
// does not understand (comments, blank lines, stray text) exactly as it was.
// The syntax is described in rir/rir_registry.h.
#pragma once

#include <string>
#include <vector>

#include "plat/plat_ini.h"

namespace plat_ini {

class IniDoc {
public:
    void Parse(const std::string& text);
    std::string Render() const;

    // The value of the first occurrence of key in the sections of that name,
    // in file order; false when there is none.
    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    bool HasSection(const std::string& section) const;
    // Changes the first occurrence, or adds the key to the first section of
    // that name (the section is appended when missing). True when the text
    // of the file changes.
    bool Set(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Line {
        enum Kind { Other, Section, Key };
        Kind kind = Other;
        std::string raw;     // the line as written, without its line end
        const char* eol = "\n";  // "\n", "\r\n" or "" (a last line without one)
        std::string name;    // section or key name
        std::string value;   // decoded value of a key line
        size_t valueAt = 0;  // where the value starts in raw
    };
    static Line ParseLine(const std::string& raw);
    int Find(const std::string& section, const std::string& key) const;

    // Ends the last line before a line is added after it.
    void EndLastLine();

    std::vector<Line> lines_;
    const char* eol_ = "\n";  // of added lines: the first line's end
    bool bom_ = false;
};

}  // namespace plat_ini
