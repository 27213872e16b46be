// Records the directory exchanges with the GUI application and the call log.
#pragma once

#include <list>
#include <string>

struct ContactGeneralItemData {
    std::string m_strDisplayName;
    std::string m_strGroupName;
    std::string m_strOfficeNumber;
    std::string m_strMobileNumber;
    std::string m_strOtherNumber;
    std::string m_strRing;
    std::string m_strPhoto;
    int m_nLine = 0;
    int m_nSelectedPhoto = 0;

    void Reset() { *this = ContactGeneralItemData(); }
};

struct ContactGroupData {
    std::string m_strDisplayName;
    std::string m_strRing;

    void Reset() { *this = ContactGroupData(); }
};

struct ContactGroupSimpleData {
    std::string m_strDisplayName;
    int m_nGroupId = -1;

    void Reset() { *this = ContactGroupSimpleData(); }
};

struct CallLogUpdateData {
    std::string m_strNumber1;
    std::string m_strNumber2;
    std::string m_strNumber3;
    std::string m_strDisplayName;

    void Reset() { *this = CallLogUpdateData(); }
};

struct SuperSearchItemData {
    std::string m_strDisplayName;
    std::string m_strNumber;

    void Reset() { *this = SuperSearchItemData(); }
};

// A page of a list: the caller sets the position and count, the directory
// appends the page's elements and writes the total.
template <typename T>
struct DirectoryPagedList {
    std::list<T> m_list;
    int m_nIndexFrom = 0;
    int m_nCountToGet = 0;
    int m_nTotalCount = 0;
};

struct ContactGeneralItemListData : DirectoryPagedList<ContactGeneralItemData> {};
struct ContactGroupListData : DirectoryPagedList<ContactGroupData> {};
struct ContactGroupSimpleListData : DirectoryPagedList<ContactGroupSimpleData> {};

// The default icons the GUI application sets.
enum EDirectoryDefaultIconType : int {
    DDIT_CONTACT_LIST = 0,
    DDIT_GROUP_GENERAL = 1,
    DDIT_CONTACT_GENERAL = 2,
};
void Directory_SetDefaultIcon(EDirectoryDefaultIconType type, const std::string& path);
std::string Directory_GetDefaultIcon(EDirectoryDefaultIconType type);
