/*
 * Builds the texts the key tests feed in: a key file through pugixml, and a multipart BLF-list
 * body by joining strings. Both functions depend on their arguments alone and share no state. In
 * the key file pugixml escapes special characters; in the list body the members go in as given, so
 * they must already be valid XML text.
 */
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

std::string BlfListBody(bool full, const std::vector<std::string>& members) {
    std::string list = "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n<list uri=\"sip:rl@x\"";
    list += full ? " fullState=\"true\">" : ">";
    std::string dialogs;
    for (const std::string& m : members) {
        // "101:Ann:confirmed" splits into user 101, name Ann and state confirmed. A bare "101"
        // leaves name and state empty, which gives a resource with an empty name and no dialog
        // part.
        std::string user = m.substr(0, m.find(':'));
        std::string rest = m.find(':') == std::string::npos ? "" : m.substr(m.find(':') + 1);
        std::string name = rest.substr(0, rest.find(':'));
        std::string state = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
        list += "<resource uri=\"sip:" + user + "@x\"><name>" + name + "</name></resource>";
        if (!state.empty())
            dialogs += "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n"
                       "<dialog-info entity=\"sip:" + user + "@x\"><dialog id=\"1\"><state>" + state +
                       "</state></dialog></dialog-info>\r\n";
    }
    // The dialog parts were gathered separately because they must follow the closed list, each
    // behind its own boundary.
    return list + "</list>\r\n" + dialogs;
}

}  // namespace dsskeytest
