// A post to "app_Dalmor" dispatched to one handler, with recording off and
// on, beside a bare queue of the same messages.
#include <benchmark/benchmark.h>

#include <deque>

#include "bench_platform.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"

namespace {

const UINT kId = 0x2A0;
long g_handled = 0;

int Handler(msgObject& m) {
    g_handled += (long)m.lParam;
    return 0;
}

// One post and its dispatch per iteration; false when the handler missed messages.
bool PostAndDispatch(benchmark::State& state, bool recording) {
    bench::FreshPlatform(recording);
    RirMsgHandler_RegisterMsgHandle(kId, kId, Handler);
    RIR_MsgQueueHelper::chThreadBase* dalmor = msgGetThreadByName("app_Dalmor");
    g_handled = 0;
    long n = 0;
    for (auto _ : state) {
        msgPostMsgToThread(dalmor, kId, 1, 1);
        host::PumpOne();
        // The recorder keeps every event; clearing now and then is part of its cost.
        if (recording && (++n & 4095) == 0) host::ClearEvents();
    }
    return g_handled == (long)state.iterations();
}

void BM_PostToDalmor(benchmark::State& state) {
    if (!PostAndDispatch(state, false)) state.SkipWithError("the handler did not receive every post");
}
BENCHMARK(BM_PostToDalmor);

void BM_PostToDalmorRecorded(benchmark::State& state) {
    if (!PostAndDispatch(state, true)) state.SkipWithError("the handler did not receive every post");
}
BENCHMARK(BM_PostToDalmorRecorded);

// The same message objects through a plain FIFO to the same handler.
void BM_BareQueue(benchmark::State& state) {
    std::deque<msgObject> queue;
    RirMsgHandleFunc handler = Handler;
    benchmark::DoNotOptimize(handler);  // called through the pointer, as a dispatcher would
    g_handled = 0;
    for (auto _ : state) {
        queue.emplace_back(kId, 1, 1);
        msgObject m = std::move(queue.front());
        queue.pop_front();
        handler(m);
    }
    if (g_handled != (long)state.iterations()) state.SkipWithError("the handler did not receive every message");
}
BENCHMARK(BM_BareQueue);

bench::Beside post("BM_PostToDalmor", "BM_BareQueue");
bench::Beside post_recorded("BM_PostToDalmorRecorded", "BM_BareQueue");

}  // namespace
