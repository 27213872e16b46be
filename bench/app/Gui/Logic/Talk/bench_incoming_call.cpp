// An incoming call's road through call control: the SIP stack's call to the
// ringing screen, and the answer with the stack's confirmation to the talking
// screen; with recording off and on. Each iteration ends the call and lets
// the deferred deletion run outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "Account/AccountManager.h"
#include "TalklogicManager.h"
#include "SessionManager.h"
#include "bench_platform.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "records.h"
#include "talklogic_api.h"
#include "voice_api.h"

namespace {

void StartPhone(bool recording) {
    bench::FreshPlatform(recording);
    plat_fs::WriteFileAtomic("/config/user/voip/sipAccount0.cfg",
                             "[account]\nEnable=1\nUserName=alice\nRegisterName=alice\n[sipserver1]\nserver=pbx.test\n");
    CAccountManager::GetInstance()->InitializeObject();
    voice_Init();
    CTalklogicManager::GetInstance()->Init();
    host::RunUntilIdle();
    host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, 0, 2, nullptr, 0, "sip");
    host::RunUntilIdle();
}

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

}  // namespace
