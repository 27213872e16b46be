/*
 * Checks how messages travel between the application thread, simulated peers and local threads,
 * and how they are recorded. A send runs the handlers at once and brings back an answer, while a
 * post waits in a queue until RunUntilIdle or Advance lets it run. Handlers and peer reactions
 * note what they receive, and the tests compare those notes with the recorded lines. The tests
 * also cover changes to the handler table during a dispatch, removed peers, proxy messages, idle
 * wake-ups and endless reposting.
 */
#include <cstring>
#include <functional>

#include "host_test.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"

using host::testkit::HostTest;

namespace {

// Calls in the order they happened, as a letter and the message number in decimal: 0x150 handled
// by HandlerA gives "A336". It is a global because the handlers are plain functions, so SetUp must
// empty it for each test.
std::vector<std::string> g_calls;

int HandlerA(msgObject& m) {
    g_calls.push_back("A" + std::to_string(m.message));
    m.ReplyMessage(7);
    return 0;  // a return value is never the reply
}
// Returns 1 and replies 9, whereas HandlerA returns 0 and replies 7, so a mix-up of return value
// and reply would show.
int HandlerB(msgObject& m) {
    g_calls.push_back("B" + std::to_string(m.message));
    m.ReplyMessage(9);
    return 1;
}
// Runs without calling ReplyMessage, so a sender gets no answer although the function returns 1.
int HandlerSilent(msgObject& m) {
    g_calls.push_back("S" + std::to_string(m.message));
    return 1;
}

class MessagesTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(MessagesTest, EveryHandlerRunsAndTheFirstReplyReachesTheSender) {
    RirMsgHandler_RegisterMsgHandle(0x100, 0x1FF, HandlerA);
    // 0x150 lies within the range of HandlerA as well, so both run, in the order of registration.
    // A's 7 reaches the sender, and B's 9 comes too late and is only recorded.
    RirMsgHandler_RegisterMsgHandle(0x150, 0x150, HandlerB);
    RirMsgHandler_RegisterMsgHandle(0x150, 0x150, HandlerB);  // twice: no further effect

    host::SendResult r = host::Send("app_Dalmor", 0x150, 1, 2);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(7, r.value);
    EXPECT_EQ((std::vector<std::string>{"A336", "B336"}), g_calls);
    EXPECT_SEEN_IN_ORDER("send outside->app_Dalmor 0x150 w=1 l=2", "reply 0x150 -> 7", "reply 0x150 -> 9 later");

    g_calls.clear();
    host::Post("app_Dalmor", 0x120, 0, 0);
    EXPECT_TRUE(g_calls.empty()) << "a post never runs a handler inline";
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"A288"}), g_calls);
    EXPECT_SEEN("reply 0x120 -> 7 (posted, dropped)");
}

TEST_F(MessagesTest, ASendNobodyAnswersReportsNoAnswer) {
    RirMsgHandler_RegisterMsgHandle(0x300, 0x300, HandlerSilent);
    host::SendResult r = host::Send("app_Dalmor", 0x300, 0, 0);
    EXPECT_FALSE(r.answered);
    EXPECT_SEEN("reply 0x300 -> no answer");
    // Sent by handle, a message without an answer gives 0. That value alone cannot be told from a
    // reply of 0; SendResult has the separate answered flag.
    EXPECT_EQ(0, msgSendMsgToThread(msgGetThreadByName("app_Dalmor"), 0x300, 0, 0));
}

// Changes the handler table for 0x400 while a dispatch of 0x400 is running: takes HandlerB out and
// puts HandlerSilent in.
int Unregisterer(msgObject&) {
    g_calls.push_back("U");
    RirMsgHandler_UnregisterMsgHandle(0x400, 0x400, HandlerB);
    RirMsgHandler_RegisterMsgHandle(0x400, 0x400, HandlerSilent);
    return 0;
}

