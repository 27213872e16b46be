/*
 * Turns the shortcut file's bytes into sorted records; out is emptied first, so each failure
 * leaves it empty.
 */
#include "DirectoryShortcutReader.h"

#include <algorithm>

#include <pugixml.hpp>

namespace NS_DIRECTORY {

bool ReadDirectoryShortcuts(const char* data, size_t size, std::vector<ShortcutRecord>& out) {
    out.clear();
    if (!data || !size) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return false;
    pugi::xml_node root = doc.child("root_favorite_set");
    if (!root) return false;
    for (pugi::xml_node item = root.child("item"); item; item = item.next_sibling("item")) {
        ShortcutRecord r;
        r.idName = item.attribute("id_name").value();
        r.displayName = item.attribute("display_name").value();
        if (pugi::xml_attribute enable = item.attribute("enable")) r.enabled = enable.as_int(0) == 1;
        // With enable="1" and priority="3" the record gets 3; with enable missing or "0" it gets
        // 65535 whatever the file says. An enabled item without a priority gets 0.
        r.priority = r.enabled ? item.attribute("priority").as_int(0) : kShortcutHidden;
        out.push_back(std::move(r));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ShortcutRecord& a, const ShortcutRecord& b) { return a.priority < b.priority; });
    return true;
}

}  // namespace NS_DIRECTORY
