/*
 * Reads a remote directory page into one flat list, in a single pass over the root's children.
 * Size, parsing, DOCTYPE and root are checked before out is touched, so a false return leaves it
 * as it was. On success the records are added to out, which is not cleared first.
 */
#include "RemotePageList.h"

#include <cstring>

#include <pugixml.hpp>

#include "RemotePageReader.h"

namespace NS_DIRECTORY {

bool ReadRemotePageList(const char* data, size_t size, RemotePageList& out) {
    // A page of exactly 1048576 bytes still passes.
    if (!data || size > kRemotePageListMaxBytes) return false;
    pugi::xml_document doc;
    // The DOCTYPE is kept only to be looked at: pugixml never expands or
    // fetches its entities, and a page that declares any is refused.
    if (!doc.load_buffer(data, size, pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto)) return false;
    // This check depends on parse_doctype above: with parse_default alone the DOCTYPE node would
    // not be in the tree.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype && strstr(n.value(), "<!ENTITY")) return false;
    const pugi::xml_node root = FindRootNodeByMask(doc, "IPPhoneDirectory");
    if (!root) return false;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (strcmp(n.name(), "DirectoryEntry") == 0) {
            std::unique_ptr<ContactRemoteUnit> unit(new ContactRemoteUnit());
            if (pugi::xml_node name = n.child("Name")) unit->m_strName = name.text().get();
            for (pugi::xml_node tel = n.child("Telephone"); tel; tel = tel.next_sibling("Telephone")) {
                // A number made up of spaces becomes empty here and is dropped.
                std::string number = TrimBlanks(tel.text().get());
                if (!number.empty()) unit->m_listNumber.push_back(std::move(number));
            }
            // Only the name decides: an entry without numbers is kept.
            if (!unit->m_strName.empty()) out.items.push_back(std::move(unit));
        } else if (strcmp(n.name(), "MenuItem") == 0) {
            std::unique_ptr<ContactRemotePageKey> key(new ContactRemotePageKey());
            if (pugi::xml_node item = n.child("Item")) key->m_strName = item.text().get();
            if (pugi::xml_node url = n.child("URL")) key->m_strUrl = url.text().get();
            if (key->m_strName.empty() || key->m_strUrl.empty()) continue;
            // The two link keys also stay in items as ordinary page keys. When one is repeated,
            // the last URL wins. The match is exact, so a name with a blank around it sets no
            // link.
            if (key->m_strName == "previous-page") out.prevUrl = key->m_strUrl;
            if (key->m_strName == "next-page") out.nextUrl = key->m_strUrl;
            out.items.push_back(std::move(key));
        }
    }
    return true;
}

}  // namespace NS_DIRECTORY
