/*
 * Parses remote phonebook pages and the remote phonebook configuration, copying the texts into
 * records that outlive the XML document. For a page, FindPageRoot picks the kind from the ending
 * of the root's name and ReadRemotePage passes that root to the matching reader. The readers add
 * to the page without clearing it, so a fresh RemotePage is expected. The configuration has its
 * own pair of functions, which read and write a list of kRemoteConfigItemCount items.
 */
#include "RemotePageReader.h"

#include <cstring>
#include <sstream>

namespace NS_DIRECTORY {

// Only the space character is cut; tabs and line breaks stay. Text of spaces alone gives an empty
// string. text must not be null.
std::string TrimBlanks(const char* text) {
    while (*text == ' ') ++text;
    const char* end = text + strlen(text);
    while (end > text && end[-1] == ' ') --end;
    return std::string(text, end);
}

namespace {

// The length is tested first, as the pointer would otherwise start before the name. For
// "XIPPhoneMenu" (12) and the mask "IPPhoneMenu" (11) the comparison starts at index 1 and
// matches. Case counts.
bool EndsWith(const char* name, const std::string& mask) {
    const size_t len = strlen(name);
    return len >= mask.size() && mask.compare(0, mask.size(), name + len - mask.size()) == 0;
}

// Name and URL of a MenuItem or SoftKeyItem (nameTag "Name") or of a page key
// (nameTag "Item"); each read only when its child exists.
template <typename Item>
bool ReadNamedLink(Item& item, pugi::xml_node node, const char* nameTag) {
    if (!node) return false;
    if (pugi::xml_node n = node.child(nameTag)) item.m_strName = TrimBlanks(n.text().get());
    if (pugi::xml_node u = node.child("URL")) item.m_strUrl = TrimBlanks(u.text().get());
    // A missing URL is no reason to refuse; AddLink gives such an item another status.
    return !item.m_strName.empty();
}

// The reader passed in fixes the Item type, so ReadMenuNode makes a ContactRemoteMenu. An item
// without a URL gets status 7 whatever the caller asked for, and one the reader refuses is freed
// here.
template <typename Item>
void AddLink(RemotePage& page, pugi::xml_node node, bool (*read)(Item&, pugi::xml_node), int statusWithUrl) {
    std::unique_ptr<Item> item(new Item);
    if (!read(*item, node)) return;
    // Taken before the item is moved into the page.
    const int status = item->m_strUrl.empty() ? 7 : statusWithUrl;
    page.items.push_back(RemotePageItem{std::move(item), status});
}

// An empty title still sets hasTitle, and a second Title element replaces the first.
void SetTitle(RemotePage& page, pugi::xml_node node) {
    page.hasTitle = true;
    page.title = node.text().get();
}

bool ReadMenuNode(ContactRemoteMenu& menu, pugi::xml_node node) { return ReadNamedLink(menu, node, "Name"); }

// Names are trimmed here, unlike in ReadRemotePageList. Telephone elements keep their order, and
// an entry with a name but no number is accepted.
bool ReadDirectoryEntry(ContactRemoteUnit& unit, pugi::xml_node node) {
    if (!node) return false;
    if (pugi::xml_node n = node.child("Name")) unit.m_strName = TrimBlanks(n.text().get());
    for (pugi::xml_node t = node.child("Telephone"); t; t = t.next_sibling("Telephone")) {
        std::string number = TrimBlanks(t.text().get());
        if (!number.empty()) unit.m_listNumber.push_back(std::move(number));
    }
    return !unit.m_strName.empty();
}

}  // namespace

bool ReadSoftKeyNode(ContactRemoteHotKey& key, pugi::xml_node node) { return ReadNamedLink(key, node, "Name"); }

bool ReadPageKeyNode(ContactRemotePageKey& key, pugi::xml_node node) { return ReadNamedLink(key, node, "Item"); }

// Only top-level elements are looked at, and the first match wins. Without one the result is a
// null node, which tests false.
pugi::xml_node FindRootNodeByMask(pugi::xml_document& doc, const std::string& mask) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && EndsWith(n.name(), mask)) return n;
    return pugi::xml_node();
}

// The first top-level element with a known ending decides, and others before it are passed over.
// No name can have two of the endings, so the order of the tests does not matter.
RemotePageKind FindPageRoot(pugi::xml_document& doc, pugi::xml_node& root) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        RemotePageKind kind = EndsWith(n.name(), "IPPhoneMenu")        ? REMOTE_PAGE_MENU
                              : EndsWith(n.name(), "IPPhoneDirectory") ? REMOTE_PAGE_DIRECTORY
                              : EndsWith(n.name(), "IPPhoneBook")      ? REMOTE_PAGE_BOOK
                                                                       : REMOTE_PAGE_NONE;
        if (kind != REMOTE_PAGE_NONE) {
            root = n;
            return kind;
        }
    }
    root = pugi::xml_node();
    return REMOTE_PAGE_NONE;
}

// Children with other names are skipped, and so are links without a name; neither makes the page
// fail.
bool ReadMenuPage(pugi::xml_node root, RemotePage& page) {
    if (!root) return false;
    page.kind = REMOTE_PAGE_MENU;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (strcmp(n.name(), "MenuItem") == 0)
            AddLink(page, n, ReadMenuNode, 1);
        else if (strcmp(n.name(), "SoftKeyItem") == 0)
            AddLink(page, n, ReadSoftKeyNode, 1);
        else if (strcmp(n.name(), "Title") == 0)
            SetTitle(page, n);
    }
    return true;
}

