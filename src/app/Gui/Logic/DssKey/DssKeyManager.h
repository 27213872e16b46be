// The owner of the key sets: one set per key file, looked up by a primary
// key of module type and expansion-module index.
#pragma once

#include <map>
#include <string>

#include "TaskAction/TaskAction.h"
#include "dsskey_types.h"

class CAccount;
class CDssKey;
class CDssKeyBindSession;
class CDssKeyModule;

class __attribute__((visibility("default"))) CDssKeyManager : public NS_TA::CTaskActionCallbackBase {
public:
    ~CDssKeyManager() override;
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

    static int GetPrimaryKey(DSSKEY_MODULE_TYPE type, int ravoIndex);
    static DSSKEY_MODULE_TYPE GetTypeByPrimaryKey(int key) { return (DSSKEY_MODULE_TYPE)(key >> 16); }
    static DssKey_Type GetDssKeyType(const std::string& name);

    void RefeshDssKeyCache(DSSKEY_MODULE_TYPE type, int ravoIndex);
    CDssKeyModule* GetDssKeyModule(DSSKEY_MODULE_TYPE type, int ravoIndex);
    CDssKey* GetDsskeyInfoByKeyIndex(int absoluteIndex);
    CDssKeyBindSession* GetUnboundLineDsskey(CAccount* account);

    std::string GetConfigFilePath(DSSKEY_MODULE_TYPE type, int ravoIndex);
    bool SaveConfigToINI(DSSKEY_MODULE_TYPE type, int keyIndex, int ravoIndex);
    void CopyXMLConfigToINI(DSSKEY_MODULE_TYPE type, int ravoIndex);

private:
    friend CDssKeyManager* GetDsskeyManagerInstance();
    CDssKeyManager();

    char m_szRemoteStatus[270] = {};
    std::map<int, CDssKeyModule*> m_mapModules;
    bool m_bSlowTimerRunning = false;
    bool m_bQuickTimerRunning = false;
    bool m_bCableConnected = true;
    int m_iCurrentFWDKey = -1;
    int m_iCurrentDNDKey = -1;
};

CDssKeyManager* GetDsskeyManagerInstance();
