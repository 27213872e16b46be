// The two files of the local directory as bytes: the readers take a file's
// text and give its records in file order, the writers give the text of a
// list. Paths stay in the form they have in the file (the alias form) and the
// name index key is left empty: the callers convert both with the common
// units, so this unit needs no model and no common units.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NS_DIRECTORY {

// One contact as the files and the model hold it.
struct LocalItemData {
    std::string m_strDisplayName;
    std::string m_strOfficeNumber;
    std::string m_strMobileNumber;
    std::string m_strOtherNumber;
    std::string m_strRing;
    std::string m_strPhoto;
    std::string m_strNameIndex;
    int m_nLine = 0;
    int m_nSelectedPhoto = 0;
    int m_nGroupId = -1;
    bool m_bFavorite = false;

    void Reset() { *this = LocalItemData(); }
    bool operator==(const LocalItemData& o) const;
};

// One group as the files and the model hold it.
struct LocalGroupData {
    int m_nGroupId = -1;
    std::string m_strDisplayName;
    std::string m_strRing;
    bool m_bReadOnly = false;

    void Reset() { *this = LocalGroupData(); }
    bool operator==(const LocalGroupData& o) const;
};

// False when the text has no "root_contact" (also when it is no XML at all);
// then out is left empty.
bool ParseContactFile(const char* data, size_t size, std::vector<LocalItemData>& out);
// The same, parsing the caller's text in place (it is changed): no copy of
// a large file.
bool ParseContactFileInPlace(std::string& text, std::vector<LocalItemData>& out);
// False when the text has no "root_group"; then out is left empty.
bool ParseGroupFile(const char* data, size_t size, std::vector<LocalGroupData>& out);

// The files' text: the declaration, the root and one element per record, one
// tab per level. Paths are written as the records hold them.
std::string RenderContactFile(const std::vector<LocalItemData>& items);
std::string RenderGroupFile(const std::vector<LocalGroupData>& groups);

}  // namespace NS_DIRECTORY
