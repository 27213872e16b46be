// In threaded mode a page event comes from a thread of the library's own,
// and its post reaches "app_Dalmor" before FireEvent returns.
#include <atomic>
#include <thread>

#include "host/paging_state.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "paging/paging.h"
#include "records.h"
#include "rir/rir_msg.h"

using host::testkit::HostTest;

namespace {
// Written on the library's thread and read by the test once FireEvent has returned. The counter is
// atomic because the handler on "app_Dalmor" raises it while the test runs on another thread.
std::thread::id g_callbackThread;
std::atomic<int> g_received{0};

void Post(const PAGING_PARAM_T* page) {
    g_callbackThread = std::this_thread::get_id();
    msgPostMsgToThreadEx(msgGetThreadByName("app_Dalmor"), PHONE_MSG_LISTEN_MULTICAST, 1, 0, (int)sizeof *page, page);
}
int OnListen(msgObject& msg) {
    // Counts a message just when its extra data is one whole record, so a post with a wrong size
    // shows up as a missing count.
    if (msg.GetExtraSize() == (int)sizeof(PAGING_PARAM_T)) ++g_received;
    return 1;
}
class PagingThreadedTest : public HostTest {};
}  // namespace

TEST_F(PagingThreadedTest, TheCallbackRunsOnAThreadOfItsOwn) {
    host::SetMode(host::Mode::Threaded);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_LISTEN_MULTICAST, PHONE_MSG_LISTEN_MULTICAST, OnListen);
    paging_set_event_callback(PAGING_EVENT_START, Post);
    ASSERT_TRUE(host::paging::FireEvent(PAGING_EVENT_START, host::testkit::PageRecord()));
    EXPECT_NE(std::this_thread::get_id(), g_callbackThread);
    // FireEvent waits for the post, not for its handler. Without this wait the count below could
    // still be 0.
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_EQ(1, g_received.load());
    EXPECT_SEEN("post * 0x30023 PHONE_MSG_LISTEN_MULTICAST w=1 l=0 size=180 *");
}