TEST_F(MessagesTest, DispatchRunsOverASnapshotOfTheRegistrations) {
    RirMsgHandler_RegisterMsgHandle(0x400, 0x400, Unregisterer);
    RirMsgHandler_RegisterMsgHandle(0x400, 0x400, HandlerB);
    host::Post("app_Dalmor", 0x400, 0, 0);
    host::RunUntilIdle();
    // B was unregistered during the dispatch: skipped; S registered during it: not yet.
    EXPECT_EQ((std::vector<std::string>{"U"}), g_calls);
    // On the second round HandlerSilent is in the table from the start, so it runs after
    // Unregisterer; 0x400 is 1024. Registering it once more has no further effect.
    g_calls.clear();
    host::Post("app_Dalmor", 0x400, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"U", "S1024"}), g_calls);
}

TEST_F(MessagesTest, ExtraDataIsACopyOwnedByTheMessage) {
    char buf[16];
    strcpy(buf, "hello");
    RIR_MsgQueueHelper::chThreadBase* va = msgGetThreadByName("vaServer");
    ASSERT_NE(nullptr, va);
    std::vector<std::string> seen;
    host::SetPeerReaction("vaServer", [&](msgObject& m) {
        seen.push_back(std::string((const char*)m.GetExtraData(), (size_t)m.GetExtraSize()));
    });
    // The size 6 takes in the NUL after "hello", which is why the recorded text ends in \0 and the
    // comparison below builds its string with an explicit length.
    ASSERT_TRUE(msgPostMsgToThreadEx(va, 0x70008, 1, 1, 6, buf));
    strcpy(buf, "XXXXX");  // the sender reuses its buffer at once
    host::RunUntilIdle();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(std::string("hello\0", 6), seen[0]);
    EXPECT_SEEN("post app_Dalmor->vaServer 0x70008 VPM_MSG_RING w=1 l=1 text=\"hello\\0\"");
}

TEST_F(MessagesTest, NegativeWParamReadsBackAsTheSameNumber) {
    RIR_MsgQueueHelper::chThreadBase* t = msgGetThreadByName("app_sipClient0");
    WPARAM got = 0;
    host::SetPeerReaction("app_sipClient0", [&](msgObject& m) { got = m.wParam; });
    msgPostMsgToThread(t, 0x4000A, RIR_WPARAM_OF(-1), -2);
    host::RunUntilIdle();
    // The value goes through intptr_t before it is cut to int, which turns the unsigned parameter
    // back into -1. The recorded line must show -1 too, not a huge number.
    EXPECT_EQ(-1, (int)(intptr_t)got);
    EXPECT_SEEN("post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=-1 l=-2");
}

TEST_F(MessagesTest, RemoteHandlesAndAbsentThreads) {
    RIR_MsgQueueHelper::chThreadRemote remote;
    EXPECT_TRUE(remote.CreateRemoteThread("app_sipClient3"));
    EXPECT_TRUE(remote.PostThreadMsgEx(0x40004, 5, 0, 0, nullptr));
    remote.DestroyRemoteThread();
    // The handle no longer leads to a thread, so the post fails and leaves no line; the count of 1
    // at the end is the post made before.
    EXPECT_FALSE(remote.PostThreadMsg(0x40004, 5, 0));

    host::RemovePeer("app_sipClient3");
    EXPECT_FALSE(remote.CreateRemoteThread("app_sipClient3"));
    EXPECT_EQ(nullptr, msgGetThreadByName("app_sipClient3"));
    EXPECT_EQ(1, host::testkit::CountSeen("post * 0x40004 *"));
}

