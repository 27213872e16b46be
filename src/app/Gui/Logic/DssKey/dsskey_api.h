// The DSS keys: key addresses and records, the key classes call control and
// shared call appearance hold and cast, the key manager, and the services
// other subsystems call.
#pragma once

#include <string>

#include "Account/account_types.h"
#include "Talk/talklogic_api.h"
#include "dsskey_types.h"
#include "rir/rir_types.h"

class CAccount;
class CDssKeyModule;
class CSingleSession;

// A key with a function. Made by its key set, which owns it.
class __attribute__((visibility("default"))) CDssKey {
public:
    CDssKey();
    virtual ~CDssKey();
    // True when the press was handled.
    virtual bool OnKeyPress() = 0;
    virtual void GetDataForUI(DssKeyLogicData* data) = 0;
    virtual void UpdateRemoteStatus(char status);
    // Timer ids are the addresses of the members that hold the timers.
    virtual bool OnTimer(UINT_PTR id);
    // A light type 0 to 15 on the key's lamp.
    virtual void LightCtrl(int lightType, bool flag);
    virtual void InitDssKeyImpl(DssKeyLogicData& data);

    void InitDssKey(int keyIndex, CDssKeyModule* module);
    // Redraws the key with the status.
    void UpdateStatus(int status);
    // The lamp follows the remote side, not the calls bound to the key.
    bool IsStatusCtrlByRemote();

    DssKey_Type GetDsskeyType() const { return (DssKey_Type)m_eType; }
    int GetDsskeyID() const { return m_tKeyInfo.KeyIndex(); }
    const std::string& GetLabel() const { return m_strLabel; }
    const std::string& GetValue() const { return m_strValue; }
    DSSKEY_MODULE_TYPE GetMouleType() const { return (DSSKEY_MODULE_TYPE)m_tKeyInfo.ModuleType(); }
    int GetKeyInfo() const { return m_tKeyInfo; }
    int GetRavoModuleIndex() const;
    CDssKeyModule* GetModule() const { return m_pModule; }

protected:
    DSSKEYINFO m_tKeyInfo;
    int m_eType = -1;
    std::string m_strLabel;
    std::string m_strValue;
    CDssKeyModule* m_pModule = nullptr;

private:
    // Fills the record from the stored one and the key, then draws it.
    void Redraw(DssKeyLogicData& record, int status);
};

// A key that places calls and stands for the call it placed. Call control
// owns the binding and asks it each time.
class __attribute__((visibility("default"))) CDssKeyBindSession : public CDssKey {
public:
    CDssKeyBindSession();
    ~CDssKeyBindSession() override;
    void InitDssKeyImpl(DssKeyLogicData& data) override;
    virtual int GetRealAccount();
    virtual std::string GetCallOutNumber() = 0;
    virtual void ProcessUnbindDsskey();
    virtual void SetTalkStatus(Dsskey_Status status);

    bool CallOutByDsskey();
    void SetLineStatus(Dsskey_Status status, Dsskey_Status low, Dsskey_Status high);
    void RemoveLineStatus(Dsskey_Status low, Dsskey_Status high);
    const QPList<int>& GetLineStatuses() const { return m_listLineStatus; }

    CallOut_Param m_tCallOutParam;

protected:
    // Drops call control's binding of this key; each derived class calls it
    // first in its own destructor, while the object is still whole.
    void UnbindBeforeDestruction();

    int m_iLineId = -1;
    QPList<int> m_listLineStatus;
};

// A line key: one SIP account, its state and the call bound to the key.
class __attribute__((visibility("default"))) CDssKeyLine : public CDssKeyBindSession {
public:
    CDssKeyLine();
    ~CDssKeyLine() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    void LightCtrl(int lightType, bool pageFlash) override;
    void InitDssKeyImpl(DssKeyLogicData& data) override;
    int GetRealAccount() override { return m_iRealLineId; }
    std::string GetCallOutNumber() override;
    void ProcessUnbindDsskey() override;

