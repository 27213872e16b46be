// The items a remote phonebook page is made of. The tree keeps one heap copy
// per node and deletes it through the base.
#pragma once

#include <list>
#include <string>

namespace NS_DIRECTORY {

class ContactRemoteItemBase {
public:
    virtual ~ContactRemoteItemBase() = default;
    // Clears the data fields; the type stays.
    virtual void Reset() = 0;
    int GetType() const { return m_nType; }

protected:
    int m_nType = 0;
};

class ContactRemoteMenu : public ContactRemoteItemBase {
public:
    ContactRemoteMenu() { m_nType = 1; }
    ContactRemoteMenu(const ContactRemoteMenu& o) : ContactRemoteItemBase() { m_nType = 1, *this = o; }
    ContactRemoteMenu& operator=(const ContactRemoteMenu& o);
    void Reset() override;

    std::string m_strName;
    std::string m_strUrl;
};

class ContactRemoteUnit : public ContactRemoteItemBase {
public:
    ContactRemoteUnit() { m_nType = 2; }
    ContactRemoteUnit(const ContactRemoteUnit& o) : ContactRemoteItemBase() {
        m_nType = 2;
        *this = const_cast<ContactRemoteUnit&>(o);
    }
    ContactRemoteUnit& operator=(ContactRemoteUnit& o);
    void Reset() override;

    std::string m_strName;
    std::list<std::string> m_listNumber;
};

class ContactRemoteHotKey : public ContactRemoteItemBase {
public:
    ContactRemoteHotKey() { m_nType = 3; }
    ContactRemoteHotKey(const ContactRemoteHotKey& o) : ContactRemoteItemBase() { m_nType = 3, *this = o; }
    ContactRemoteHotKey& operator=(const ContactRemoteHotKey& o);
    void Reset() override;

    std::string m_strName;
    std::string m_strUrl;
};

// A link between the pages of a paged directory; the only kind of type 0.
class ContactRemotePageKey : public ContactRemoteItemBase {
public:
    ContactRemotePageKey() = default;
    ContactRemotePageKey(const ContactRemotePageKey& o) : ContactRemoteItemBase() { *this = o; }
    ContactRemotePageKey& operator=(const ContactRemotePageKey& o);
    void Reset() override;

    std::string m_strName;
    std::string m_strUrl;
};

ContactRemoteMenu* Base2Menu(ContactRemoteItemBase* item);
const ContactRemoteMenu* Base2Menu(const ContactRemoteItemBase* item);
ContactRemoteUnit* Base2Unit(ContactRemoteItemBase* item);
const ContactRemoteUnit* Base2Unit(const ContactRemoteItemBase* item);
ContactRemoteHotKey* Base2HotKey(ContactRemoteItemBase* item);
const ContactRemoteHotKey* Base2HotKey(const ContactRemoteItemBase* item);
ContactRemotePageKey* Base2PageKey(ContactRemoteItemBase* item);
const ContactRemotePageKey* Base2PageKey(const ContactRemoteItemBase* item);

// The order of a page's children: entries before nodes without an item, soft
// keys after the other entries, the rest by name byte-wise (a page key counts
// as the empty name). For a stable sort.
bool ContactRemoteItemBefore(const ContactRemoteItemBase* a, const ContactRemoteItemBase* b);

// The same order with each child's place worked out once: rank 0 named
// entries, 1 soft keys, 2 no item; only rank 0 compares names.
struct ContactRemoteSortKey {
    int rank;
    const std::string* name;
};
ContactRemoteSortKey ContactRemoteSortKeyOf(const ContactRemoteItemBase* item);
inline bool ContactRemoteSortBefore(const ContactRemoteSortKey& a, const ContactRemoteSortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.rank == 0 && *a.name < *b.name;
}

// Decimal text of n.
std::string IntToString(int n);

}  // namespace NS_DIRECTORY
