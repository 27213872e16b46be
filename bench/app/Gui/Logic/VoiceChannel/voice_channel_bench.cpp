// The voice channel's part of an incoming call: a ring started and stopped,
// and one channel-key switch, each with its posts to the voice module.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_platform.h"
#include "host/host.h"
#include "voice_api.h"

namespace {

void Started() {
    bench::FreshPlatform();
    static bool initialised = false;
    if (!initialised) voice_Init();
    initialised = true;
    host::RunUntilIdle();
}

void BM_VoiceRingStartStop(benchmark::State& state) {
    Started();
    const std::string ring = "/phone/resource/sysdata/sound/Ring1.wav";
    for (auto _ : state) {
        voice_PlayRing(ring);
        voice_StopRing();
        host::RunUntilIdle();  // the module's queue, so it does not grow
    }
}
BENCHMARK(BM_VoiceRingStartStop);

void BM_VoiceChannelKeySwitch(benchmark::State& state) {
    Started();
    // Two switches per round: handset lifted, then the loudspeaker key.
    for (auto _ : state) {
        voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
        voice_OnChannelKeyPress(VOICE_KEY_HANDFREE);
        host::RunUntilIdle();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_VoiceChannelKeySwitch);

}  // namespace
