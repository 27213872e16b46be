// The voice-mail indication: the accounts' message-waiting counts as the
// status icon, a pop-up, a tone and a GUI notification; the per-account
// voice-mail lines and numbers; the message key.
#pragma once

#include <list>
#include <string>

#include "PageController.h"
#include "rir/rir_msg.h"

struct VoiceMailInfoData {
    std::string m_strDisplayName;
    std::string m_strMailNumber;
    int m_nAccountState;
    int m_nUnReadCount;
    int m_nReadedCount;

    VoiceMailInfoData() { Reset(); }
    void Reset() {
        m_strDisplayName.clear();
        m_strMailNumber.clear();
        m_nAccountState = -1;
        m_nUnReadCount = m_nReadedCount = 0;
    }
};

struct VoiceMailInfoListData {
    std::list<VoiceMailInfoData> m_listInfo;
    void Reset() { m_listInfo.clear(); }
};

struct VoiceMailConfigData {
    std::string m_strMailNumber;
    void Reset() { m_strMailNumber.clear(); }
};

struct VoiceMailConfigListData {
    std::list<VoiceMailConfigData> m_listConfig;
};

namespace NS_SETTING {

// Reads the accounts and the configuration on every call.
class CVoiceMailModel {
public:
    bool GetInfoByAccountId(VoiceMailInfoData* info, int account) const;
    bool GetMailNumberByAccountId(VoiceMailConfigData* config, int account) const;
    bool GetInfoList(VoiceMailInfoListData* list) const;
    bool GetConfigList(VoiceMailConfigListData* list) const;
    void SetConfigList(const VoiceMailConfigListData& list);
};

class CVoiceMailController : public CPageController<CVoiceMailController, CVoiceMailModel> {
public:
    bool MyInit();
    bool MyFinal();

    bool GetInfoList(VoiceMailInfoListData* list) const;
    bool GetConfigList(VoiceMailConfigListData* list) const;
    void SetConfigList(const VoiceMailConfigListData& list);
    int GetTotalUnRead() const;
    void ClickInfoByIndex(int account);
    bool OnMsgKeyPress();

    int OnVoiceMailChanged(msgObject& msg);
    int OnTimer(msgObject& msg);
    static int OnMessage(msgObject& msg);

    // Guards; their addresses are the ids of their timers. A pop-up less
    // than 1000 ms ago, and the first tone since loading still to come.
    static bool m_bVoicePoping;
    static bool m_bDelayVoiceMailTone;
};

}  // namespace NS_SETTING