TEST_F(MessagesTest, PostsAndSendsToARemovedPeerAreRecordedAsDropped) {
    // Must be fetched before the peer is removed, since a lookup by name gives null afterwards.
    RIR_MsgQueueHelper::chThreadBase* va = msgGetThreadByName("vaServer");  // a handle kept from before
    RIR_MsgQueueHelper::chThreadRemote remote;
    ASSERT_TRUE(remote.CreateRemoteThread("vaServer"));
    int reacted = 0;
    // Set while the peer still exists. The count must stay 0, so a dropped message never reaches
    // the reaction, not even when the queue is run later.
    host::SetPeerReaction("vaServer", [&](msgObject&) { ++reacted; });
    host::RemovePeer("vaServer");
    struct Case {
        const char* what;
        std::function<bool()> call;
        const char* line;
    };
    const Case cases[] = {
        {"post by handle", [&] { return msgPostMsgToThread(va, 0x70008, 1, 0); },
         "post app_Dalmor->vaServer 0x70008 * w=1 l=0 (dropped)"},
        {"post by name", [&] { return remote.PostThreadMsg(0x70008, 2, 0); },
         "post app_Dalmor->vaServer 0x70008 * w=2 l=0 (dropped)"},
        {"post from outside", [&] { return host::Post("vaServer", 0x70008, 3, 0); },
         "post outside->vaServer 0x70008 * w=3 l=0 (dropped)"},
        {"send by handle", [&] { return msgSendMsgToThread(va, 0x70008, 4, 0) != 0; },
         "send app_Dalmor->vaServer 0x70008 * w=4 l=0 (dropped)"},
        {"send from outside", [&] { return host::Send("vaServer", 0x70008, 5, 0).answered; },
         "send outside->vaServer 0x70008 * w=5 l=0 (dropped)"},
    };
    for (const Case& c : cases) {
        // Limits the checks to lines recorded from here on, so each case sees its own line and not
        // those of the cases before.
        uint64_t mark = host::Mark();
        EXPECT_FALSE(c.call()) << c.what;
        // One line: the message itself, nothing queued, nobody to answer.
        EXPECT_EQ(1u, host::testkit::Lines(mark).size()) << c.what << "\n" << host::testkit::Transcript(mark);
        EXPECT_EQ(1, host::testkit::CountSeen(c.line, mark)) << c.what << "\n" << host::testkit::Transcript(mark);
    }
    host::RunUntilIdle();
    EXPECT_EQ(0, reacted);
    // A name that never existed is no removed peer: nothing to record.
    uint64_t mark = host::Mark();
    EXPECT_FALSE(host::Post("app_nobody", 0x70008, 0, 0));
    EXPECT_TRUE(host::testkit::Lines(mark).empty());
}

TEST_F(MessagesTest, BroadcastReachesEveryThreadAsOneEvent) {
    RirMsgHandler_RegisterMsgHandle(0x10007, 0x10007, HandlerSilent);
    int peerSeen = 0;
    host::SetPeerReaction("autoServer", [&](msgObject&) { ++peerSeen; });
    msgBroadpostThreadMsg(0x10007, 3, 0);
    host::RunUntilIdle();
    // 65543 is 0x10007. The handler and the peer both receive the broadcast, yet it is recorded as
    // a single line.
    EXPECT_EQ((std::vector<std::string>{"S65543"}), g_calls);
    EXPECT_EQ(1, peerSeen);
    EXPECT_EQ(1, host::testkit::CountSeen("broadcast app_Dalmor 0x10007 BROAD_MSG_CONFIG_CHANGE w=3 l=0"));
}

TEST_F(MessagesTest, NotificationsAreQueuedToTheGuiAndTheHandlers) {
    RirMsgHandler_RegisterMsgHandle(0x849, 0x849, HandlerSilent);
    int payload = 42;
    RirMsgHandler_NotifyAppEx(true, 0x849, 0, 4, sizeof payload, &payload);
    EXPECT_TRUE(g_calls.empty());
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"S2121"}), g_calls);
    // The four payload bytes are shown in memory order: 42 is 0x2a, and on a little-endian host
    // the low byte comes first, giving 2a000000.
    EXPECT_SEEN("notify 0x849 ACCOUNT_STATUS_CHANGED flag=1 w=0 l=4 size=4 hex=2a000000");
}

// A local thread with its own queue; proxies reach the processor on that thread.
class Worker : public RIR_MsgQueueHelper::chThreadLocal {
public:
    Worker() : chThreadLocal("RandThread_1") {}
    // Notes the thread it runs on as well as the message, so that the tests can tell a call on the
    // worker's own thread from one run on the caller's.
    int TryThreadMessage(msgObject& m) override {
        log.push_back(host::CurrentThreadName() + ":" + std::to_string(m.message));
        if (m.message == TM_IDLE) {
            // The answer to an idle message is the time until the next one, here 50 on the virtual
            // clock.
            m.lResult = 50;
            return 1;
        }
        return 1;
    }
    void AfterThreadLaunched() override { log.push_back("launched on " + host::CurrentThreadName()); }
    std::vector<std::string> log;
};

