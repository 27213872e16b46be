/*
 * Copies, clears and casts the items of a remote page and works out their sort order. The type
 * number set by each constructor drives it all: the Base2 casts compare it before casting, and the
 * sort key is chosen through them.
 */
#include "ContactRemoteItems.h"

#include <cstdio>

namespace NS_DIRECTORY {

// The type is not assigned, as each constructor has already set it.
ContactRemoteMenu& ContactRemoteMenu::operator=(const ContactRemoteMenu& o) {
    if (this != &o) m_strName = o.m_strName, m_strUrl = o.m_strUrl;
    return *this;
}
void ContactRemoteMenu::Reset() { m_strName.clear(), m_strUrl.clear(); }

// The parameter is not const, which is why the copy constructor casts the const away; the source
// is only read.
ContactRemoteUnit& ContactRemoteUnit::operator=(ContactRemoteUnit& o) {
    if (this != &o) m_strName = o.m_strName, m_listNumber = o.m_listNumber;
    return *this;
}
void ContactRemoteUnit::Reset() { m_strName.clear(), m_listNumber.clear(); }

ContactRemoteHotKey& ContactRemoteHotKey::operator=(const ContactRemoteHotKey& o) {
    if (this != &o) m_strName = o.m_strName, m_strUrl = o.m_strUrl;
    return *this;
}
void ContactRemoteHotKey::Reset() { m_strName.clear(), m_strUrl.clear(); }

ContactRemotePageKey& ContactRemotePageKey::operator=(const ContactRemotePageKey& o) {
    if (this != &o) m_strName = o.m_strName, m_strUrl = o.m_strUrl;
    return *this;
}
void ContactRemotePageKey::Reset() { m_strName.clear(), m_strUrl.clear(); }

namespace {
// Returns null for a null item or another type, so callers can test and cast in one step. The
// static_cast is valid only while each type number belongs to one class.
template <typename To, typename From>
To* Cast(From* item, int type) {
    return item && item->GetType() == type ? static_cast<To*>(item) : nullptr;
}
}  // namespace

ContactRemoteMenu* Base2Menu(ContactRemoteItemBase* i) { return Cast<ContactRemoteMenu>(i, 1); }
const ContactRemoteMenu* Base2Menu(const ContactRemoteItemBase* i) { return Cast<const ContactRemoteMenu>(i, 1); }
ContactRemoteUnit* Base2Unit(ContactRemoteItemBase* i) { return Cast<ContactRemoteUnit>(i, 2); }
const ContactRemoteUnit* Base2Unit(const ContactRemoteItemBase* i) { return Cast<const ContactRemoteUnit>(i, 2); }
ContactRemoteHotKey* Base2HotKey(ContactRemoteItemBase* i) { return Cast<ContactRemoteHotKey>(i, 3); }
const ContactRemoteHotKey* Base2HotKey(const ContactRemoteItemBase* i) {
    return Cast<const ContactRemoteHotKey>(i, 3);
}
ContactRemotePageKey* Base2PageKey(ContactRemoteItemBase* i) { return Cast<ContactRemotePageKey>(i, 0); }
const ContactRemotePageKey* Base2PageKey(const ContactRemoteItemBase* i) {
    return Cast<const ContactRemotePageKey>(i, 0);
}

// The key borrows the item's name, so it must not outlive the item or a change of that name.
ContactRemoteSortKey ContactRemoteSortKeyOf(const ContactRemoteItemBase* item) {
    // Static because returned keys point to it after the call.
    static const std::string none;
    if (!item) return ContactRemoteSortKey{2, &none};
    if (item->GetType() == 3) return ContactRemoteSortKey{1, &none};
    if (const ContactRemoteMenu* m = Base2Menu(item)) return ContactRemoteSortKey{0, &m->m_strName};
    if (const ContactRemoteUnit* u = Base2Unit(item)) return ContactRemoteSortKey{0, &u->m_strName};
    // A page key ends here with rank 0 and the empty name, which places it before "Adam" or any
    // other named entry.
    return ContactRemoteSortKey{0, &none};
}

bool ContactRemoteItemBefore(const ContactRemoteItemBase* a, const ContactRemoteItemBase* b) {
    return ContactRemoteSortBefore(ContactRemoteSortKeyOf(a), ContactRemoteSortKeyOf(b));
}

std::string IntToString(int n) {
    // The longest int text, "-2147483648", needs 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", n);
    return text;
}

}  // namespace NS_DIRECTORY
