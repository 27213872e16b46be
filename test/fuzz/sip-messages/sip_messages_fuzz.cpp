// Call control over sequences of SIP stack messages mixed with what the user
// and the GUI do. Input: records of a six-byte head (a kind byte, three
// argument bytes, the extra size in two bytes) and the extra data. The kind
// byte picks what the record is:
//   0x00-0xBF  a SIP stack message 0xA0000 + kind % 0x4A (call id, lParam in
//              two bytes, the extra data as its extra data)
//   0xC0-0xCF  a key press routed as the GUI does (a code; the second byte
//              picks it as a character, a channel key or a function key; the
//              extra data is the screen's input text)
//   0xD0-0xDF  a UI action (kind & 0x0F: 0 the focused session, n the n-th
//              visible one; action, wparam, lparam; the extra data is the
//              action's text or number)
//   0xE0-0xEF  a talkLogic_* entry point (function, call id, a small number;
//              the extra data is the number it dials)
//   0xF0-0xFF  the clock moves on by (kind - 0xEF) * 250 ms
// The platform, two accounts, call waiting, the talk manager and the status
// list are set up once; after each input every session is ended and the
// clock moved past deferred deletion, and whatever is left (a session, a
// timer, a handler) is a leak.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Account/AccountManager.h"
#include "ActionUR/action_url_api.h"
#include "CallPark/callpark_api.h"
#include "CommonUnits/media_api.h"
#include "Directory/directory_api.h"
#include "CommonUnits/common_units_api.h"
#include "SessionManager.h"
#include "Setting/setting_api.h"
#include "TalklogicManager.h"
#include "TaskActionThread.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "host/clock.h"
#include "host/download.h"
#include "host/host.h"
#include "host/log.h"
#include "host/recorder.h"
#include "host/gui_state.h"
#include "host/stimulus.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "talk_utility.h"
#include "talklogic_api.h"
#include "XSIActionHelper.h"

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
    // The settings again from no message file: nothing stored, no save or
    // voice-mail guard pending.
    Setting_Final();
    plat_fs::Remove("/config/data/text_message_list.xml");
    Setting_Init();
    host::RunUntilIdle();
    host::ClearEvents();
    host::gui::state().input.clear();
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
    // Remote call requests pass the gate without a question.
    Check(configParser_SetConfigInt("AURIShowMsgBoxEnable", 0) != 0, "cannot open the remote-request gate");
    host::NoteStimulus();
    // Calls beside calls (conferences, transfers, call waiting) are reachable.
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    CAccountManager::GetInstance()->InitializeObject();
    voice_Init();
    CTalklogicManager::GetInstance()->Init();
    // The status list that the voice channel changes, made now so that its
    // handlers belong to the baseline (the rest of the common units, the
    // watchdog thread with its section monitor, is none of call control's).
    CommonUnits_TurnOffStatusMgr();
    // The worker pool starts at its first action and lives as long as the process.
    NS_TA::CTaskActionThreadManager::GetInstance();
    // Call park and the XSI request layer register their handlers once.
    callPark_Init();
    XSIActionHelper_CancelAllRequest();
    // The local directory that screens and names callers, loaded as at
    // start-up, and the contact images behind its default picture.
    Directory_PreLoadConfigureFile();
    CommonUnits_GetDefaultContactImage();
    // The action URL and URI, and past the first phone-information report,
    // so that the service's timer and handlers belong to the baseline.
    ActionUr_Init();
    // The settings' message pages, as the GUI starts them (the dial screen
    // asks the text messages for unread ones).
    Setting_Init();
    host::Advance(10000);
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

// A text from the extra data (at most 40 bytes, cut at a NUL), or one of a
// few numbers when there is none.
std::string Text(const uint8_t* bytes, size_t size, uint8_t pick) {
    static const char* const kNumbers[] = {"1001", "1002", "912345678", "", "*97", "10.0.0.9"};
    if (!bytes || size == 0) return kNumbers[pick % (sizeof kNumbers / sizeof *kNumbers)];
    std::string text((const char*)bytes, size < 40 ? size : 40);
    return text.substr(0, text.find('\0'));
}

int Key(uint8_t code, uint8_t mode) {
    static const int kChannelKeys[] = {VOICE_KEY_HANDFREE,  VOICE_KEY_HEADSET,     VOICE_KEY_ONHOOK,
                                       VOICE_KEY_OFFHOOK,   VOICE_KEY_EHS_OPEN,    VOICE_KEY_EHS_CLOSE,
                                       VOICE_KEY_VOLUME_UP, VOICE_KEY_VOLUME_DOWN};
    switch (mode % 3) {
        case 0:
            return code;
        case 1:
            return kChannelKeys[code % (sizeof kChannelKeys / sizeof *kChannelKeys)];
        default:
            return 0x1000000 | code;
    }
}

