// Fixture of the voice-channel tests: a started voice channel on a ready GUI,
// and what it asked of the voice module.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "TalklogicManager.h"
#include "VoiceManager.h"
#include "config/hostcfg.h"
#include "host/host.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "status_list.h"
#include "talk_sessions.h"
#include "voice_api.h"

namespace voicetest {

class VoiceTest : public host::testkit::HostTest {
protected:
    static CVoiceManager* VM() { return CVoiceManager::GetInstance(); }
    static CVPMMSGHandlerSIP* Handler() { return static_cast<CVPMMSGHandlerSIP*>(VM()->GetHandler()); }

    // Calls a test put in go before the platform does; call control's mute
    // outlives a platform reset.
    void TearDown() override {
        talktest::EndAllCalls();
        CTalklogicManager::GetInstance()->SetMuteStatus(false);
        HostTest::TearDown();
    }

    // A call of call control's, talking, or none.
    static void SetCall(bool on) {
        if (!on)
            talktest::EndAllCalls();
        else if (CSessionManager::GetInstance()->GetSessionListSize(true) == 0)
            talktest::PutCall(1);
    }

    // voice_Init, then the mark after it.
    uint64_t Start() {
        voice_Init();
        host::RunUntilIdle();
        return host::Mark();
    }
};

// The messages posted to "vaServer" since the mark, as "ID w l" (ID in hex,
// w and l signed), optionally only those of the given ids.
inline std::vector<std::string> Sent(uint64_t since, const std::vector<UINT>& only = {}) {
    std::vector<std::string> out;
    for (const host::Event& e : host::EventsSince(since)) {
        if (e.kind != host::EvKind::Post || e.to != "vaServer") continue;
        bool keep = only.empty();
        for (UINT id : only) keep = keep || id == e.id;
        if (!keep) continue;
        char line[64];
        std::snprintf(line, sizeof line, "0x%X %ld %ld", e.id, (long)(intptr_t)e.w, (long)e.l);
        out.push_back(line);
    }
    return out;
}

// The channel messages of the module.
inline const std::vector<UINT> kChannelIds = {VPM_MSG_HANDSET, VPM_MSG_HANDFREE, VPM_MSG_HEADSET, VPM_MSG_GROUP,
                                              VPM_MSG_CHANNEL7, VPM_MSG_BT_HEADSET};

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "  " + l + "\n";
    return s;
}

}  // namespace voicetest
