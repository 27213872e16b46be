// A key set: the keys of one key file (line keys, memory keys or one
// expansion module), their records and their key objects.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "dsskey_types.h"
#include "rir/rir_msg.h"

class CDssKey;
class CDssKeyBindSession;
class CAccount;

class __attribute__((visibility("default"))) CDssKeyModule {
public:
    CDssKeyModule();
    CDssKeyModule(DSSKEY_MODULE_TYPE type, int ravoIndex);
    virtual ~CDssKeyModule();
    virtual DSSKEY_MODULE_TYPE GetModuleType() const { return m_eModuleType; }
    virtual bool OnKeyPress(int keyIndex);

    void LoadFromFile(const char* path);
    bool ReloadDssKeyAttrib(int keyIndex);
    CDssKey* createDsskey(DSSKEYINFO address);
    CDssKey* GetDSSKey(int keyIndex, bool create);
    void DestoryDSSKey(int keyIndex);
    void DestoryDSSKey(CDssKey* key);
    void Clear();
    CDssKey* ModifyDsskey(DSSKEYINFO address, DssKeyLogicData& record);
    bool GetDssKeyAttrib(int keyIndex, DssKeyLogicData& out);
    bool GetDssKeyAttrib(int first, int count, std::list<DssKeyLogicData>& out);
    int GetAllDsskeyNum() const { return (int)m_vecRecords.size(); }
    int GetValidDssKeyNum() const;
    int GetMaxVaildDsskeyIndex() const;
    void SetPerPageCount(int n);
    int GetPerPageCount() const { return m_iPerPageCount; }
    int QueryDsskeyLocalPage(int keyIndex, int* lockType);
    int QueryLockDssKey(int keyIndex, int* lockType);
    int QueryIsFloatDssKey(int keyIndex, int* lockType);
    bool IsBlackListShow(int) { return false; }
    bool OnTimer(UINT_PTR id);
    bool OnLineStateChange(msgObject& msg);
    void UpdateFWDLight();
    void UpdateDNDLight();
    void TurnLightOff(DssKey_Type type);
    void UpdateLinekeyLable(int account);
    void UpdateLinekey(int account);
    CDssKeyBindSession* GetUnboundLineDsskey(CAccount* account);
    void ShowDsskey(DssKeyLogicData& record);
    std::string GetFullPath() const { return m_strConfigFile; }
    int GetRavoModuleIndex() const { return m_iRavoIndex; }
    void SetRavoLPTimerStatus(bool on) { m_bLongPress = on; }
    bool GetRavoLPTimerStatus() const { return m_bLongPress; }
    // The long-press timer of an expansion-module key: its id is the
    // address of the held key's field.
    void StartLongPress(DSSKEYINFO key);
    UINT_PTR LongPressTimerId() const { return (UINT_PTR)&m_tLongPressKey; }
    DSSKEYINFO LongPressKey() const { return m_tLongPressKey; }
    void ClearLongPressKey() { m_tLongPressKey = DSSKEYINFO(); }
    static bool IsValidDsskeyType(DssKey_Type type);

private:
    void CorrectPerPageCount();
    int PositionOf(int keyIndex) const;

    DSSKEY_MODULE_TYPE m_eModuleType;
    std::string m_strConfigFile;
    std::vector<DssKeyLogicData> m_vecRecords;
    // By key index, null where there is none: every update of a set looks up
    // each of its keys.
    std::vector<CDssKey*> m_vecKeys;
    int m_iPerPageCount = 0;
    int m_iConfigPerPageCount = 0;
    int m_iRavoIndex;
    bool m_bLongPress = false;
    DSSKEYINFO m_tLongPressKey;
};