    int GetRealBindAccount() const { return m_iRealLineId; }
    int GetLockType() const { return m_iLockType; }
    void SetLightStatus(BLF_STATUS_CODE status, int on);
    void ProcessSCALight();
    void UpdateScaLight();
    void UpdateLineStatus(LINE_STATE state);
    void UpdateLineDsskeyStatus();
    void UpdateLineInfo();
    void CorrectRealBindAccount();
    int GetStatus();
    int MapLineState(LINE_STATE state);
    std::string GetLabelOfRealAccount();
    std::string GetLabelFromAccount(CAccount* account);
    bool ProcessBSBlaKeyPress();
    BLF_STATUS_CODE GetSCAStatus() const { return m_eSCAStatus; }
    bool GetSCALightOn() const { return m_bSCALightOn; }

private:
    void CorrectAccount();

    int m_iLockType = 0;
    int m_iRealLineId = -1;
    bool m_bSCALightOn = false;
    BLF_STATUS_CODE m_eSCAStatus = CN_BLA_STATUS_UNKOWN;
};

// The base of the monitored-extension keys (BLF, BLF list, intercom): the
// lamp follows the watched extension's status byte (bits 0-4 the status,
// 5-6 the mode, 7 the pickup flag).
class __attribute__((visibility("default"))) CDssKeyBLFBase : public CDssKeyBindSession {
public:
    CDssKeyBLFBase();
    ~CDssKeyBLFBase() override;
    // Offers the press to a ringing call first.
    bool OnKeyPress() override;
    void UpdateRemoteStatus(char status) override;
    void InitDssKeyImpl(DssKeyLogicData& data) override;
    virtual void ForceUpdate(int bLight, int bNotify);

    int MapStatusToUI(int status);
    int GetRemoteStatusNoMode() const { return m_cStatus & 0x1F; }
    int GetModeOfRemoteStatus() const { return m_cStatus & 0x60; }
    int GetPickupStatus() const { return m_cStatus & 0x80; }
    int GetRemoteStatus() const { return m_cStatus & 0x7F; }
    int GetLineID() const { return m_iLineId; }
    std::string GetExtension() const { return m_strExtension; }

protected:
    std::string m_strExtension;
    unsigned char m_cStatus = 3;
};

class __attribute__((visibility("default"))) CDssKeyBLF : public CDssKeyBLFBase {
public:
    CDssKeyBLF();
    ~CDssKeyBLF() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override;
};

// A member of a BLF list: label, number and status come from the list.
class __attribute__((visibility("default"))) CDssKeyBLFList : public CDssKeyBLFBase {
public:
    CDssKeyBLFList();
    ~CDssKeyBLFList() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override;

    void SetLabel(const std::string& label) { m_strLabel = label; }
    void SetValue(const std::string& value) { m_strValue = value; }
    void SetExt(const std::string& ext) { m_strExtension = ext; }
    void SetRemoteName(const RIR_StringHelper::chReferenceStringT<char>& name) { m_strRemoteName = (const char*)name; }
    const char* GetRemoteName() const { return m_strRemoteName.c_str(); }
    // Back to an empty member; the remote name stays.
    void ResetDsskeyInfo();

private:
    std::string m_strRemoteName;
};

class __attribute__((visibility("default"))) CDssKeyIntercom : public CDssKeyBLFBase {
public:
    CDssKeyIntercom();
    ~CDssKeyIntercom() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override;
};

// Keys that dial a number made from their value.
class __attribute__((visibility("default"))) CDssKeySpeedDial : public CDssKeyBindSession {
public:
    CDssKeySpeedDial();
    ~CDssKeySpeedDial() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override { return m_strValue; }
};

class __attribute__((visibility("default"))) CDssKeyVoiceMail : public CDssKeyBindSession {
public:
    CDssKeyVoiceMail();
    ~CDssKeyVoiceMail() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override;
};

class __attribute__((visibility("default"))) CDssKeyPickUp : public CDssKeyBindSession {
public:
    CDssKeyPickUp();
    ~CDssKeyPickUp() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override;
};

class __attribute__((visibility("default"))) CDssKeyGroupPickUp : public CDssKeyBindSession {
public:
    CDssKeyGroupPickUp();
    ~CDssKeyGroupPickUp() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override;
};

// Parks the focused call at its orbit (its value), retrieves the call parked
// there or picks up a call ringing there; its lamp follows the orbit.
class __attribute__((visibility("default"))) CDssKeyCallPark : public CDssKeyBindSession {
public:
    CDssKeyCallPark();
    ~CDssKeyCallPark() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    void UpdateRemoteStatus(char status) override;
    std::string GetCallOutNumber() override { return m_strValue; }

