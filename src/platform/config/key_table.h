// The key table of the configuration store: one file per subsystem in
// keys/ (format: keys/README.md), read together.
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
    std::string source;  // the file of the row
};

struct TableFile {
    const char* name;  // "Account.tsv"
    const char* text;
};

// Parses the files as one table; every malformed row, and every name or INI
// place that another row already has (in any file), is skipped and
// described in errors ("Account.tsv line N: ...").
std::vector<KeyRow> ParseKeyTable(const std::vector<TableFile>& files, std::vector<std::string>& errors);

// The files the store was built with.
std::vector<TableFile> BuiltInTables();
// All of them.
std::vector<KeyRow> ParseKeyTables(std::vector<std::string>& errors);

}  // namespace plat_config
