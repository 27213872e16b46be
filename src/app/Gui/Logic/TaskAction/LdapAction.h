// One search of the LDAP directory for the name behind a number.
#pragma once

#include <list>
#include <string>

#include "TaskAction.h"

namespace NS_TA {

struct LDAPITEMINFO {
    LDAPITEMINFO() = default;
    LDAPITEMINFO(const LDAPITEMINFO&) = default;
    LDAPITEMINFO& operator=(const LDAPITEMINFO&) = default;
    ~LDAPITEMINFO() = default;
    std::string name;
    std::string number;
};

class CLdapAction : public CTaskAction {
public:
    CLdapAction();
    ~CLdapAction() override;
    // Read() when the read flag is set, else Write().
    bool Exec() override;

    bool Read();
    // The directory is never written: error 60, false.
    bool Write();
    bool Init() { return MyBind(); }
    bool Final() { return MyUnBind(); }

    std::list<LDAPITEMINFO>* GetDataList() { return &m_listData; }
    std::string GetNumber() const { return m_strNumber; }
    // Filled by the LDAP directory module before the action is queued.
    void SetNumber(const std::string& number) { m_strNumber = number; }
    void SetSortFlag(bool sort) { m_bSort = sort; }
    void SetExactFlag(bool exact) { m_bExact = exact; }

private:
    bool MyBind();
    bool MyUnBind();

    int m_nLdapHandle = 0;
    std::list<LDAPITEMINFO> m_listData;
    std::string m_strNumber;
    bool m_bSort = false;
    bool m_bBound = false;
    bool m_bExact = false;
    int m_nMsgId = 0;
};

}  // namespace NS_TA
