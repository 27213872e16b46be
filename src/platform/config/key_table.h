// The key table of the configuration store (format: config_keys.tsv).
#pragma once

#include <string>
#include <vector>

namespace plat_config {

struct KeyRow {
    std::string name;
    bool isInt = false;
    std::string def;  // as text; int rows hold the decimal of defInt
    int defInt = 0;
    std::string file;  // per-account rows hold "<id>"
    std::string section;
    std::string key;
    bool perAccount = false;
    bool secret = false;
    int line = 0;
};

// Parses the table; every malformed row is skipped and described in errors
// ("line N: ...").
std::vector<KeyRow> ParseKeyTable(const std::string& text, std::vector<std::string>& errors);

// The table the store was built with.
extern const char kKeyTable[];

}  // namespace plat_config
