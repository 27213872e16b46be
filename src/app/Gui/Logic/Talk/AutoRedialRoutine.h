// The end screen of a failed outgoing call while auto redial is on: the
// prompt, then the redials.
#pragma once

#include "FinishedRoutine.h"

// Because it derives from CFinishedRoutine, IsFinishedRoutine is true for this class too;
// IsAutoRedialRoutine tells the two apart.
class CAutoRedialRoutine : public CFinishedRoutine {
public:
    CAutoRedialRoutine() : CFinishedRoutine(ROUTINE_AUTOREDIAL) {}
    ~CAutoRedialRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string&, CAccount*) override { return true; }
    bool CanBeSetAsNoFocused() override { return true; }
    int GetHostSessionState() override { return SESSION_AUTO_REDIAL; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;

private:
    void Redial();
    // The prompt's time in milliseconds once started. It is still -1 in a routine created during
    // the countdown, where no prompt is shown.
    int m_iPromptTimer = -1;
};
