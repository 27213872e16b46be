// The records the GUI hands the remote phonebook model to fill: one entry of
// a page, a window of a page, one search hit and a search request with its
// answer.
#pragma once

#include <list>
#include <string>
#include <vector>

namespace NS_DIRECTORY {

struct ContactRemoteItemData {
    int m_nType = 0;  // 1 menu, 2 contact entry
    std::string m_strName;
    std::list<std::string> m_listNumber;
    std::string m_strExtra;  // never filled by the directory
    ContactRemoteItemData() = default;
    void Reset() { *this = ContactRemoteItemData(); }
};

struct ContactRemoteListData {
    std::list<ContactRemoteItemData> m_listData;
    int m_nIndexFrom = 0;
    int m_nCountToGet = 0;
    int m_nSelectedIndex = 0;
    int m_nTotalCount = 0;
    bool m_bHasNextPage = false;
    bool m_bHasPrevPage = false;
    void Reset() { *this = ContactRemoteListData(); }
};

struct RemoteSearchItemData {
    std::string m_strName;
    int m_nType = 0;  // 1 from a menu, 2 from a contact entry
    std::vector<std::string> m_vecNumber;
    void Reset() { *this = RemoteSearchItemData(); }
};

struct RemoteSearchListData {
    std::list<RemoteSearchItemData> m_listData;
    std::string m_strKey;
    int m_nIndexFrom = 0;
    int m_nCountToGet = 0;
    int m_nTotalCount = 0;
    void Reset() { *this = RemoteSearchListData(); }
};

}  // namespace NS_DIRECTORY
