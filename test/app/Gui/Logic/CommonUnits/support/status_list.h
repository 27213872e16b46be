// The status list as the GUI reads it, for tests of every library that shows
// a status.
#pragma once

#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"

namespace cutest {

// Ids of the listed statuses, newest first, as many as the GUI asks for.
inline std::vector<int> TopStatusIds(int count = TopPhoneStateList::kMaxEntries) {
    TopPhoneStateList list;
    list.m_iCount = count;
    std::vector<int> ids;
    if (!CommonUnits_GetTopStateList(&list)) return ids;
    for (const PhoneStateData& d : list.m_data) {
        if (d.m_iId == 0) break;
        ids.push_back(d.m_iId);
    }
    return ids;
}

// The text of a listed status; "" when it is not listed.
inline std::string StatusText(int id) {
    TopPhoneStateList list;
    list.m_iCount = TopPhoneStateList::kMaxEntries;
    CommonUnits_GetTopStateList(&list);
    for (const PhoneStateData& d : list.m_data)
        if (d.m_iId == id) return d.m_strText;
    return "";
}

}  // namespace cutest
