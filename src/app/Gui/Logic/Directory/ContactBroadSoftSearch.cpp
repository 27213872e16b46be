// The BroadSoft phonebook's searches: as you type over the downloaded lists,
// the query of a search on the server, and the look-ups by number and name.
#include "ContactBroadSoftSearch.h"

#include <cctype>

#include "CommonUnits/common_units_api.h"
#include "ContactBroadSoftModel.h"
#include "TaskAction/LoadUrl.h"
#include "gui/common_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const char* const kAllContact = "All Contact";

// The user fields of the kinds that have them (Group, Enterprise).
const BroadSoftUserFields* UserOf(const ContactBroadSoftItemBase* item) {
    if (const ContactBroadSoftGroup* g = Base2Group(item)) return g;
    return Base2Enterprise(item);
}

// The record name of an entry, into a reused buffer.
const std::string& NameOf(const ContactBroadSoftItemBase* item, std::string& buf) {
    const std::string* first = nullptr;
    const std::string* last = nullptr;
    if (const BroadSoftUserFields* u = UserOf(item)) {
        first = &u->m_strFirstName, last = &u->m_strLastName;
    } else if (const ContactBroadSoftCustom* c = Base2Custom(item)) {
        first = &c->m_strFirstName, last = &c->m_strLastName;
    } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
        return p->m_strName;
    } else if (const ContactBroadSoftCommon* m = Base2Common(item)) {
        return m->m_strName;
    } else {
        buf.clear();
        return buf;
    }
    buf.assign(*first).push_back(',');
    buf.append(*last);
    return buf;
}

bool NamedEntry(const ContactBroadSoftItemBase* item) {
    if (const ContactBroadSoftPersonal* p = Base2Personal(item)) return !p->m_strName.empty();
    if (const ContactBroadSoftCommon* c = Base2Common(item)) return !c->m_strName.empty();
    return item != nullptr;  // "first,last" is never empty
}

bool Matches(const std::string& text, const std::string& key) {
    return !text.empty() && CommonAPI_StringMatch(text, key, false, STRING_MATCH_CONTAIN);
}
}  // namespace

bool CContactBSTSearchHelper::Search(ContactBroadSoftListData* page, const std::string& url, const std::string& key,
                                     bool tripled) {
    app_log(kLogModule, kLogInfo, "CContactBSTSearchHelper::Search strSearch[%s]\n", key.c_str());
    if (!page || url.empty()) return false;
    if (key.empty()) {
        m_strLastKey.clear();
        m_strCurrentKey.clear();
        m_vecLastResult.clear();
        m_strLastUrl.clear();
        return true;
    }
    m_strCurrentKey = key;
    std::string lower = key;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    // A list changed since the last result was found: it may hold freed or
    // missing entries, so it is not used again.
    if (m_nGeneration != m_pModel->GetListGeneration()) {
        m_vecLastResult.clear();
        m_strLastKey.clear();
    }
    if (!m_strLastKey.empty() && m_strLastKey == lower && m_strLastUrl == url)
        return MyCopyResult(page, url, lower, tripled);
    m_nMatchMode = CommonAPI_IsSearchByT9(key) ? 1 : 2;
    if (MyIsFromLastSearch(lower, url)) return MySearchFromResult(page, url, lower, tripled);
    return MyReSearch(page, url, lower, tripled);
}

void CContactBSTSearchHelper::ResetKey() {
    m_strLastKey.clear();
    m_strCurrentKey.clear();
    m_vecLastResult.clear();
}

bool CContactBSTSearchHelper::MyIsFromLastSearch(const std::string& key, const std::string& url) const {
    return !m_strLastKey.empty() && !key.empty() && m_strLastKey.size() + 1 == key.size() &&
           key.compare(0, m_strLastKey.size(), m_strLastKey) == 0 && m_strLastUrl == url;
}

bool CContactBSTSearchHelper::MyMatch(const ContactBroadSoftItemBase* item) {
    if (m_nMatchMode == 2) {
        // A key without "," lies within one part of "first,last" when at all.
        const BroadSoftUserFields* u = m_bKeyHasComma ? nullptr : UserOf(item);
        if (u) return Matches(u->m_strFirstName, m_strKey) || Matches(u->m_strLastName, m_strKey);
        return Matches(NameOf(item, m_strText), m_strKey);
    }
    const std::string* number = nullptr;
    const std::string* mobile = nullptr;
    const std::string* extension = nullptr;
    const std::string* first = nullptr;
    const std::string* last = nullptr;
    if (const BroadSoftUserFields* u = UserOf(item)) {
        number = &u->m_strNumber, mobile = &u->m_strMobile, extension = &u->m_strExtension;
        first = &u->m_strFirstName, last = &u->m_strLastName;
    } else if (const ContactBroadSoftCustom* c = Base2Custom(item)) {
        number = &c->m_strNumber, mobile = &c->m_strMobile, extension = &c->m_strExtension;
        first = &c->m_strFirstName, last = &c->m_strLastName;
    } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
        number = &p->m_strNumber, first = &p->m_strName;
    } else if (const ContactBroadSoftCommon* m = Base2Common(item)) {
        number = &m->m_strNumber, first = &m->m_strName;
    } else {
        return false;
    }
    const size_t plus = number->find_first_not_of('+');
    if (plus == 0 ? Matches(*number, m_strKey) : plus != std::string::npos && Matches(number->substr(plus), m_strKey))
        return true;
    if ((mobile && Matches(*mobile, m_strKey)) || (extension && Matches(*extension, m_strKey))) return true;
    // The name's keypad form ("first,last" or the name), byte by byte as
    // CommonUnits_ToKeyString maps each one.
    m_strDigits.clear();
    for (char ch : *first) m_strDigits.push_back(m_keypad[(unsigned char)ch]);
    if (last) {
        m_strDigits.push_back(m_keypad[(unsigned char)',']);
        for (char ch : *last) m_strDigits.push_back(m_keypad[(unsigned char)ch]);
    }
    return Matches(m_strDigits, m_strKey);
}

