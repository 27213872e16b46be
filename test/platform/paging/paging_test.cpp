// The host paging library: its calls as device events with their record, the
// settable answers, and the events fired on the caller's thread.
#include <cstring>

#include "host/paging_state.h"
#include "host_test.h"
#include "msghandler/rir_msg_handler.h"
#include "paging/paging.h"
#include "records.h"

using host::testkit::HostTest;

namespace {
class PagingLibraryTest : public HostTest {};

// What Remember last saw. A callback gets nothing but the page pointer, so the tests read its
// findings from these globals.
std::string g_thread;
PAGING_PARAM_T g_seen;
void Remember(const PAGING_PARAM_T* page) {
    g_thread = host::CurrentThreadName();
    // Copies the record itself and not the pointer, so the test can still compare its bytes after
    // FireEvent has returned.
    g_seen = *page;
}
}  // namespace

TEST_F(PagingLibraryTest, EveryCallIsADeviceEventWithACopyOfItsRecord) {
    host::testkit::Page p;
    p.direction = 0;
    p.codec = "PCMA";
    p.payload = 8;
    p.multicastIp = "224.0.1.20";
    p.multicastPort = 10020;
    p.senderIp = "";
    PAGING_PARAM_T r = host::testkit::PageRecord(p);
    strcpy(r.localIP, "10.0.0.2");
    r.localPort = 11782;

    // These two calls run before an answer is set and return 0, the default.
    EXPECT_EQ(0, paging_add_listen(&r));
    EXPECT_EQ(0, paging_start(&r));
    host::paging::SetStartResult(-5);
    host::paging::SetStopResult(-6);
    EXPECT_EQ(-5, paging_start(&r));
    EXPECT_EQ(-6, paging_stop(&r, STOPPAGE_1));
    // Gives -1 although the stop answer was just set to -6: a null record is refused before the
    // settable answer counts, and the call is still recorded.
    EXPECT_EQ(-1, paging_stop(nullptr, STOPPAGE_0));
    EXPECT_SEEN_IN_ORDER("device paging_add_listen dir=0 mcast=224.0.1.20:10020 ret=0",
                         "device paging_start dir=0 codec=PCMA payload=8 local=10.0.0.2:11782 "
                         "mcast=224.0.1.20:10020 sender=\"\" ret=0",
                         "device paging_start * ret=-5", "device paging_stop * kind=1 ret=-6",
                         "device paging_stop record=null kind=0 ret=-1");
    std::vector<host::Event> events = host::Events();
    // The first event is the paging_add_listen call. Both asserts guard the memcmp below, which
    // would read past the stored bytes if the copy were missing or shorter than the record.
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(sizeof r, events.front().extra.size());
    EXPECT_EQ(0, memcmp(&r, events.front().extra.data(), sizeof r));

    // A reset gives the default answers back and forgets the callbacks.
    ASSERT_EQ(0, paging_set_event_callback(PAGING_EVENT_START, Remember));
    // An event number of 3 is refused, while the valid registration above stays in place for the
    // reset to remove.
    EXPECT_EQ(-1, paging_set_event_callback(3, Remember));
    host::ResetPlatform();
    // This answered -5 before the reset, and the stop below answered -6. FireEvent then returns
    // false because Remember is no longer registered.
    EXPECT_EQ(0, paging_start(&r));
    EXPECT_EQ(0, paging_stop(&r, STOPPAGE_2));
    EXPECT_FALSE(host::paging::FireEvent(PAGING_EVENT_START, r));
}

TEST_F(PagingLibraryTest, AnEventRunsItsCallbackOnTheCallersThreadWithTheLibrarysCopy) {
    paging_set_event_callback(PAGING_EVENT_END, Remember);
    PAGING_PARAM_T r = host::testkit::PageRecord();
    // False means that no callback ran: START has none registered here, and 7 is no event number.
    EXPECT_FALSE(host::paging::FireEvent(PAGING_EVENT_START, r));
    EXPECT_FALSE(host::paging::FireEvent(7, r));
    EXPECT_TRUE(host::paging::FireEvent(PAGING_EVENT_END, r));
    EXPECT_EQ("app_Dalmor", g_thread);
    EXPECT_EQ(0, memcmp(&r, &g_seen, sizeof r));
    EXPECT_STREQ("G722", g_seen.codec);
    EXPECT_EQ(9, g_seen.payload);
    EXPECT_STREQ("224.0.1.10", g_seen.multicastIP);
    EXPECT_EQ(10000, g_seen.multicastPort);
    EXPECT_STREQ("10.0.0.9", g_seen.senderIP);
}
