// An incoming call's road through call control: the SIP stack's call to the
// ringing screen, and the answer with the stack's confirmation to the talking
// screen; with recording off and on. Each iteration ends the call and lets
// the deferred deletion run outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "Account/AccountManager.h"
#include "TalklogicManager.h"
#include "SessionManager.h"
#include "bench_platform.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "records.h"
#include "talklogic_api.h"
#include "voice_api.h"

namespace {

sipua_ext_user_info_t Caller() {
    host::testkit::SipParty p;
    p.display = "Bob";
    p.user = "1001";
    p.server = "pbx.test";
    return host::testkit::ExtUserInfo(p);
}

void EndCall(bool recording) {
    CSessionManager::GetInstance()->ExitAllSession(nullptr);
    host::Advance(2);
    host::RunUntilIdle();
    if (recording) host::ClearEvents();
}

// The phone starts once for every benchmark: each iteration leaves it as it
// found it. Files written less than two seconds ago are compared by content
// at every stimulus (their times are too new to trust); a phone in service is
// long past that, so the timing starts after that window. The first call
// that ends saves the call-return number, so one call runs before it too.
void StartPhone(bool recording) {
    static bool started = false;
    if (!started) {
        bench::FreshPlatform(false);
        plat_fs::WriteFileAtomic("/config/user/voip/sipAccount0.cfg",
                                 "[account]\nEnable=1\nUserName=alice\nRegisterName=alice\n[sipserver1]\nserver=pbx.test\n");
        CAccountManager::GetInstance()->InitializeObject();
        voice_Init();
        CTalklogicManager::GetInstance()->Init();
        host::RunUntilIdle();
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, 0, 2, nullptr, 0, "sip");
        host::RunUntilIdle();
        const sipua_ext_user_info_t caller = Caller();
        host::Send("app_Dalmor", 0xA000D, 5, 0, &caller, (int)sizeof caller, "sip");
        EndCall(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        started = true;
    }
    host::SetRecording(recording);
    host::ClearEvents();
}

void IncomingToRinging(benchmark::State& state, bool recording) {
    StartPhone(recording);
    const sipua_ext_user_info_t caller = Caller();
    for (auto _ : state) {
        host::Send("app_Dalmor", 0xA000D, 5, 0, &caller, (int)sizeof caller, "sip");
        state.PauseTiming();
        if (talkLogic_GetFocusedSessionID() < 0) state.SkipWithError("the call did not ring");
        EndCall(recording);
        state.ResumeTiming();
    }
}

void AnswerToTalking(benchmark::State& state, bool recording) {
    StartPhone(recording);
    const sipua_ext_user_info_t caller = Caller();
    const VOICE_PARAM media = host::testkit::MediaBlock();
    for (auto _ : state) {
        state.PauseTiming();
        host::Send("app_Dalmor", 0xA000D, 5, 0, &caller, (int)sizeof caller, "sip");
        state.ResumeTiming();
        talkLogic_AnswerCall(5);
        host::Post("app_Dalmor", 0xA0006, 5, 0, &media, (int)sizeof media, "sip");
        host::RunUntilIdle();
        host::Advance(50);
        state.PauseTiming();
        if (!talkLogic_IsInTalk()) state.SkipWithError("the call did not talk");
        EndCall(recording);
        state.ResumeTiming();
    }
}

void BM_IncomingToRinging(benchmark::State& state) { IncomingToRinging(state, false); }
void BM_IncomingToRingingRecorded(benchmark::State& state) { IncomingToRinging(state, true); }
void BM_AnswerToTalking(benchmark::State& state) { AnswerToTalking(state, false); }
void BM_AnswerToTalkingRecorded(benchmark::State& state) { AnswerToTalking(state, true); }
BENCHMARK(BM_IncomingToRinging);
BENCHMARK(BM_IncomingToRingingRecorded);
BENCHMARK(BM_AnswerToTalking);
BENCHMARK(BM_AnswerToTalkingRecorded);

// The platform's bare dispatch of one message to one handler on "app_Dalmor".
const UINT kProbeId = 0x2A0;
long g_probed = 0;
int Probe(msgObject& m) {
    g_probed += (long)m.lParam;
    return 0;
}
void BM_DispatchOne(benchmark::State& state) {
    StartPhone(false);
    static const bool registered = RirMsgHandler_RegisterMsgHandle(kProbeId, kProbeId, Probe);
    (void)registered;
    RIR_MsgQueueHelper::chThreadBase* dalmor = msgGetThreadByName("app_Dalmor");
    g_probed = 0;
    for (auto _ : state) {
        msgPostMsgToThread(dalmor, kProbeId, 1, 1);
        host::PumpOne();
    }
    if (g_probed != (long)state.iterations()) state.SkipWithError("the handler did not receive every post");
}
BENCHMARK(BM_DispatchOne);

bench::Beside ringing("BM_IncomingToRinging", "BM_DispatchOne");
bench::Beside ringing_recorded("BM_IncomingToRingingRecorded", "BM_DispatchOne");

}  // namespace
