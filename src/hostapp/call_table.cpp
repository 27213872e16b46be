/*
 * Keeps one table of callable functions and defines the script command that finds a row, checks
 * its words and fields, runs it and records the result. DefineCallCommand collects the accepted
 * field names once, from the rows present at that moment, so rows with fields of their own must be
 * added before it is called.
 */
#include "call_table.h"

#include <algorithm>
#include <climits>

#include "host/host.h"
#include "host/recorder.h"

namespace hostapp {

std::map<std::string, Row>& CallTable() {
    // Created on first use, so it exists whichever file adds its rows first.
    static std::map<std::string, Row> table;
    return table;
}

bool IntArg(const std::string& word, int& v) {
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}

void AddCallRows(const std::map<std::string, Row>& rows) {
    // insert keeps an existing row, so a second row of the same name is ignored.
    for (const auto& r : rows) CallTable().insert(r);
}

void DefineCallCommand(Script& s) {
    std::vector<std::string> known = {"text", "name"};
    for (const auto& r : CallTable())
        for (const std::string& f : r.second.fields)
            if (std::find(known.begin(), known.end(), f) == known.end()) known.push_back(f);
    s.Define("call", 5, known, [&s](Args& a, std::string& error) {
        auto it = a.words.empty() ? CallTable().end() : CallTable().find(a.words[0]);
        if (it == CallTable().end()) {
            error = "call FUNCTION ARG... [text=] [name=]: unknown function";
            return false;
        }
        const Row& row = it->second;
        Call c{std::vector<std::string>(a.words.begin() + 1, a.words.end()), a.Field("text"),
               a.Field("name"), {}};
        bool fieldsOk = true;
        for (const auto& f : a.fields) {
            if (f.first == "text" || f.first == "name") continue;
            fieldsOk = fieldsOk && std::find(row.fields.begin(), row.fields.end(), f.first) != row.fields.end();
            c.fields[f.first] = f.second;
        }
        std::string result;
        // With args 1 and maxArgs 2, one or two words pass; with maxArgs 0 the count must equal
        // args.
        size_t most = row.maxArgs ? row.maxArgs : row.args;
        if (!fieldsOk || c.words.size() < row.args || c.words.size() > most || !row.run(c, result)) {
            error = std::string("call ") + it->first + " " + row.usage;
            return false;
        }
        if (row.text) {
            Note("call " + it->first + " -> " + host::Quote(result));
        } else {
            Note("call " + it->first + " -> " + (result.empty() ? "void" : result));
            // stoi throws on text that isn't a number, so a row must set its text flag unless it
            // answers with an int.
            if (!result.empty()) s.SetLastReply(true, std::stoi(result));
        }
        host::RunUntilIdle();
        return true;
    });
}

}  // namespace hostapp
