// Services of the DSS keys that other subsystems call, and the key classes
// call control binds calls to.
#pragma once

#include <string>

#include "Account/account_types.h"
#include "Talk/talklogic_api.h"

class CAccount;

typedef unsigned int DSSKEYINFO;  // module type << 24 | module index << 6 | key index

enum DssKey_Type : int {
    DT_CONF = 1,
    DT_TRAN = 3,
    DT_PICKUP = 9,
    DT_CALLPARK = 10,
    DT_DTMF = 11,
    DT_VOICEMAIL = 12,
    DT_SPEEDDIAL = 13,
    DT_INTERCOM = 14,
    DT_LINE = 15,
    DT_BLF = 16,
    DT_SHARELINE = 21,
    DT_GROUPPICKUP = 23,
    DT_PAGING = 24,
    DT_BLFLIST = 39,
    DT_PREFIX = 40,
    DT_MEET_ME = 55,
    DT_RETRIEVE_PARK = 56,
};

enum Dsskey_Status : int {
    DS_SESSION_NORMAL_USING = 40,
    DS_SESSION_HOLD = 42,
    DS_SESSION_CALL_IN = 43,
    DS_SESSION_CALL_Out = 44,
    DS_SESSION_TALK = 45,
    DS_SESSION_DIAL = 46,
};

class CDssKey {
public:
    CDssKey(DssKey_Type type, int id) : m_eType(type), m_iID(id) {}
    virtual ~CDssKey();
    DssKey_Type GetDsskeyType() const { return m_eType; }
    int GetDsskeyID() const { return m_iID; }
    std::string GetValue() const { return m_strValue; }
    std::string GetLabel() const { return m_strLabel; }
    int GetRavoModuleIndex() const { return -1; }
    virtual void LightCtrl(int lamp, bool flag);
    bool IsStatusCtrlByRemote() const;

    std::string m_strValue, m_strLabel;

protected:
    DssKey_Type m_eType;
    int m_iID;
};

class CDssKeyBindSession : public CDssKey {
public:
    using CDssKey::CDssKey;
    ~CDssKeyBindSession() override;
    virtual std::string GetCallOutNumber();
    int GetRealAccount() const { return m_iAccount; }
    virtual void SetTalkStatus(Dsskey_Status status);
    virtual void ProcessUnbindDsskey();

    CallOut_Param m_tCallOutParam;
    int m_iAccount = -1;
};

class CDssKeyLine : public CDssKeyBindSession {
public:
    CDssKeyLine(int id, int account) : CDssKeyBindSession(DT_LINE, id) { m_iAccount = account; }
    ~CDssKeyLine() override;
    int GetRealBindAccount() const { return m_iAccount; }
    void UpdateLineStatus(LINE_STATE state);
};

class CDssKeyBLFBase : public CDssKeyBindSession {
public:
    using CDssKeyBindSession::CDssKeyBindSession;
    ~CDssKeyBLFBase() override;
    int GetLineID() const { return m_iAccount; }
    std::string GetExtension() const { return m_strValue; }
};

class CDssKeyMeetMeConference : public CDssKeyBindSession {
public:
    explicit CDssKeyMeetMeConference(int id) : CDssKeyBindSession(DT_MEET_ME, id) {}
    ~CDssKeyMeetMeConference() override;
    std::string GetAutoDTMF() const { return m_strAutoDTMF; }
    std::string m_strAutoDTMF;
};

class CDssKeyManager {
public:
    CDssKeyBindSession* GetUnboundLineDsskey(CAccount* account);
    CDssKey* GetDsskeyInfoByKeyIndex(int index);
};

CDssKeyManager* GetDsskeyManagerInstance();

bool dsskey_GetDsskeyValue(void* key, std::string& value);
void dsskey_UpdateStatus(DSSKEYINFO key, int on);
bool dsskey_IsNeedUpdateBlfList();
int dsskey_QueryBlfList();
// Drives the EHS adapter on an expansion-module port: 0 opens the wireless
// headset's hook, 1 closes it, 2 sends one ring pulse.
int dsskey_EHSCtrl(int port, int operation);
// Lamps of the DND and forward keys follow their state; the line keys of an
// account (every line key for -1) redraw their account state (always true).
void dsskey_UpdateDNDLight();
void dsskey_UpdateFWDLight();
void dsskey_UpDataCustomFWDLight();
bool dsskey_UpdateStatusByDNDOrFWDChanged(int account);
