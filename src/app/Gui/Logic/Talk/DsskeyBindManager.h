// Which DSS keys belong to which call session, and their lamps.
#pragma once

#include <list>
#include <utility>
#include <vector>

#include "rir/rir_types.h"

class CAccount;
class CBaseSession;
class CDssKey;
class CDssKeyBindSession;

struct DsskeyBindData {
    CDssKeyBindSession* pFirstKey = nullptr;   // the line key of the call's account
    CDssKeyBindSession* pSecondKey = nullptr;  // the feature key that started or took the call
};

class CDsskeyBindManager {
public:
    typedef std::list<std::pair<CBaseSession*, DsskeyBindData>> BindList;

    static CDsskeyBindManager* GetInstance();
    ~CDsskeyBindManager();

    bool AddBinder(CBaseSession* session, CDssKeyBindSession* key, bool first);
    bool AddBinder(CBaseSession* session, CAccount* account);
    bool DeleteBindBySession(CBaseSession* session);
    bool DeleteBindByDsskey(CDssKey* key);
    bool ModifySession(CBaseSession* oldSession, CBaseSession* newSession);
    bool ModifyDsskey(CDssKey* oldKey, CDssKeyBindSession* newKey, bool first);
    CDssKey* GetDsskeyBySession(CBaseSession* session, bool first);
    CBaseSession* GetSessionByDsskey(const CDssKey* key);
    CDssKey* GetHostDsskeyBySession(CBaseSession* session);
    void ProcessAfterBind(CBaseSession* session);
    void ProcessAfterBind();
    bool OnTimer(UINT_PTR id);

private:
    CDsskeyBindManager() = default;
    bool FindItemBySession(BindList::iterator& it, const CBaseSession* session);
    bool FindItemByDsskey(BindList::iterator& it, const CDssKey* key);

    BindList m_listBind;
    std::vector<int> m_vecRefresh;  // its address is the refresh timer's id
};
