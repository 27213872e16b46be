// The shortcut file "favorite_setting.xml" as bytes: the shortcuts it lists,
// sorted for the directory menu. Touches no settings and no singleton.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NS_DIRECTORY {

// The priority of a shortcut that is not enabled; shortcuts of this
// priority are never shown.
const int kShortcutHidden = 65535;

struct ShortcutRecord {
    std::string idName;
    std::string displayName;
    int priority = 0;
    bool enabled = false;
};

// The "item" children of "root_favorite_set" in priority order, equal
// priorities in file order. False (and nothing out) when the text does not
// parse or has no such root.
bool ReadDirectoryShortcuts(const char* data, size_t size, std::vector<ShortcutRecord>& out);

}  // namespace NS_DIRECTORY
