// The host program's "call" command: one table of entry points, filled per
// logic library from a commands file of its own.
//   call FUNCTION ARG... [text=] [name=] [the row's own fields]
// records "stimulus call FUNCTION -> N" (kept for expect-reply), "-> void",
// or, for a row that answers a text, "-> "TEXT"" (quoted, no reply number).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "script.h"

namespace hostapp {

struct Call {
    std::vector<std::string> words;
    std::string text, name;
    // The row's own fields given on the line.
    std::map<std::string, std::string> fields;
    bool Has(const std::string& k) const { return fields.count(k) != 0; }
};

struct Row {
    const char* usage;
    size_t args;
    // Returns false for a bad argument; sets result, or leaves it empty for void.
    std::function<bool(const Call&, std::string& result)> run;
    // A function with two forms takes up to this many (0: exactly args).
    size_t maxArgs = 0;
    // The result is a text, not a number.
    bool text = false;
    // Fields of this row beside text= and name=.
    std::vector<std::string> fields = {};
};

// The rows of every library (a library adds its own before the command runs).
std::map<std::string, Row>& CallTable();
void AddCallRows(const std::map<std::string, Row>& rows);
// A whole-number argument that fits an int.
bool IntArg(const std::string& word, int& v);
// Defines "call" over the table.
void DefineCallCommand(Script& s);

}  // namespace hostapp