    void ForceUpdate(int, int);
    bool IsCallParkUsable();
    void SetCallPark();
    void BlindTransferForCallpark(CSingleSession* session, std::string number);
    bool CanFetchPark();
    // False when it held the talking call (the press ends there).
    bool ParkInTalking();
    int GetRemoteStatus() const { return m_cStatus & 0x7F; }
    int GetPickupStatus() const { return m_cStatus & 0x80; }
    bool HavingParkCall() const { return m_cStatus == 0x82; }

private:
    unsigned char m_cStatus = 3;
};

// Pages a multicast group (its value: address and port).
class __attribute__((visibility("default"))) CDssKeyPaging : public CDssKeyBindSession {
public:
    CDssKeyPaging();
    ~CDssKeyPaging() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    std::string GetCallOutNumber() override { return m_strValue; }
};

// Dials a conference; call control sends its DTMF text once the call talks.
class __attribute__((visibility("default"))) CDssKeyMeetMeConference : public CDssKeyBindSession {
public:
    CDssKeyMeetMeConference();
    ~CDssKeyMeetMeConference() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    void InitDssKeyImpl(DssKeyLogicData& data) override;
    std::string GetCallOutNumber() override { return m_strValue; }
    std::string GetAutoDTMF() const { return m_strAutoDTMF; }

protected:
    std::string m_strAutoDTMF;
};

#include "FeatureKeys.h"
#include "DssKeyManager.h"

#include <list>

struct key_status;

// Start-up and the message entry points of "app_Dalmor".
void dsskey_Init();
int dsskey_ProcessSIPMSG(msgObject& msg);
int dsskey_ProcessTimer(msgObject& msg);
int dsskey_ManagerMSG(msgObject& msg);

// Key events; refused (false) while the key guard locks key input.
bool dsskey_OnDssKeyClick(DSSKEYINFO key);
bool dsskey_OnDssKeyLongClick(DSSKEYINFO key);
void dsskey_OnRavoKeyPress(int key);
bool dsskey_OnRavoKeyRelease(DSSKEYINFO key);
bool dsskey_IsRavoKey(int key);

// Look-ups and key data.
CDssKey* dsskey_GetDsskeyAction(int key);
bool dsskey_GetDsskeyValue(void* key, std::string& value);
bool dsskey_GetDataForUI(DSSKEY_MODULE_TYPE type, int keyIndex, DssKeyLogicData& data, int ravoIndex);
bool dsskey_GetDataForUI(DSSKEY_MODULE_TYPE type, int first, int count, std::list<DssKeyLogicData>& data,
                         int ravoIndex);
int dsskey_QueryDsskeyLocalPage(int keyIndex, int* lockType);
int dsskey_QueryIsFloatDssKey(int keyIndex, int* lockType);
int dsskey_QueryLockDssKey(int keyIndex, int* lockType);
int dsskey_GetMaxVaildDsskeyIndex();
int dsskey_GetPerPageCount();
void dsskey_SetPerPageCount(DSSKEY_MODULE_TYPE type, int n);
DSSKEY_MODULE_TYPE dsskey_GetRavoType();
int dsskey_GetRavoNum();
int GetLineKeyNum();
int GetMemKeyNum();

// Lamps and statuses.
void dsskey_UpdateStatus(DSSKEYINFO key, int status);
void dsskey_LightCtrl(int keyIndex, int light);
void dsskey_RavoLightCtrl(int ravoIndex, int keyIndex, int light);
// Drives the EHS adapter on an expansion-module port: 0 opens the wireless
// headset's hook, 1 closes it, 2 sends one ring pulse.
int dsskey_EHSCtrl(int port, int operation);
// Lamps of the DND and forward keys follow their state; the line keys of an
// account (every line key for -1) redraw their account state (always true).
void dsskey_UpdateDNDLight();
void dsskey_UpdateFWDLight();
void dsskey_UpDataCustomFWDLight();
bool dsskey_UpdateStatusByDNDOrFWDChanged(int account);
void dsskey_ProcessCallParkNotif(int account, bool parked);

// BLF lists and the pickup menu.
bool dsskey_IsNeedUpdateBlfList();
int dsskey_QueryBlfList();
bool dsskey_GetPickupMenuItem(key_status& item, int index);
bool dsskey_CancelPickupMenuShow(int unused);
bool dsskey_BeNeedShowPickupMenu();
bool dsskey_GetPickupMenuList(QPList<std::string>& list);
