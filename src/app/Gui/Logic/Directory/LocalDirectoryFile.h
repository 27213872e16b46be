// The two files of the local directory as bytes: the readers take a file's
// text and give its records in file order, the writers give the text of a
// list. Paths stay in the form they have in the file (the alias form) and the
// name index key is left empty: the callers convert both with the common
// units, so this unit needs no model and no common units.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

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

// One contact as the file has it, its texts pointing into the parsed text,
// so a loader chooses the records it keeps before it copies any.
struct LocalItemView {
    std::string_view m_strDisplayName;
    std::string_view m_strOfficeNumber;
    std::string_view m_strMobileNumber;
    std::string_view m_strOtherNumber;
    std::string_view m_strRing;
    std::string_view m_strPhoto;
    int m_nLine = 0;
    int m_nSelectedPhoto = 0;
    int m_nGroupId = -1;
    bool m_bFavorite = false;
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
// The contact file read as ParseContactFile reads it (the same root, the
// same records), but in place (the text is changed: no copy of a large file),
// each contact handed over as views into the document, valid while this
// object and the text live: a loader chooses in the same pass and copies only
// what it keeps.
class LocalContactViews {
public:
    LocalContactViews();
    ~LocalContactViews();
    LocalContactViews(const LocalContactViews&) = delete;
    LocalContactViews& operator=(const LocalContactViews&) = delete;
    // False when the text has no "root_contact"; then each is never called.
    bool Parse(std::string& text, const std::function<void(LocalItemView&)>& each);

private:
    std::unique_ptr<pugi::xml_document> m_doc;
};
// False when the text has no "root_group"; then out is left empty.
bool ParseGroupFile(const char* data, size_t size, std::vector<LocalGroupData>& out);

// The files' text: the declaration, the root and one element per record, one
// tab per level. Paths are written as the records hold them.
std::string RenderContactFile(const std::vector<LocalItemData>& items);
std::string RenderGroupFile(const std::vector<LocalGroupData>& groups);

}  // namespace NS_DIRECTORY