class Callback : public RIR_MsgQueueHelper::chMsgProcesser {
public:
    // Notes lParam instead of the message number, so the test can recognise the 77 it sent.
    int TryThreadMessage(msgObject& m) override {
        seen.push_back(host::CurrentThreadName() + ":" + std::to_string(m.lParam));
        return 1;
    }
    std::vector<std::string> seen;
};

TEST_F(MessagesTest, LocalThreadsProxiesAndTaskIds) {
    Worker w;
    auto* local = rirGetProcessLocal();
    ASSERT_TRUE(local->LaunchLocalThread(&w));
    // The same worker cannot be launched twice while it is running.
    EXPECT_FALSE(local->LaunchLocalThread(&w));
    host::RunUntilIdle();
    ASSERT_GE(w.log.size(), 2u);
    EXPECT_EQ("launched on RandThread_1", w.log[0]);
    EXPECT_EQ("RandThread_1:32769", w.log[1]);  // TM_INIT

    // The GUI thread is an RIR thread: a call-back built there finds it.
    RIR_MsgQueueHelper::chThreadLocal* gui = local->GetLocalThreadByTaskID(rirGetCurrentTaskId());
    ASSERT_NE(nullptr, gui);
    EXPECT_STREQ("app_Dalmor", gui->GetThreadName());

    Callback cb;
    // Posted through the worker but addressed to the GUI thread: the processor given as the last
    // argument runs there, as the noted "app_Dalmor:77" shows.
    EXPECT_TRUE(w.SendProxyMessage(gui, TM_TASK_ACTION, 0, 77, &cb));
    EXPECT_TRUE(cb.seen.empty()) << "a proxy message is queued, never run inline";
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"app_Dalmor:77"}), cb.seen);

    EXPECT_TRUE(local->ShutdownLocalThread(&w));
    // There is no RunUntilIdle in between, so the quit message has been handled by the time the
    // shutdown returns.
    EXPECT_EQ("RandThread_1:32770", w.log.back());  // TM_QUIT
    EXPECT_EQ(nullptr, msgGetThreadByName("RandThread_1"));
}

TEST_F(MessagesTest, IdleAnswersBecomeWakeUpsOnTheVirtualClock) {
    Worker w;
    rirGetProcessLocal()->LaunchLocalThread(&w);
    host::RunUntilIdle();
    // Skips the entries of launch and init, so that the count covers just the time advanced below.
    size_t before = w.log.size();
    host::Advance(120);  // answers 50: idle at 50 and 100
    int idles = 0;
    for (size_t i = before; i < w.log.size(); ++i)
        if (w.log[i] == "RandThread_1:33057") ++idles;
    // 33057 is the number of the idle message. The third idle would fall at 150, past the 120
    // advanced.
    EXPECT_EQ(2, idles);
    rirGetProcessLocal()->ShutdownLocalThread(&w);
}

// Posts the same message again each time it runs, so the queue never becomes empty.
int Storm(msgObject& m) {
    host::Post("app_Dalmor", m.message, 0, 0);
    return 1;
}

TEST_F(MessagesTest, AMessageStormFailsInsteadOfHanging) {
    std::string failure;
    // Catches the platform's failure report in a string, since here the report is the expected
    // result and must not fail the test.
    host::SetFailureHandler([&](const std::string& what) { failure = what; });
    RirMsgHandler_RegisterMsgHandle(0x500, 0x500, Storm);
    host::Post("app_Dalmor", 0x500, 0, 0);
    // The limit of 1000 ends the run; without one, RunUntilIdle could not return while Storm keeps
    // posting.
    host::RunUntilIdle(1000);
    EXPECT_NE(std::string::npos, failure.find("message storm")) << failure;
}

}  // namespace