// MenuItem means something else here than in a menu page: it is a page key whose name is in the
// child "Item", not "Name".
bool ReadDirectoryPage(pugi::xml_node root, RemotePage& page) {
    if (!root) return false;
    page.kind = REMOTE_PAGE_DIRECTORY;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (strcmp(n.name(), "DirectoryEntry") == 0) {
            std::unique_ptr<ContactRemoteUnit> unit(new ContactRemoteUnit);
            if (ReadDirectoryEntry(*unit, n)) page.items.push_back(RemotePageItem{std::move(unit), 3});
        } else if (strcmp(n.name(), "SoftKeyItem") == 0) {
            AddLink(page, n, ReadSoftKeyNode, 1);
        } else if (strcmp(n.name(), "Title") == 0) {
            SetTitle(page, n);
        } else if (strcmp(n.name(), "MenuItem") == 0) {
            // A page key is never downloaded from its page.
            AddLink(page, n, ReadPageKeyNode, 3);
        }
    }
    return true;
}

// A book keeps its data in attributes, not child elements, and fills menus instead of items.
// Nothing is trimmed.
bool ReadBookPage(pugi::xml_node root, RemotePage& page) {
    if (!root) return false;
    page.kind = REMOTE_PAGE_BOOK;
    for (pugi::xml_node m = root.child("Menu"); m; m = m.next_sibling("Menu")) {
        pugi::xml_attribute name = m.attribute("Name");
        // A menu with no Name attribute at all is kept, under an empty name.
        if (name && !*name.value()) continue;  // present and empty: skipped with its units
        RemoteBookMenu menu;
        menu.name = name.value();
        for (pugi::xml_node u = m.child("Unit"); u; u = u.next_sibling("Unit")) {
            ContactRemoteUnit unit;
            unit.m_strName = u.attribute("Name").value();
            // A missing attribute reads as an empty string and is skipped, so a unit with Phone1
            // and Phone3 gets a list of two. A unit without name or numbers is still added.
            for (const char* phone : {"Phone1", "Phone2", "Phone3"}) {
                const char* number = u.attribute(phone).value();
                if (*number) unit.m_listNumber.push_back(number);
            }
            menu.units.push_back(unit);
        }
        page.menus.push_back(std::move(menu));
    }
    return true;
}

bool ReadRemotePage(const char* data, size_t size, RemotePage& page) {
    pugi::xml_document doc;
    if (!data || !doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) return false;
    pugi::xml_node root;
    // With no known root the page is left untouched.
    switch (FindPageRoot(doc, root)) {
        case REMOTE_PAGE_MENU: return ReadMenuPage(root, page);
        case REMOTE_PAGE_DIRECTORY: return ReadDirectoryPage(root, page);
        case REMOTE_PAGE_BOOK: return ReadBookPage(root, page);
        default: return false;
    }
}

// A URL containing "search.php" is cut after its first occurrence and kept whole in m_strFullUrl.
// For "dir/search.php?n=1" the match is at 4, so the first 4 + 10 = 14 characters,
// "dir/search.php", become m_strUrl. Other URLs leave m_bSearch and m_strFullUrl at their
// defaults.
RemoteConfigItem MakeRemoteConfigItem(const std::string& name, const std::string& url) {
    RemoteConfigItem item;
    item.m_strName = name;
    const size_t search = url.find("search.php");
    if (search == std::string::npos) {
        item.m_strUrl = url;
    } else {
        item.m_bSearch = true;
        item.m_strFullUrl = url;
        item.m_strUrl = url.substr(0, search + strlen("search.php"));
    }
    return item;
}

// Both outputs keep their old values when the result is false. Missing attributes read as empty
// strings.
bool ReadRemoteConfig(const char* data, size_t size, std::string& displayName,
                      std::vector<RemoteConfigItem>& items) {
    pugi::xml_document doc;
    if (!data || !doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) return false;
    pugi::xml_node root = doc.child("root_remote_phonebook");
    if (!root) return false;
    displayName = root.attribute("display_name").value();
    items.clear();
    for (pugi::xml_node n = root.child("item"); n && items.size() < kRemoteConfigItemCount;
         n = n.next_sibling("item"))
        items.push_back(MakeRemoteConfigItem(n.attribute("name").value(), n.attribute("url").value()));
    // Fills a shorter list with default items, so callers can index up to kRemoteConfigItemCount;
    // surplus elements were already left out by the loop.
    items.resize(kRemoteConfigItemCount);
    return true;
}

std::string RenderRemoteConfigTemplate(const std::string& displayName) {
    pugi::xml_document doc;
    // The declaration is added by hand because the one pugixml writes by default names no
    // encoding.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("root_remote_phonebook");
    root.append_attribute("display_name") = displayName.c_str();
    // Each slot is written out empty, so ReadRemoteConfig finds the full number of items in the
    // new file.
    for (int i = 0; i < kRemoteConfigItemCount; ++i) {
        pugi::xml_node item = root.append_child("item");
        item.append_attribute("name") = "";
        item.append_attribute("url") = "";
    }
    std::ostringstream out;
    doc.save(out, "\t");
    return out.str();
}

}  // namespace NS_DIRECTORY
