// The key-scan thread presses the EHS headset's button while "app_Dalmor"
// removes and inserts the headset.
#include <atomic>
#include <string>

#include "voice_test_support.h"

using host::testkit::EventMatch;
using host::testkit::Find;
using voicetest::VoiceTest;

namespace {

class VoiceEhsThreadedTest : public VoiceTest {};

struct KeyScan {
    int presses = 0;
    std::atomic<bool> done{false};  // the latch: chCreateThread has no join
};

void* ScanKeys(void* arg) {
    KeyScan* k = static_cast<KeyScan*>(arg);
    for (int i = 0; i < k->presses; ++i) {
        (void)voice_GetEHSIndex();  // the DSS keys ask it from this thread
        voice_EHSOnKeyPressed();
    }
    k->done = true;
    return nullptr;
}

}  // namespace

TEST_F(VoiceEhsThreadedTest, KeyPressesRaceRemovalAndInsertion) {
    host::SetMode(host::Mode::Threaded);
    voice_Init();
    ASSERT_TRUE(host::WaitIdle());
    voice_EHSInsert(1);
    uint64_t mark = host::Mark();

    KeyScan scan;
    scan.presses = 300;
    ASSERT_NE(0u, chCreateThread(ScanKeys, &scan, 0));
    int cycles = 0;
    do {
        voice_EHSRemove(1);
        voice_EHSInsert(cycles % 2 ? 1 : 2);
        ++cycles;
    } while (!scan.done);
    ASSERT_TRUE(host::WaitIdle(10000));

    // At most one key per press, and only the two EHS keys.
    auto keys = Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_RAVO_KEY), mark);
    EXPECT_LE(keys.size(), (size_t)scan.presses);
    for (const host::Event& e : keys)
        EXPECT_TRUE(e.w == (WPARAM)VOICE_KEY_EHS_OPEN || e.w == (WPARAM)VOICE_KEY_EHS_CLOSE) << e.Render();
    int port = voice_GetEHSIndex();
    EXPECT_TRUE(port == 1 || port == 2);
}
