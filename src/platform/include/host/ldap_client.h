// Host control of the LDAP client: a scripted backend for unit tests.
#pragma once

#include <string>
#include <vector>

namespace host {
namespace ldap {

struct Entry {
    std::string name;
    std::string number;
};

// Scripted: no socket is opened. Binds succeed unless bindFails, searches
// start unless searchFails, and a result returns the entries (no chain when
// resultFails). Off again after a platform reset.
struct Script {
    bool bindFails = false;
    bool searchFails = false;
    bool resultFails = false;
    bool unbindFails = false;
    std::vector<Entry> entries;
};
void UseScripted(const Script& script);
void StopScripted();

// Calls made since the reset (either backend).
struct Counts {
    int binds = 0, searches = 0, results = 0, frees = 0, unbinds = 0;
};
Counts GetCounts();
// The filter of the last search, as sent.
std::string LastFilter();

}  // namespace ldap
}  // namespace host
