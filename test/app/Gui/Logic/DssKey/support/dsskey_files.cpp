#include "dsskey_files.h"

#include <sstream>

#include <pugixml.hpp>

namespace dsskeytest {

std::string KeyFileText(const std::vector<KeyItem>& items) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("dsskey");
    for (const KeyItem& k : items) {
        pugi::xml_node item = root.append_child("item");
        item.append_attribute("type") = k.type;
        pugi::xml_node data = item.append_child("itemdata");
        data.append_attribute("value") = k.value.c_str();
        data.append_attribute("line") = k.line;
        data.append_attribute("label") = k.label.c_str();
        data.append_attribute("extension") = k.extension.c_str();
    }
    std::ostringstream out;
    doc.save(out, "\t");
    return out.str();
}

}  // namespace dsskeytest
