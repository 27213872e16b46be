// The key-scan thread, the drawing thread and "app_Dalmor" at once: events
// fed while "app_Dalmor" takes modules in and the drawing thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DssKey/RavoHelper.h"
#include "DssKey/RavoRecords.h"
#include "VoiceChannel/voice_api.h"
#include "device/ravo_dev.h"
#include "dsskey_test_support.h"
#include "host/device_state.h"
#include "msgdefs/msgdefs.h"

using dsskeytest::DsskeyTest;
using host::testkit::EventMatch;
using host::testkit::Find;

namespace {
class RavoThreadedTest : public DsskeyTest {};
}  // namespace

TEST_F(RavoThreadedTest, EventsRaceInsertionsAndDrawing) {
    host::SetMode(host::Mode::Threaded);
    host::device::AttachRavo({5, 5, 5, 5});
    voice_Init();
    dsskey_Init();
    ASSERT_TRUE(host::WaitIdle());
    host::Post("app_Dalmor", PHONE_MSG_EHS_INSERT, 4, 0);
    ASSERT_TRUE(host::WaitIdle());
    ASSERT_EQ(4, voice_GetEHSIndex());
    // The mark is taken once the four modules and the inserted EHS have settled, so the counts at
    // the end cover the rounds alone and none of the start-up traffic.
    uint64_t mark = host::Mark();

    const int rounds = 40;
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (int i = 0; i < rounds; ++i) {
            // The index runs 1, 2, 3, 1 and so on, so the ready events hit the modules behind the
            // first while module 0 delivers the key and index 4 the EHS key. Forty rounds feed 160
            // events.
            host::device::FeedRavoEvent(1 + i % 3, ravo_dev::EV_READY);
            host::device::FeedRavoEvent(0, ravo_dev::EV_KEY_DOWN, 1, 0);
            host::device::FeedRavoEvent(0, ravo_dev::EV_KEY_UP, 1, 0);
            host::device::FeedRavoEvent(4, ravo_dev::EV_EHS_KEY);
        }
        done = true;
    });
    unsigned char lcd[4 + 8] = {0, 0, 0x04, 0x01, 'l', 'a', 'b', 'e', 'l'};
    int draws = 0;
    while (!done) {
        // Nine bytes of the buffer are posted: four leading bytes and the five letters. The first
        // byte cycles through 0 to 3, so successive draws differ.
        lcd[0] = (unsigned char)(draws % 4);
        host::Post("ravo_draw_thead", RAVO_MSG_DRAW, ravo::OP_LCD, 9, lcd, 9, "gui");
        ++draws;
        // Waiting after each post keeps the draw queue from piling up while the feeder runs. The
        // result is not checked, because events may still be arriving.
        host::WaitIdle();
    }
    // The feeder is joined before the last wait, so nothing is fed after it and the counts are
    // final.
    feeder.join();
    ASSERT_TRUE(host::WaitIdle(10000));

    EXPECT_EQ(4, GetRavoHelperInstance()->GetRavoModuleNum());
    EXPECT_EQ(DMT_RAVO40_MODULE, CRavoHelper::GetCurrentRavoType());
    // Key 2 of module 0 down and up each round; the EHS key is handled on
    // "app_Dalmor": one headset key per press.
    EXPECT_EQ((size_t)rounds, Find(EventMatch::PostedTo("app_Dalmor", DSSKEY_MSG_EHS_KEY), mark).size());
    size_t moduleKeys = 0, ehsKeys = 0;
    for (const host::Event& e : Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_RAVO_KEY), mark)) {
        if (e.w == (WPARAM)0x28000002) ++moduleKeys;
        if (e.w == (WPARAM)VOICE_KEY_EHS_OPEN || e.w == (WPARAM)VOICE_KEY_EHS_CLOSE) ++ehsKeys;
    }
    // The down and the up each post the same key value, so 40 rounds give 80.
    EXPECT_EQ((size_t)rounds * 2, moduleKeys);
    EXPECT_EQ((size_t)rounds, ehsKeys);
    EXPECT_GT(Find(EventMatch::DeviceCalled("ravo_ioctl").Arg("nr", ravo_dev::CMD_LCD), mark).size(), 0u);
}
