// The call-centre keys: ACD and hoteling (with lamps that follow the agent's
// state), originated trace, disposition code and emergency escalation.
#pragma once

#include <string>

#include "dsskey_api.h"
#include "gui/base_ui.h"
#include "gui/callcenter.h"
#include "rir/rir_msg.h"

class __attribute__((visibility("default"))) CDssKeyACD : public CDssKey {
public:
    CDssKeyACD();
    ~CDssKeyACD() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    bool OnTimer(UINT_PTR id) override;
    void InitDssKeyImpl(DssKeyLogicData& data) override;

    // Lights the key for the status and arms or stops the automatic return
    // to available; the text is not used.
    void ProcessACDStatus(ACD_STATUS status, const std::string& text);
    void SetAvailTimer();

private:
    void Light(ACD_STATUS status);
    void StartAvailTimer();

    int m_iAccount = -1;
    ACD_STATUS m_eACDStatus = AS_LOGOUT;  // its address is the automatic return's timer id
    bool m_bTimerRunning = false;
};

class __attribute__((visibility("default"))) CDssKeyHoteling : public CDssKey {
public:
    CDssKeyHoteling();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    void ProcessHotelingStatus(bool loggedIn);
};

class __attribute__((visibility("default"))) CDsskeyACDTrace : public CDssKey {
public:
    CDsskeyACDTrace();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDsskeyDispositionCode : public CDssKey {
public:
    CDsskeyDispositionCode();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

class __attribute__((visibility("default"))) CDsskeyEmergencyEscalation : public CDssKey {
public:
    CDsskeyEmergencyEscalation();
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
};

// Registers the ACD and hoteling status handlers; once, at the key manager's start.
void RegisterAcdMSGHandler();
// The ACD configuration changed: running timers keep their interval.
void SetAutoACDAvailTimer();
int OnACDMessage(msgObject& msg);
int OnHotelingMessage(msgObject& msg);
// Applies a status to the ACD key at an absolute index, or to every one for -1.
void FlashACDStatus(int keyIndex, ACD_STATUS status, int, std::string text);
void FlashHotelingStatus(bool loggedIn);
