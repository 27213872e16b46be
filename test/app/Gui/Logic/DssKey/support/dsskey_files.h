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

}  // namespace dsskeytest
