// Call control over sequences of SIP stack messages. Input: records of a
// six-byte head (id, call id, lParam in two bytes, extra size in two bytes)
// and the extra data; an id byte from 0xF0 on advances the clock instead.
// The platform, two accounts, the talk manager and the common units are set
// up once; after each input every session is ended and the clock moved past
// deferred deletion, and whatever is left (a session, a timer, a handler) is
// a leak.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "TaskActionThread.h"
#include "VoiceChannel/voice_api.h"
#include "host/clock.h"
#include "host/download.h"
#include "host/host.h"
#include "host/log.h"
#include "host/recorder.h"
#include "host/stimulus.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "talk_utility.h"

namespace {

const size_t kMaxMessages = 32;
const unsigned kSeed = 1;

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "sip-messages: %s\n", what);
    abort();
}

struct Baseline {
    size_t timers = 0, handlers = 0;
};

void WriteAccount(int id, const std::string& user) {
    std::string path = "/config/user/voip/sipAccount" + std::to_string(id) + ".cfg";
    Check(plat_fs::WriteFileAtomic(path.c_str(), "[account]\nEnable=1\nUserName=" + user + "\nRegisterName=" + user +
                                                     "\n[sipserver1]\nserver=pbx.example\n"),
          "cannot write an account file");
}

// Back to the state after set-up: no session, no pending work, nothing recorded.
void Reset() {
    CSessionManager::GetInstance()->ExitAllSession(nullptr);
    host::RunUntilIdle();
    // Past the deferred deletion of routines and the one-shot timers (a
    // delayed redraw) that the last messages armed.
    host::Advance(1000);
    host::ClearEvents();
    SeedRand(kSeed);
}

const Baseline& SetUp() {
    static Baseline base;
    host::SetStderrLogLevel(-1);
    std::string root = hostfs::MakeRoot(LOGIC_FUZZ_ROOTS, LOGIC_SEED_DIR);
    Check(!root.empty() && hostfs::SetRoot(root), "no root under the build tree");
    static const std::string made = root;
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    host::ResetPlatform();
    // Picture and ring downloads open no socket.
    host::download::UseScripted(true);
    WriteAccount(0, "alice");
    WriteAccount(1, "bob");
    host::NoteStimulus();
    CAccountManager::GetInstance()->InitializeObject();
    voice_Init();
    CTalklogicManager::GetInstance()->Init();
    CommonUnits_Init();
    // The worker pool starts at its first action and lives as long as the process.
    NS_TA::CTaskActionThreadManager::GetInstance();
    host::RunUntilIdle();
    for (int id = 0; id < 2; ++id) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), 2, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    Reset();
    base.timers = host::LiveTimerCount();
    base.handlers = host::HandlerRegistrationCount();
    return base;
}

uint16_t Word(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Baseline& base = SetUp();
    size_t at = 0;
    for (size_t n = 0; n < kMaxMessages && size - at >= 6; ++n) {
        const uint8_t* head = data + at;
        at += 6;
        size_t extra = Word(head + 4);
        if (extra > size - at) extra = size - at;
        const void* bytes = extra ? data + at : nullptr;
        at += extra;
        if (head[0] >= 0xF0) {
            host::Advance((head[0] - 0xEF) * 250);
            continue;
        }
        UINT id = 0xA0000 + head[0] % 0x4A;
        WPARAM w = (WPARAM)(intptr_t)(int8_t)head[1];
        LPARAM l = (LPARAM)(int16_t)Word(head + 2);
        host::Send("app_Dalmor", id, w, l, bytes, (int)extra, "sip");
        host::RunUntilIdle();
    }
    Reset();
    Check(CSessionManager::GetInstance()->GetSessionListSize(false) == 0, "a session is left after the reset");
    Check(host::LiveTimerCount() == base.timers, "a timer is left or gone after the reset");
    Check(host::HandlerRegistrationCount() == base.handlers, "a handler registration is left after the reset");
    return 0;
}