void CContactBSTSearchHelper::MyKeypadMap() {
    // Asked once per search: the letter map of the common units may come or go.
    for (int c = 0; c < 256; ++c) {
        const std::string one = CommonUnits_ToKeyString(std::string(1, (char)c));
        m_keypad[c] = one.size() == 1 ? one[0] : (char)c;
    }
}

bool CContactBSTSearchHelper::MyWindow(const ContactBroadSoftListData* page, bool tripled, int& from, int& to) const {
    const int total = (int)m_vecLastResult.size() * (tripled ? 3 : 1);
    return CommonAPI_GetFromAndToIndex(&from, &to, page->m_nIndexFrom, page->m_nCountToGet, total);
}

bool CContactBSTSearchHelper::MyReSearch(ContactBroadSoftListData* page, const std::string& url,
                                         const std::string& key, bool tripled) {
    if (!page || url.empty() || key.empty()) return false;
    m_vecLastResult.clear();
    m_strKey = key;
    m_bKeyHasComma = key.find(',') != std::string::npos;
    if (m_nMatchMode == 1) MyKeypadMap();
    RIR_BaseHelper::chCriticalSection& lock = m_pModel->GetLock();
    lock.Lock();
    CContactBroadSoftModel::ListItemData* list = nullptr;
    if (url == kAllContact) {
        std::list<std::string> urls;
        m_pModel->GetConfigureUrlList(&urls);
        m_pModel->ReCreatAllContactList(urls);
        list = m_pModel->GetAllContactList();
    } else {
        list = m_pModel->MyFindItemData(url);
    }
    m_nGeneration = m_pModel->GetListGeneration();
    if (!list) {
        lock.Unlock();
        return true;
    }
    for (const ContactBroadSoftItemBase* item : list->m_listData)
        if (MyMatch(item)) m_vecLastResult.push_back(item);
    lock.Unlock();
    m_strLastKey = m_strCurrentKey;
    m_strLastUrl = url;
    return MyCopyResult(page, url, key, tripled);
}

bool CContactBSTSearchHelper::MySearchFromResult(ContactBroadSoftListData* page, const std::string& url,
                                                 const std::string& key, bool tripled) {
    if (!page || url.empty() || key.empty()) return false;
    int from = 0, to = 0;
    if (!MyWindow(page, tripled, from, to)) return false;
    m_strKey = key;
    m_bKeyHasComma = key.find(',') != std::string::npos;
    if (m_nMatchMode == 1) MyKeypadMap();
    int position = -1;
    size_t kept = 0;
    for (const ContactBroadSoftItemBase* item : m_vecLastResult) {
        if (!NamedEntry(item)) {
            m_vecLastResult[kept++] = item;
            continue;
        }
        if (!MyMatch(item)) continue;
        m_vecLastResult[kept++] = item;
        if (++position >= from && position < to) {
            ContactBroadSoftItemData record;
            BroadSoftItemToRecord(item, record);
            page->m_list.push_back(record);
        }
    }
    m_vecLastResult.resize(kept);
    page->m_nTotalCount = position + 1;
    m_strLastKey = key;
    return true;
}

bool CContactBSTSearchHelper::MyCopyResult(ContactBroadSoftListData* page, const std::string& url,
                                           const std::string& key, bool tripled) {
    if (!page || url.empty() || key.empty()) return false;
    int from = 0, to = 0;
    if (!MyWindow(page, tripled, from, to)) return false;
    int position = -1;
    for (const ContactBroadSoftItemBase* item : m_vecLastResult) {
        if (!NamedEntry(item)) continue;
        if (++position >= from && position < to) {
            ContactBroadSoftItemData record;
            BroadSoftItemToRecord(item, record);
            page->m_list.push_back(record);
        }
    }
    page->m_nTotalCount = position + 1;
    return true;
}

// The model's side.

bool CContactBroadSoftModel::Search(ContactBroadSoftListData* page, const std::string& url, const std::string& key) {
    if (url.empty() || !m_pSearchHelper) return false;
    return m_pSearchHelper->Search(page, url, key, false);
}