// A key press as the GUI routes it (phone-host's "key").
void PressKey(int key, const std::string& input) {
    if (voice_IsChannelKey(key)) voice_OnChannelKeyPress(key);
    int focused = talkLogic_GetFocusedSessionID();
    if (focused == -1) {
        talkLogic_OnKeyPress(key);
        return;
    }
    host::gui::state().input = input;
    std::string text = input;
    talkLogic_UIEvent(focused, TALK_ACTION_KEYPRESS, (unsigned)key, 0, &text);
}

// The UI action with the data the GUI hands with it.
void UIAction(uint8_t which, uint8_t action, uint8_t w, uint8_t l, const std::string& text) {
    std::vector<int> ids;
    CSessionManager::GetInstance()->GetAllSessionID(ids);
    int session = talkLogic_GetFocusedSessionID();
    if (which != 0 && !ids.empty()) session = ids[(which - 1) % ids.size()];
    int a = action % 64;
    std::string input = text;
    DataActionNumber number{text, ""};
    void* data = nullptr;
    if (a == 1 || a == 2)
        data = &input;
    else if (a == 3 || a == 4 || a == 42 || a == 44)
        data = &number;
    talkLogic_UIEvent(session, (TALK_ACTION_TYPE)a, w, (int8_t)l, data);
}

void ApiCall(uint8_t function, int callId, uint8_t n, const std::string& number) {
    int account = n % 3 - 1;
    switch (function % 17) {
        case 0: talkLogic_AnswerCall(callId); break;
        case 1: talkLogic_AcceptIncomingCall(); break;
        case 2: talkLogic_BlindTransfer(callId, number.c_str()); break;
        case 3: talkLogic_BlindTransfer(number); break;
        case 4: talkLogic_AttendedTransfer(number); break;
        case 5: talkLogic_CallOut(number, "", account, nullptr); break;
        case 6: talkLogic_ExitSession(callId); break;
        case 7: talkLogic_ExitFocusSession(); break;
        case 8: talkLogic_HoldSession(callId); break;
        case 9: talkLogic_UnHoldSession(callId); break;
        case 10: talkLogic_SwitchFocusSession(n % 2 == 0); break;
        case 11: {
            std::vector<int> ids;
            CSessionManager::GetInstance()->GetAllSessionID(ids);
            if (!ids.empty()) talkLogic_SetFocusSessionByID(ids[n % ids.size()]);
            break;
        }
        case 12: talkLogic_EnterDialUI(number, account, (TALK_CALLOUT_TYPE)(n / 3 % 2)); break;
        case 13: talkLogic_EnterPredialUI(Key(n, 0), -1); break;
        case 14: talkLogic_CallReturn(); break;
        case 15: talkLogic_EnterRetrieveParkUI(number.c_str(), account); break;
        default: talkLogic_CallOutBySCALine(account, n % 4); break;
    }
}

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
        const uint8_t* text = (const uint8_t*)bytes;
        if (head[0] >= 0xF0) {
            host::Advance((head[0] - 0xEF) * 250);
            continue;
        }
        host::NoteStimulus();
        if (head[0] >= 0xE0) {
            ApiCall(head[1], (int8_t)head[2], head[3], Text(text, extra, head[3]));
        } else if (head[0] >= 0xD0) {
            UIAction(head[0] & 0x0F, head[1], head[2], head[3], Text(text, extra, head[2]));
        } else if (head[0] >= 0xC0) {
            PressKey(Key(head[1], head[2]), Text(text, extra, 3));
        } else {
            UINT id = 0xA0000 + head[0] % 0x4A;
            WPARAM w = (WPARAM)(intptr_t)(int8_t)head[1];
            LPARAM l = (LPARAM)(int16_t)Word(head + 2);
            host::Send("app_Dalmor", id, w, l, bytes, (int)extra, "sip");
        }
        host::RunUntilIdle();
    }
    Reset();
    Check(CSessionManager::GetInstance()->GetSessionListSize(false) == 0, "a session is left after the reset");
    Check(host::LiveTimerCount() == base.timers, "a timer is left or gone after the reset");
    Check(host::HandlerRegistrationCount() == base.handlers, "a handler registration is left after the reset");
    return 0;
}
