// The exchange file and the two older contact files as bytes: each reader
// takes a file's text and gives the groups and contacts it names, in file
// order, with paths as the file has them; the writer gives the text of the
// exchange file. No model and no common units here: the importers resolve
// paths, groups and limits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "LocalDirectoryFile.h"

namespace NS_DIRECTORY {

// The kinds of file, as the GUI's file-type check answers them.
enum ContactFileDialect {
    kContactFileK5S = 0,
    kContactFileV40 = 1,
    kContactFileV50 = 2,
};

struct XportGroup {
    std::string m_strName;
    std::string m_strRing;
    bool operator==(const XportGroup& o) const { return m_strName == o.m_strName && m_strRing == o.m_strRing; }
};

struct XportContact {
    // Name, numbers, ring, photo and line as the file has them; the group id
    // is 0 or 1 only where the file fixes it (the older files' built-in
    // groups), else -1. A contact without a name is never given.
    LocalItemData m_item;
    // The contact's group by name ("" is group 0); used when m_nGroupIndex
    // is -1 and the id is not fixed.
    std::string m_strGroupName;
    // The position in XportFile::m_groups of the group that holds it (V40).
    int m_nGroupIndex = -1;
    // The index of a built-in contact image ("selected_photo", "photoSelect").
    int m_nPhotoIndex = 0;
};

struct XportFile {
    std::vector<XportGroup> m_groups;
    std::vector<XportContact> m_contacts;
    void Clear() {
        m_groups.clear();
        m_contacts.clear();
    }
};

// False when the text does not parse or lacks what its kind needs ("root_group"
// or "root_contact", at the top or in "brenta_contact", for V50; a top-level
// "contactData" for V40 and K5S); then out is left empty.
bool ReadXportV50(const char* data, size_t size, XportFile& out);
bool ReadXportV40(const char* data, size_t size, XportFile& out);
bool ReadXportK5S(const char* data, size_t size, XportFile& out);

// The exchange file's text: groups, then contacts, with each contact's group
// by name and its favourite flag; one tab per level.
std::string RenderXportV50(const XportFile& file);

// A K5S ring "prefix:name" split as a scan of "%[^:]:%s" would: a prefix of
// at least one character, then the first word after the colon. False for any
// other text. Neither part is cut to a length.
bool SplitK5SRing(const std::string& text, std::string* prefix, std::string* name);

}  // namespace NS_DIRECTORY