bool CContactBroadSoftModel::SearchLocal(ContactBroadSoftListData* page, const std::string& clickAction,
                                         const std::string& key) {
    app_log(kLogModule, kLogInfo, "strClickAction = %s\n", clickAction.c_str());
    const int index = CommonAPI_ParseIdByClickAction(clickAction, "broadsoft_phonebook_x");
    if (index < 0) return false;
    BroadSoftConfigItem* item = GetConfigDataByIndex(index);
    if (!item) return false;
    m_strCurrentUrl = item->m_strUrl;
    return Search(page, m_strCurrentUrl, key);
}

void CContactBroadSoftModel::AddUrlParameter(std::string& url, const std::string& name, const std::string& value,
                                             bool wildcard, bool caseSensitive) {
    if (url.empty()) return;
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += name;
    url += '=';
    if (wildcard) url += '*';
    url += NS_TA::UrlEncodeQueryValue(value);
    if (wildcard) url += '*';
    if (!caseSensitive) url += "/i";
}

void CContactBroadSoftModel::SetSearchCriteriaModeOr(std::string& url, bool on) {
    if (on) AddUrlParameter(url, "searchCriteriaModeOr", "True", false, true);
}

void CContactBroadSoftModel::AddParameters(std::string& url, ContactBroadSoftItemData& criteria) {
    const std::string& name = criteria.m_strName;
    if (!name.empty()) {
        if (IsPersonal(url) || IsCommonDir(url)) {
            const std::string bare = CommonAPI_TrimString(name, ",", TRIM_BOTH);
            if (!bare.empty()) AddUrlParameter(url, "name", bare, true, false);
        } else {
            const size_t comma = name.find(',');
            if (comma != std::string::npos) {
                const std::string first = name.substr(0, comma), last = name.substr(comma + 1);
                if (!first.empty()) AddUrlParameter(url, "firstName", first, true, false);
                if (!last.empty()) AddUrlParameter(url, "lastName", last, true, false);
            }
        }
    }
    struct Field {
        const std::string& value;
        const char* name;
        bool wildcard, caseSensitive;
    } const fields[] = {
        {criteria.m_strNumber, "number", true, false},
        {criteria.m_strMobile, "mobile", false, false},
        {criteria.m_strExtension, "extension", true, false},
        {criteria.m_strDepartment, "department", false, true},
        {criteria.m_strEmailAddress, "emailAddress", true, false},
    };
    for (const Field& f : fields)
        if (!f.value.empty()) AddUrlParameter(url, f.name, f.value, f.wildcard, f.caseSensitive);
}

bool CContactBroadSoftModel::PreSearchProcess(std::string& url, ContactBroadSoftItemData& criteria) {
    ListItemData* list = MyFindItemData(url);
    if (!list || list->m_nStatus == LIST_FAILED) return false;
    if (criteria.m_strName == ",") criteria.m_strName.clear();
    const ContactBroadSoftItemData& c = criteria;
    if (c.m_strName.empty() && c.m_strEmailAddress.empty() && c.m_strExtension.empty() && c.m_strNumber.empty() &&
        c.m_strMobile.empty() && c.m_strDepartment.empty())
        return false;
    if ((IsPersonal(url) || IsCommonDir(url)) && c.m_strName.empty() && c.m_strNumber.empty()) return false;
    if (url.find("CustomContact") != std::string::npos && c.m_strName.empty() && c.m_strExtension.empty() &&
        c.m_strNumber.empty() && c.m_strMobile.empty())
        return false;
    AddParameters(url, criteria);
    SetSearchCriteriaModeOr(url, false);
    return true;
}

std::string CContactBroadSoftModel::GetContactNameByNumber(const std::string& number) {
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::GetContactNameByNumber\n");
    if (number.empty()) return std::string();
    std::list<std::string> urls;
    GetConfigureUrlList(&urls);
    std::string name;
    m_lock.Lock();
    ReCreatAllContactList(urls);
    for (const ContactBroadSoftItemBase* item : m_pAllContact->m_listData) {
        if (const BroadSoftUserFields* u = UserOf(item)) {
            if (u->m_strExtension == number || u->m_strNumber == number || u->m_strMobile == number)
                name = u->m_strFirstName + "," + u->m_strLastName;
        } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
            if (p->m_strNumber == number) {
                name = p->m_strName;
                break;
            }
        } else if (const ContactBroadSoftCommon* c = Base2Common(item)) {
            if (c->m_strNumber == number) name = c->m_strName;
        } else if (const ContactBroadSoftCustom* k = Base2Custom(item)) {
            if (k->m_strNumber == number) name = k->m_strFirstName + "," + k->m_strLastName;
        }
    }
    m_lock.Unlock();
    return name;
}

ContactBroadSoftItemBase* CContactBroadSoftModel::GetBroadSoftContactByName(const std::string& name) {
    if (name.empty()) return nullptr;
    ListItemData* list = MyFindItemData(m_strCurrentUrl);
    if (!list) return nullptr;
    std::string buf;
    for (ContactBroadSoftItemBase* item : list->m_listData)
        if (NameOf(item, buf) == name) return item;
    return nullptr;
}

}  // namespace NS_DIRECTORY
