/*
 * Gives the directory items of five kinds a common treatment: checked casts from the base class, a
 * sort order with a merge, and conversion to the flat record and to a local contact. The kind
 * number from GetType decides each cast, and the other functions try the casts in turn until one
 * is not null. Items are only read here, and none is created or deleted.
 */
#include "ContactBroadSoftItems.h"

#include "gui/common_api.h"

namespace NS_DIRECTORY {

namespace {

// The static_cast is sound only because GetType is compared first, so Type must be the number that
// Kind reports. These numbers differ from BroadSoftAnswerRoot: here 3 is common and 4 enterprise,
// there 3 is enterprise and 4 common. A null pointer gives null.
template <typename Kind, int Type, typename Base>
auto Cast(Base* p) -> decltype(static_cast<Kind*>(p)) {
    return p && p->GetType() == Type ? static_cast<decltype(static_cast<Kind*>(p))>(p) : nullptr;
}

// Last name and first name are joined without a separator, "Smith" and "Ann" giving "SmithAnn". A
// null item has an empty key and so sorts first.
std::string DisplayKey(const ContactBroadSoftItemBase* p) {
    if (const ContactBroadSoftGroup* g = Base2Group(p)) return g->m_strLastName + g->m_strFirstName;
    if (const ContactBroadSoftEnterprise* e = Base2Enterprise(p)) return e->m_strLastName + e->m_strFirstName;
    if (const ContactBroadSoftCustom* c = Base2Custom(p)) return c->m_strLastName + c->m_strFirstName;
    if (const ContactBroadSoftPersonal* n = Base2Personal(p)) return n->m_strName;
    if (const ContactBroadSoftCommon* n = Base2Common(p)) return n->m_strName;
    return std::string();
}

// Shared by group and enterprise items, which both derive from BroadSoftUserFields. The name is
// put first name first, "Ann,Smith", while BroadSoftItemToLocal builds "Smith,Ann".
void UserToRecord(const BroadSoftUserFields& u, ContactBroadSoftItemData& out) {
    out.m_strName = u.m_strFirstName + "," + u.m_strLastName;
    out.m_strNumber = u.m_strNumber;
    out.m_strUserId = u.m_strUserId;
    out.m_strGroupId = u.m_strGroupId;
    out.m_strExtension = u.m_strExtension;
    out.m_strMobile = u.m_strMobile;
    out.m_strYahooId = u.m_strYahooId;
    out.m_strPaper = u.m_strPaper;
    out.m_strEmailAddress = u.m_strEmailAddress;
    out.m_strTitle = u.m_strTitle;
    out.m_strLocation = u.m_strLocation;
    out.m_strAddressLine1 = u.m_strAddressLine1;
    out.m_strAddressLine2 = u.m_strAddressLine2;
    out.m_strCity = u.m_strCity;
    out.m_strState = u.m_strState;
    out.m_strZip = u.m_strZip;
    out.m_strReserved = u.m_strReserved;
    out.m_strDepartment = u.m_strDepartment;
}

}  // namespace

ContactBroadSoftGroup* Base2Group(ContactBroadSoftItemBase* p) { return Cast<ContactBroadSoftGroup, 1>(p); }
const ContactBroadSoftGroup* Base2Group(const ContactBroadSoftItemBase* p) {
    return Cast<const ContactBroadSoftGroup, 1>(p);
}
ContactBroadSoftPersonal* Base2Personal(ContactBroadSoftItemBase* p) { return Cast<ContactBroadSoftPersonal, 2>(p); }
const ContactBroadSoftPersonal* Base2Personal(const ContactBroadSoftItemBase* p) {
    return Cast<const ContactBroadSoftPersonal, 2>(p);
}
ContactBroadSoftCommon* Base2Common(ContactBroadSoftItemBase* p) { return Cast<ContactBroadSoftCommon, 3>(p); }
const ContactBroadSoftCommon* Base2Common(const ContactBroadSoftItemBase* p) {
    return Cast<const ContactBroadSoftCommon, 3>(p);
}
ContactBroadSoftEnterprise* Base2Enterprise(ContactBroadSoftItemBase* p) {
    return Cast<ContactBroadSoftEnterprise, 4>(p);
}
const ContactBroadSoftEnterprise* Base2Enterprise(const ContactBroadSoftItemBase* p) {
    return Cast<const ContactBroadSoftEnterprise, 4>(p);
}
ContactBroadSoftCustom* Base2Custom(ContactBroadSoftItemBase* p) { return Cast<ContactBroadSoftCustom, 5>(p); }
const ContactBroadSoftCustom* Base2Custom(const ContactBroadSoftItemBase* p) {
    return Cast<const ContactBroadSoftCustom, 5>(p);
}

// A strict order that ignores case: equal keys give false both ways, as sorting requires.
bool Comp(const ContactBroadSoftItemBase* a, const ContactBroadSoftItemBase* b) {
    // std::string compares as unsigned bytes, a proper prefix first.
    return CommonAPI_StringConvert(DisplayKey(a), STRING_CONVERT_TO_LOWER) <
           CommonAPI_StringConvert(DisplayKey(b), STRING_CONVERT_TO_LOWER);
}

// Both inputs must already be sorted by Comp. On equal keys the item of the second list goes
// first: keys a, c merged with b, c give a, b, the second list's c, then the first's. The result
// is appended to out and refers to the same items as the inputs, so they must not be deleted
// through both.
void mergeList(const BroadSoftItemList& first, const BroadSoftItemList& second, BroadSoftItemList& out) {
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() && b != second.end()) {
        if (Comp(*a, *b))
            out.push_back(*a++);
        else
            out.push_back(*b++);
    }
    // One of the two lists is used up here, so at most one of these inserts adds anything.
    out.insert(out.end(), a, first.end());
    out.insert(out.end(), b, second.end());
}

