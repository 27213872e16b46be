/*
 * Looks up directory entries for a number through the LDAP client library. Read binds, searches,
 * fetches the result chain, copies it into the action's own list, then frees the chain and
 * unbinds. The handle, the bound flag and the message id carry the connection between these steps.
 * A search that fails leaves the connection bound, for the next Read to use or the destructor to
 * release.
 */
#include "LdapAction.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ldapclient/tavrion_ldap.h"

namespace NS_TA {

namespace {
const size_t kSearchBuffer = 50;
const int kMaxEntries = 15;
}  // namespace

CLdapAction::CLdapAction() { m_nRequestType = 3; }

CLdapAction::~CLdapAction() { Final(); }

bool CLdapAction::Exec() { return IsRead() ? Read() : Write(); }

// Does nothing when already bound. Success is judged by the handle becoming non-zero, not by the
// call's return value.
bool CLdapAction::MyBind() {
    if (!m_bBound) {
        tavrion_ldap_bind(&m_nLdapHandle);
        m_bBound = m_nLdapHandle != 0;
    }
    return m_bBound;
}

// Can be called repeatedly. The result is the flag just cleared, so it is false in each case and
// says nothing about the unbind.
bool CLdapAction::MyUnBind() {
    // A failed unbind still releases the connection with the handle.
    if (m_bBound && m_nLdapHandle != 0) tavrion_ldap_ubind(&m_nLdapHandle);
    m_bBound = false;
    m_nLdapHandle = 0;
    m_nMsgId = 0;
    return m_bBound;
}

bool CLdapAction::Write() {
    SetTaskActionErrorType(TA_LDAP_WRITE_NOT_SUPPORTED);
    return false;
}

bool CLdapAction::Read() {
    Init();
    m_listData.clear();
    if (!m_bBound || m_nLdapHandle == 0) {
        SetTaskActionErrorType(TA_LDAP_NOT_BOUND);
        return false;
    }
    if (m_strNumber.empty()) {
        SetTaskActionErrorType(TA_LDAP_KEY_EMPTY);
        return false;
    }
    // The buffer needs room for the terminator, so 49 characters is the longest number searched.
    if (m_strNumber.size() >= kSearchBuffer) {
        SetTaskActionErrorType(TA_LDAP_SEARCH_FAILED);
        return false;
    }
    char text[kSearchBuffer] = {0};
    memcpy(text, m_strNumber.data(), m_strNumber.size());
    if (!tavrion_ldap_search(&m_nLdapHandle, &m_nMsgId, text)) {
        SetTaskActionErrorType(TA_LDAP_SEARCH_FAILED);
        return false;
    }
    int count = kMaxEntries;
    tavrion_ldap_result_t* head = nullptr;
    if (!tavrion_ldap_result(&m_nLdapHandle, m_nMsgId, &count, &head)) {
        SetTaskActionErrorType(TA_LDAP_RESULT_FAILED);
        return false;
    }
    // The client's chain stays as it came until it is freed: sorting orders pointers.
    std::vector<const tavrion_ldap_result_t*> entries;
    for (const tavrion_ldap_result_t* e = head; e; e = e->next) entries.push_back(e);
    // Orders by name, then number, ignoring case; full ties keep the order of the chain. With the
    // exact flag this also decides which of several equal numbers is kept.
    if (m_bSort)
        std::stable_sort(entries.begin(), entries.end(), [](const tavrion_ldap_result_t* a, const tavrion_ldap_result_t* b) {
            int byName = strcasecmp(a->name, b->name);
            if (byName != 0) return byName < 0;
            return strcasecmp(a->number, b->number) < 0;
        });
    SetTaskActionErrorType(TA_OK);
    for (const tavrion_ldap_result_t* e : entries) {
        LDAPITEMINFO item;
        item.name.assign(e->name, strnlen(e->name, sizeof e->name));
        item.number.assign(e->number, strnlen(e->number, sizeof e->number));
        // Exact mode compares the whole number byte by byte and stops at the first match. Without
        // a match the list stays empty and the result is still TA_OK.
        if (m_bExact && item.number != m_strNumber) continue;
        m_listData.push_back(item);
        if (m_bExact) break;
    }
    if (head) tavrion_ldap_memfree(head);
    MyUnBind();
    return true;
}

}  // namespace NS_TA
