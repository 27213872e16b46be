// Remote phonebook pages and the remote phonebook list as bytes: the readers
// take a downloaded text and give what it holds, in document order, owned by
// the caller. They touch no tree and no settings, so the model parses a page
// first and adds its items to the tree afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ContactRemoteItems.h"

namespace NS_DIRECTORY {

enum RemotePageKind {
    REMOTE_PAGE_NONE = 0,
    REMOTE_PAGE_MENU = 1,       // a root ending with "IPPhoneMenu"
    REMOTE_PAGE_DIRECTORY = 2,  // "IPPhoneDirectory"
    REMOTE_PAGE_BOOK = 3,       // "IPPhoneBook"
};

// One accepted element of a menu or directory page with the download status
// its node starts in: 1 to be downloaded, 3 nothing to download, 7 no URL.
struct RemotePageItem {
    std::unique_ptr<ContactRemoteItemBase> item;
    int status = 0;
};

// One Menu of a phonebook page; its name is still to be made unique.
struct RemoteBookMenu {
    std::string name;
    std::vector<ContactRemoteUnit> units;
};

struct RemotePage {
    RemotePageKind kind = REMOTE_PAGE_NONE;
    bool hasTitle = false;
    std::string title;                  // the last Title, untrimmed
    std::vector<RemotePageItem> items;  // menu and directory pages
    std::vector<RemoteBookMenu> menus;  // phonebook pages
};

// text without the blanks at either end; a tab or a line break at either end
// is part of the text.
std::string TrimBlanks(const char* text);

// The first top-level element of doc whose name ends with mask; empty when none.
pugi::xml_node FindRootNodeByMask(pugi::xml_document& doc, const std::string& mask);
// The page kind of the first top-level element whose name ends with one of the
// three endings (tested in the order menu, directory, phonebook), and that
// element; REMOTE_PAGE_NONE and an empty node when none does.
RemotePageKind FindPageRoot(pugi::xml_document& doc, pugi::xml_node& root);

// One SoftKeyItem (children "Name" and "URL") or page key (children "Item"
// and "URL"): each trimmed text stored only when its child exists; true when
// the name is not empty, false for an empty node.
bool ReadSoftKeyNode(ContactRemoteHotKey& key, pugi::xml_node node);
bool ReadPageKeyNode(ContactRemotePageKey& key, pugi::xml_node node);

// The three page readers over one root element; false for an empty root.
bool ReadMenuPage(pugi::xml_node root, RemotePage& page);
bool ReadDirectoryPage(pugi::xml_node root, RemotePage& page);
bool ReadBookPage(pugi::xml_node root, RemotePage& page);

// One downloaded page: false when the text does not parse or has no page root.
// DOCTYPEs are skipped: no entity is expanded and nothing is fetched.
bool ReadRemotePage(const char* data, size_t size, RemotePage& page);

// One configured phonebook of the remote phonebook list.
struct RemoteConfigItem {
    std::string m_strName;
    std::string m_strUrl;      // a search item's URL cut behind "search.php"
    bool m_bSearch = false;    // the configured URL holds "search.php"
    std::string m_strFullUrl;  // a search item's URL as configured
    void Reset() { *this = RemoteConfigItem(); }
};

enum { kRemoteConfigItemCount = 5 };

// The remote phonebook list: false (items untouched) without the root
// "root_remote_phonebook"; else the first five items, padded with empty ones.
bool ReadRemoteConfig(const char* data, size_t size, std::string& displayName,
                      std::vector<RemoteConfigItem>& items);
// A configured URL split as a search item when it holds "search.php".
RemoteConfigItem MakeRemoteConfigItem(const std::string& name, const std::string& url);
// The list written when the file is missing or has no root: five empty items.
std::string RenderRemoteConfigTemplate(const std::string& displayName);

}  // namespace NS_DIRECTORY
