// The owner of the key sets: one set per key file, looked up by a primary
// key of module type and expansion-module index.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "TaskAction/TaskAction.h"
#include "dsskey_types.h"

class CAccount;
class CDssKey;
class CDssKeyBindSession;
class CDssKeyModule;
class CBLFListParse;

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

    // Start-up: sets loaded, remote status asked for, INI copies written.
    void Init();
    void InitModuleKeys();
    // Re-reads the listed keys (0-based) of one set.
    void UpdateKeysInfo(DSSKEY_MODULE_TYPE type, const std::vector<int>& keys, int ravoIndex);

    int GetAllDsskeyNum();
    int GetAllDsskeyNum(DSSKEY_MODULE_TYPE type, int ravoIndex);
    CDssKey* GetDsskeyAction(DSSKEYINFO key);
    bool OnDsskeyClick(DSSKEYINFO key);
    bool GetDssKeyAttrib(DSSKEY_MODULE_TYPE type, int keyIndex, DssKeyLogicData& out, int ravoIndex);
    bool GetDataForUI(DSSKEY_MODULE_TYPE type, int keyIndex, DssKeyLogicData& out, int ravoIndex);
    bool GetDataForUI(DSSKEY_MODULE_TYPE type, int first, int count, std::list<DssKeyLogicData>& out, int ravoIndex);
    int QueryDsskeyLocalPage(DSSKEY_MODULE_TYPE type, int keyIndex, int* lockType);
    int QueryIsFloatDssKey(DSSKEY_MODULE_TYPE type, int keyIndex, int* lockType);
    int QueryLockDssKey(DSSKEY_MODULE_TYPE type, int keyIndex, int* lockType);
    int GetMaxVaildDsskeyIndex(DSSKEY_MODULE_TYPE type);
    int GetPerPageCount(DSSKEY_MODULE_TYPE type);
    int GetValidDssKeyNum(DSSKEY_MODULE_TYPE type);
    void SetPerPageCount(DSSKEY_MODULE_TYPE type, int n);

    // Forward and DND lamps and the keys that switched the features on.
    void UpdateFWDLight();
    void UpdateDNDLight();
    void SetCurrentFWDKeyIndex(DSSKEYINFO key);
    void SetCurrentDNDKeyIndex(DSSKEYINFO key);
    int GetCurrentFWDKeyIndex() const { return m_iCurrentFWDKey; }
    int GetCurrentDNDKeyIndex() const { return m_iCurrentDNDKey; }
    CDssKey* GetCurrentDNDKey();
    void TurnLightOff(DssKey_Type type);
    void UpdateLinekeyLable(int account);
    void UpdateLinekey(int account);
    void ProcessCallParkNotif(int account, bool parked);
    void ResetBlfListByLineId(int line);

    // The remote-status array of the SIP stack, applied with a debounce.
    void ReSetRemoteStatus(bool unused);
    void ProcessRemoteStatus(msgObject& msg);
    void UpdateRemoteStatus();
    void UpdateRemoteStatusByModule(CDssKeyModule* module, const char* statuses, int count);
    void QueryBLFStatus();

    // BLF lists: the NOTIFY parsed on a worker, applied at its hand-back.
    int OnBlfListNotify(msgObject& msg);
    char* GetBLFListDataInExtra(msgObject& msg);
    void UpDateBlfListRemoteStatus(int lineId, CBLFListParse* parser);
    // The hand-back of a parsed list: the keys and records, then writer 1
    // of "/tmp/tmpBLFListValues".
    void ApplyBlfList(int lineId, CBLFListParse* parser);
    // Adds the line of one set to writer 1's text (the section first).
    void WriteBlfListValuesToTmp(int moduleType, std::string& text);

    int OnSIPMSG(msgObject& msg);
    int ProcessMessage(msgObject& msg);
    int OnConfigChange(msgObject& msg);
    int OnLineStateChange(msgObject& msg);
    bool OnTimer(UINT_PTR id);

    std::string GetConfigFilePath(DSSKEY_MODULE_TYPE type, int ravoIndex);
    bool SaveConfigToINI(DSSKEY_MODULE_TYPE type, int keyIndex, int ravoIndex);
    void CopyXMLConfigToINI(DSSKEY_MODULE_TYPE type, int ravoIndex);

private:
    friend CDssKeyManager* GetDsskeyManagerInstance();
    CDssKeyManager();
    void StopRemoteStatusTimer(bool* running);
    int QueueBlfList(msgObject& msg);

    char m_szRemoteStatus[270] = {};
    std::map<int, CDssKeyModule*> m_mapModules;
    bool m_bSlowTimerRunning = false;
    bool m_bQuickTimerRunning = false;
    bool m_bCableConnected = true;
    int m_iCurrentFWDKey = -1;
    int m_iCurrentDNDKey = -1;
};

CDssKeyManager* GetDsskeyManagerInstance();
