/*
 * Turns tab-separated table text into KeyRow records that the configuration store looks up by
 * name. Each table is cut into lines and columns, and a row is appended only after passing its
 * checks; a bad row adds one message to the error list and parsing goes on. The sets of names and
 * storage places are shared by the tables of one call, so clashes between tables are caught too.
 * Rows keep the order of the input, which lets AddKeyRow take the last one as the new row.
 */
#include "key_table.h"

#include <set>

#include "plat/plat_ini.h"

namespace plat_config {

namespace {

// Empty columns are kept, so "a\t\tb" gives three and a trailing tab adds an empty last one; the
// column count relies on this.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cols;
    size_t i = 0;
    while (true) {
        size_t tab = line.find('\t', i);
        cols.push_back(line.substr(i, tab == std::string::npos ? std::string::npos : tab - i));
        if (tab == std::string::npos) return cols;
        i = tab + 1;
    }
}

bool Flag(const std::string& s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

// A whole decimal number, nothing else.
bool StrictInt(const std::string& s, int& out) {
    // Eleven characters fit "-2147483648", and the length limit also keeps std::stoll from
    // overflowing before the range check.
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size() || s.find_first_not_of("0123456789", i) != std::string::npos || s.size() > 11)
        return false;
    long long v = std::stoll(s);
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = (int)v;
    return true;
}

}  // namespace

namespace {

void ParseOne(const TableFile& f, std::set<std::string>& names, std::set<std::string>& places,
              std::vector<KeyRow>& rows, std::vector<std::string>& errors) {
    const std::string text = f.text ? f.text : "";
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        // Blank and comment lines count too, so messages give the line's real position in the
        // table.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto bad = [&](const std::string& why) {
            errors.push_back(std::string(f.name) + " line " + std::to_string(lineNo) + ": " + why);
        };
        std::vector<std::string> c = SplitTabs(line);
        if (c.size() != 8) {
            bad("expected 8 tab-separated columns, found " + std::to_string(c.size()));
            continue;
        }
        KeyRow r;
        r.line = lineNo;
        r.name = c[0];
        r.def = c[2];
        r.file = c[3];
        r.section = c[4];
        r.key = c[5];
        // Resolve splits account names at the last "@", so a table name must not contain one.
        if (r.name.empty() || r.name.find_first_of("@ \t") != std::string::npos) {
            bad("invalid name \"" + r.name + "\"");
            continue;
        }
        // The name is claimed here even if a later check rejects the row.
        if (!names.insert(r.name).second) {
            bad("duplicate name " + r.name + " (names are unique across the files)");
            continue;
        }
        if (c[1] == "int") {
            r.isInt = true;
            if (!StrictInt(r.def, r.defInt)) {
                bad(r.name + ": int default \"" + r.def + "\" is not a number");
                continue;
            }
            // The default is kept in plain decimal: "+07" becomes "7".
            r.def = std::to_string(r.defInt);
        } else if (c[1] != "string") {
            bad(r.name + ": type must be int or string");
            continue;
        }
        if (!Flag(c[6], r.perAccount) || !Flag(c[7], r.secret)) {
            bad(r.name + ": account and secret must be 0 or 1");
            continue;
        }
        // Resolve replaces "<id>" without testing that it was found, so per-account rows must have
        // it.
        if (r.file.empty() || r.file[0] != '/' ||
            (r.file.find("<id>") != std::string::npos) != r.perAccount) {
            bad(r.name + ": file must be a phone path, with <id> exactly for per-account keys");
            continue;
        }
        if (!plat_ini::ValidSection(r.section) || !plat_ini::ValidKey(r.key)) {
            bad(r.name + ": invalid INI section or key");
            continue;
        }
        // A column cannot contain a newline, so the joined text is unambiguous. Per-account files
        // are compared with "<id>" unexpanded.
        if (!places.insert(r.file + "\n" + r.section + "\n" + r.key).second) {
            bad(r.name + ": another key already lives in [" + r.section + "] " + r.key + " of " + r.file);
            continue;
        }
        r.source = f.name;
        rows.push_back(r);
    }
}

}  // namespace

std::vector<KeyRow> ParseKeyTable(const std::vector<TableFile>& files, std::vector<std::string>& errors) {
    std::vector<KeyRow> rows;
    std::set<std::string> names, places;
    for (const TableFile& f : files) ParseOne(f, names, places, rows, errors);
    return rows;
}

std::vector<KeyRow> ParseKeyTables(std::vector<std::string>& errors) {
    return ParseKeyTable(BuiltInTables(), errors);
}

}  // namespace plat_config
