// The action URI: remote commands from another process of the phone, each
// turned into a key event, a call operation, a setting or a message.
#pragma once

#include <list>
#include <map>
#include <string>

#include "rir/rir_msg.h"

namespace NS_AU {

class CActionUri {
public:
    struct CommandData {
        std::string name;
        int kind;  // 1 key, 2 digit key, 3 operation
        int code;
        CommandData() { Reset(); }
        void Reset() {
            name.clear();
            kind = 0;
            code = 0;
        }
    };

    static CActionUri* GetInstance();
    static void ReleaseInstance();
    static CActionUri* Instance() { return m_pInst; }
    static int OnMessage(msgObject& msg);

    int OnTimer(WPARAM id);
    bool DoCmd(const std::string& command);

private:
    CActionUri() = default;
    ~CActionUri();
    bool MyInit();
    bool MyFinal();
    bool MyParseCode(std::list<std::string>& commands);
    bool ProcessCmdList();
    bool ProcessTrans(const std::string& command);
    bool ProcessSetForward(std::string& command);
    bool ProcessRemoteReq(const std::string& command);
    bool MyDoOperationNumber(const std::string& command);
    bool MyDoCmd(const CommandData& entry);
    bool MyDoOperation(const CommandData& entry);
    bool MyRedial();
    bool SetRemoteController(const std::string& argument);
    const CommandData* MyFindCmd(const std::string& name) const;
    CommandData* MyFindCmd(const std::string& name);

    static CActionUri* m_pInst;
    std::map<std::string, CommandData*> m_mapCmd;
    bool m_bTimerRunning = false;
    std::list<std::string> m_listCmd;
};

}  // namespace NS_AU
