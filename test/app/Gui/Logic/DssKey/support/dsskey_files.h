// Key files for the tests: items written as the settings pages write them.
#pragma once

#include <string>
#include <vector>

namespace dsskeytest {

struct KeyItem {
    int type = 0;
    std::string value;
    int line = -1;
    std::string label;
    std::string extension;
};

// A "dsskey" document with one "item" per entry, in order.
std::string KeyFileText(const std::vector<KeyItem>& items);

// A BLF-list NOTIFY body: the resource list of the members
// ("user:name:state", name and state optional) and a dialog part for each
// member with a state.
std::string BlfListBody(bool full, const std::vector<std::string>& members);

}  // namespace dsskeytest
