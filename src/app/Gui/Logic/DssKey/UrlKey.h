// The URL key: requests its URL and shows the server's answer on its lamp.
#pragma once

#include <set>
#include <string>

#include "TaskAction/TaskAction.h"
#include "dsskey_api.h"

class __attribute__((visibility("default"))) CDssKeyURL : public CDssKey, public NS_TA::CTaskActionCallbackBase {
public:
    CDssKeyURL();
    ~CDssKeyURL() override;
    bool OnKeyPress() override;
    void GetDataForUI(DssKeyLogicData* data) override;
    bool OnTimer(UINT_PTR id) override;
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

    void SetURLState(const char* text);
    // The URL a value is requested as: "http://" in front unless it starts
    // with a scheme.
    static std::string RequestUrl(const std::string& value);

private:
    int m_iResultInterval = 5000;  // its address is the result display's timer id
    bool m_bFlashing = false;      // its address is the alternation's timer id
    bool m_bFlashPhase = false;
    bool m_bBusy = false;
    std::string m_strState;
    // The actions requested and not answered yet: the key holds a reference
    // on each until its answer or its own end.
    std::set<NS_TA::CTaskAction*> m_setPending;
};
