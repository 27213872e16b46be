// The entries of the BroadSoft directories, the record the GUI receives one
// entry in, and the page the GUI asks for. Lists hold entries by base pointer
// and delete them through it.
#pragma once

#include <list>
#include <string>

#include "DirectoryRecords.h"

namespace NS_DIRECTORY {

enum BroadSoftItemType {
    BSFT_ITEM_GROUP = 1,
    BSFT_ITEM_PERSONAL = 2,
    BSFT_ITEM_COMMON = 3,
    BSFT_ITEM_ENTERPRISE = 4,
    BSFT_ITEM_CUSTOM = 5,
};

class ContactBroadSoftItemBase {
public:
    ContactBroadSoftItemBase() = default;
    ContactBroadSoftItemBase(const ContactBroadSoftItemBase&) = default;
    virtual ~ContactBroadSoftItemBase() = default;
    int GetType() const { return m_nType; }

protected:
    ContactBroadSoftItemBase& operator=(const ContactBroadSoftItemBase&) { return *this; }
    int m_nType = 0;
};

// Group (1) and Enterprise (4) entries share their nineteen fields.
struct BroadSoftUserFields {
    std::string m_strLastName;
    std::string m_strFirstName;
    std::string m_strUserId;
    std::string m_strGroupId;
    std::string m_strExtension;
    std::string m_strNumber;
    std::string m_strMobile;
    std::string m_strYahooId;
    std::string m_strPaper;
    std::string m_strEmailAddress;
    std::string m_strTitle;
    std::string m_strLocation;
    std::string m_strAddressLine1;
    std::string m_strAddressLine2;
    std::string m_strCity;
    std::string m_strState;
    std::string m_strZip;
    std::string m_strReserved;  // no answer element fills it: always empty
    std::string m_strDepartment;
};

template <int Type>
class ContactBroadSoftUser : public ContactBroadSoftItemBase, public BroadSoftUserFields {
public:
    ContactBroadSoftUser() { m_nType = Type; }
    ContactBroadSoftUser(const ContactBroadSoftUser& o) : ContactBroadSoftItemBase(), BroadSoftUserFields(o) {
        m_nType = Type;
    }
    ContactBroadSoftUser& operator=(const ContactBroadSoftUser& o) {
        BroadSoftUserFields::operator=(o);
        return *this;
    }
    void Reset() { BroadSoftUserFields::operator=(BroadSoftUserFields()); }
};
using ContactBroadSoftGroup = ContactBroadSoftUser<BSFT_ITEM_GROUP>;
using ContactBroadSoftEnterprise = ContactBroadSoftUser<BSFT_ITEM_ENTERPRISE>;

// Personal (2) and Common (3) entries: a name and a number.
template <int Type>
class ContactBroadSoftNamed : public ContactBroadSoftItemBase {
public:
    ContactBroadSoftNamed() { m_nType = Type; }
    ContactBroadSoftNamed(const ContactBroadSoftNamed& o)
        : ContactBroadSoftItemBase(), m_strName(o.m_strName), m_strNumber(o.m_strNumber) {
        m_nType = Type;
    }
    ContactBroadSoftNamed& operator=(const ContactBroadSoftNamed& o) {
        m_strName = o.m_strName;
        m_strNumber = o.m_strNumber;
        return *this;
    }
    void Reset() { m_strName.clear(), m_strNumber.clear(); }

    std::string m_strName;
    std::string m_strNumber;
};
using ContactBroadSoftPersonal = ContactBroadSoftNamed<BSFT_ITEM_PERSONAL>;
using ContactBroadSoftCommon = ContactBroadSoftNamed<BSFT_ITEM_COMMON>;

class ContactBroadSoftCustom : public ContactBroadSoftItemBase {
public:
    ContactBroadSoftCustom() { m_nType = BSFT_ITEM_CUSTOM; }
    ContactBroadSoftCustom(const ContactBroadSoftCustom& o) : ContactBroadSoftItemBase() {
        m_nType = BSFT_ITEM_CUSTOM;
        *this = o;
    }
    ContactBroadSoftCustom& operator=(const ContactBroadSoftCustom& o) = default;
    void Reset() { *this = ContactBroadSoftCustom(); }

    std::string m_strLastName;
    std::string m_strFirstName;
    std::string m_strUserId;
    std::string m_strExtension;
    std::string m_strNumber;
    std::string m_strMobile;
    std::string m_strName;
    std::string m_strEmailAddress;
    std::string m_strImpId;
};

// The entry as its kind, or null for null or another kind.
ContactBroadSoftGroup* Base2Group(ContactBroadSoftItemBase* p);
const ContactBroadSoftGroup* Base2Group(const ContactBroadSoftItemBase* p);
ContactBroadSoftPersonal* Base2Personal(ContactBroadSoftItemBase* p);
const ContactBroadSoftPersonal* Base2Personal(const ContactBroadSoftItemBase* p);
ContactBroadSoftCommon* Base2Common(ContactBroadSoftItemBase* p);
const ContactBroadSoftCommon* Base2Common(const ContactBroadSoftItemBase* p);
ContactBroadSoftEnterprise* Base2Enterprise(ContactBroadSoftItemBase* p);
const ContactBroadSoftEnterprise* Base2Enterprise(const ContactBroadSoftItemBase* p);
ContactBroadSoftCustom* Base2Custom(ContactBroadSoftItemBase* p);
const ContactBroadSoftCustom* Base2Custom(const ContactBroadSoftItemBase* p);

using BroadSoftItemList = std::list<ContactBroadSoftItemBase*>;

// a sorts before b by lower-cased display key (name, or lastName then firstName).
bool Comp(const ContactBroadSoftItemBase* a, const ContactBroadSoftItemBase* b);
// Appends the merge of first and second to out; on equal keys second's entry
// goes first. Only pointers are copied.
void mergeList(const BroadSoftItemList& first, const BroadSoftItemList& second, BroadSoftItemList& out);

}  // namespace NS_DIRECTORY

// One entry as the GUI receives it (also the GUI's search criteria).
struct ContactBroadSoftItemData {
    ContactBroadSoftItemData() { Reset(); }
    void Reset() { *this = ContactBroadSoftItemData(0); }

    int m_nType;
    std::string m_strName;
    std::string m_strNumber;
    std::string m_strUserId;
    std::string m_strGroupId;
    std::string m_strExtension;
    std::string m_strMobile;
    std::string m_strYahooId;
    std::string m_strPaper;
    std::string m_strEmailAddress;
    std::string m_strTitle;
    std::string m_strLocation;
    std::string m_strAddressLine1;
    std::string m_strAddressLine2;
    std::string m_strCity;
    std::string m_strState;
    std::string m_strZip;
    std::string m_strReserved;
    std::string m_strDepartment;
    std::string m_strImpId;

private:
    explicit ContactBroadSoftItemData(int type) : m_nType(type) {}
};

// The GUI's page: it sets m_nIndexFrom and m_nCountToGet; the directory
// appends records and writes m_nTotalCount.
struct ContactBroadSoftListData : DirectoryPagedList<ContactBroadSoftItemData> {};

namespace NS_DIRECTORY {
// The record of one entry: the name of a Group, Enterprise or custom entry is
// firstName "," lastName.
void BroadSoftItemToRecord(const ContactBroadSoftItemBase* item, ContactBroadSoftItemData& out);
// A local contact made of one entry for the local directory (black false) or
// its blacklist (black true); false for the kinds the operation does not take.
bool BroadSoftItemToLocal(const ContactBroadSoftItemBase* item, bool black, ContactGeneralItemData& out);
}  // namespace NS_DIRECTORY