void BroadSoftItemToRecord(const ContactBroadSoftItemBase* item, ContactBroadSoftItemData& out) {
    out.Reset();
    if (!item) return;
    // The type is set before the casts, so a reader of the record can tell which fields its kind
    // fills; the others stay as Reset left them. A null item leaves the whole record reset.
    out.m_nType = item->GetType();
    if (const ContactBroadSoftGroup* g = Base2Group(item)) {
        UserToRecord(*g, out);
    } else if (const ContactBroadSoftEnterprise* e = Base2Enterprise(item)) {
        UserToRecord(*e, out);
    } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
        out.m_strName = p->m_strName;
        out.m_strNumber = p->m_strNumber;
    } else if (const ContactBroadSoftCommon* c = Base2Common(item)) {
        out.m_strName = c->m_strName;
        out.m_strNumber = c->m_strNumber;
    } else if (const ContactBroadSoftCustom* u = Base2Custom(item)) {
        out.m_strName = u->m_strFirstName + "," + u->m_strLastName;
        out.m_strNumber = u->m_strNumber;
        out.m_strUserId = u->m_strUserId;
        out.m_strExtension = u->m_strExtension;
        out.m_strMobile = u->m_strMobile;
        out.m_strEmailAddress = u->m_strEmailAddress;
        out.m_strImpId = u->m_strImpId;
    }
}

// With black set, only group and personal items convert; without it, enterprise and common items
// do as well. Custom items and null give false in both cases, with out already reset.
bool BroadSoftItemToLocal(const ContactBroadSoftItemBase* item, bool black, ContactGeneralItemData& out) {
    out.Reset();
    // A null result stays null when converted to the base pointer, so one test below covers both
    // kinds.
    const BroadSoftUserFields* user = Base2Group(item);
    if (!user && !black) user = Base2Enterprise(item);
    if (user) {
        out.m_strDisplayName = user->m_strLastName + "," + user->m_strFirstName;
        out.m_strOfficeNumber = user->m_strMobile;
        out.m_strMobileNumber = user->m_strNumber;
        return true;
    }
    if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
        out.m_strDisplayName = p->m_strName;
        (black ? out.m_strOfficeNumber : out.m_strMobileNumber) = p->m_strNumber;
        return true;
    }
    const ContactBroadSoftCommon* c = black ? nullptr : Base2Common(item);
    if (!c) return false;
    out.m_strDisplayName = c->m_strName;
    out.m_strMobileNumber = c->m_strNumber;
    return true;
}

}  // namespace NS_DIRECTORY
