// Dialling the target of a transfer for a call held in its sponsor session.
#pragma once

#include <list>
#include <string>

#include "DialRoutine.h"

// Adds transfer handling to the dial screen. A number leads to a blind transfer or a new call; an
// existing call leads to a transfer between it and the sponsor.
class CPreTranRoutine : public CDialRoutine {
public:
    CPreTranRoutine() : CDialRoutine(ROUTINE_PRETRAN) {}

    void AfterRoutineCreate(void* data) override;
    void RefreshRoutine() override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account) override;
    void* GetDataToUI() override;
    bool CanBeSetAsNoFocused() override { return false; }
    bool DialByCurrentRoutine(const std::string& number, const std::string& name, int account) override;
    int GetHostSessionState() override { return SESSION_PRETRAN; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& handled) override;
    bool ProcessChannelKey(int key, bool& handled) override;

    // On true this screen has been told to exit, so callers must not use the routine's members
    // afterwards.
    bool BlindTransfer(const std::string& number);
    bool TransferViaDSSkey(CDssKey* key);
    bool ProcessTranAction(int callId, const char* number);
    void AddTransferToTarget(std::list<CCallInfo*>& targets);

private:
    // Null without a session or a transfer sponsor; looked up on each use because that call can
    // end meanwhile.
    CSingleSession* Sponsor() const;
};
