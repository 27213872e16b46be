// An established call: hold and resume, the far end's events, hang-up.
#pragma once

#include <string>

#include "BaseRoutine.h"

class CTalkRoutine : public CBaseRoutine {
public:
    CTalkRoutine() : CBaseRoutine(ROUTINE_TALKING) {}
    ~CTalkRoutine() override = default;

    void AfterRoutineCreate(void* data) override;
    void OnFocusEvent(bool) override {}
    bool OnTimer(UINT_PTR, bool&) override { return false; }
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account) override;
    int GetHostSessionState() override { return 11; }
    bool ProcessNoBindDsskey(CDssKey*, bool& update) override {
        update = false;
        return false;
    }
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession*, bool& update) override {
        update = false;
        return false;
    }
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession*, bool& update) override {
        update = false;
        return false;
    }

    bool HoldRoutine(bool hold);
};
