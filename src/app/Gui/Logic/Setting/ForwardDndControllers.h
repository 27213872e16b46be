// The call-forward and DND pages: phone-wide (account -1) in keys, per
// account in the sections of "/config/user/user.ini", read by the rules of
// the forward and DND library that applies them.
#pragma once

#include <string>

#include "FWD_DND/fwd_dnd_api.h"
#include "PageController.h"

struct ForwardData {
    bool m_bEnabled;
    std::string m_strTarget;
    std::string m_strOnCode;
    std::string m_strOffCode;
    int m_nDelay;

    ForwardData() { Reset(); }
    void Reset() {
        m_bEnabled = false;
        m_strTarget.clear();
        m_strOnCode.clear();
        m_strOffCode.clear();
        m_nDelay = -1;
    }
    bool operator==(const ForwardData& o) const {
        return m_bEnabled == o.m_bEnabled && m_strTarget == o.m_strTarget && m_strOnCode == o.m_strOnCode &&
               m_strOffCode == o.m_strOffCode && m_nDelay == o.m_nDelay;
    }
};

struct DndData {
    bool m_bOn;
    std::string m_strOnCode;
    std::string m_strOffCode;

    DndData() { Reset(); }
    void Reset() {
        m_bOn = false;
        m_strOnCode.clear();
        m_strOffCode.clear();
    }
    bool operator==(const DndData& o) const {
        return m_bOn == o.m_bOn && m_strOnCode == o.m_strOnCode && m_strOffCode == o.m_strOffCode;
    }
};

namespace NS_SETTING {

// Any of the three kinds, for IsForwardEnable.
const int kForwardAnyKind = 7;

// Accounts -1 and 0 to 5; any other reads false and writes nothing.
class CCallForwardController : public CPageController<CCallForwardController, NoModel> {
public:
    // True when anything changed; then ST_FORWARD goes to every thread.
    bool SetForwardDataByType(ForwardType type, const ForwardData& data, int account);
    bool GetForwardDataByType(ForwardData* data, ForwardType type, int account);
    bool SetPhoneForwardDataByType(ForwardType type, const ForwardData& data);
    bool GetPhoneForwardDataByType(ForwardData* data, ForwardType type);
    bool SetCustomForwardDataByType(ForwardType type, const ForwardData& data, int account);
    bool GetCustomForwardDataByType(ForwardData* data, ForwardType type, int account);
    bool IsAlwaysForwardEnable(int account);
    bool IsBusyForwardEnable(int account);
    bool IsNoAnswerForwardEnable(int account);
    // 1, 2, 4, or 7 for any of them.
    bool IsForwardEnable(ForwardType type, int account);
};

class CDndController : public CPageController<CDndController, NoModel> {
public:
    // True when anything changed; then ST_DND goes to every thread.
    bool SetDndData(const DndData& data, int account);
    bool GetDndData(DndData* data, int account);
};

}  // namespace NS_SETTING
