/*
 * Tests the test helpers themselves: the matchers that search recorded events, the builders that
 * fill binary records, and the canned SIP client. The tests first cause events through the
 * messaging and GUI calls, then search the record for them. The record tests read single fields at
 * fixed byte offsets, so a shifted layout fails here. The last test moves the virtual clock by
 * hand, so its times are exact.
 */
#include <cstring>

#include "gui/dsskey_ui.h"
#include "host_test.h"
#include "msghandler/rir_msg_handler.h"
#include "records.h"
#include "sip_client.h"
#include "rir/rir_msg.h"

using host::testkit::EventMatch;
using host::testkit::HostTest;

namespace {

class TestkitTest : public HostTest {};

TEST_F(TestkitTest, TypedMatchesCompareFieldsAndExactBytes) {
    // sizeof counts the closing NUL, so the message carries 14 bytes for 13 characters. ExtraText
    // expects that NUL, while Extra compares just the bytes it is given.
    const char target[] = "100@[fe80::1]";
    msgPostMsgToThreadEx(msgGetThreadByName("app_sipClient2"), 0x40003, 5, 1, sizeof target, target);
    dsskeyUI_TurnOnLight(3, (DSS_KEY_COLOR_TYPE)1, (DSS_KEY_FLUSH_TYPE)3, 0, -1);

    EXPECT_EVENT(EventMatch::PostedTo("app_sipClient2", 0x40003).From("app_Dalmor").W(5).L(1).ExtraText(target));
    EXPECT_NO_EVENT(EventMatch::PostedTo("app_sipClient2", 0x40003).Extra(std::string(target)));  // no NUL: differs
    EXPECT_NO_EVENT(EventMatch::PostedTo("app_sipClient1", 0x40003));
    // Args compares the whole argument list in order and as text; Arg picks one argument by its
    // name, here the last one.
    EXPECT_EVENT(EventMatch::GuiCalled("dsskeyUI_TurnOnLight").Args({"3", "1", "3", "0", "-1"}));
    EXPECT_EVENT(EventMatch::GuiCalled("dsskeyUI_TurnOnLight").Arg("module", -1));
    // Each event happened once, so the same pair in the reverse order can't be found.
    EXPECT_TRUE(host::testkit::FoundInOrder({EventMatch::PostedTo("app_sipClient2", 0x40003),
                                             EventMatch::GuiCalled("dsskeyUI_TurnOnLight")}));
    EXPECT_FALSE(host::testkit::FoundInOrder({EventMatch::GuiCalled("dsskeyUI_TurnOnLight"),
                                              EventMatch::PostedTo("app_sipClient2", 0x40003)}));
}

TEST_F(TestkitTest, CallerRecordPutsThePictureAfterARingUrl) {
    host::testkit::SipParty p;
    p.display = "Bob";
    p.user = "1001";
    p.server = "pbx.test";
    p.ringUrl = "http://r/ring.wav";
    p.pictureUrl = "http://r/bob.jpg";
    sipua_ext_user_info_t r = host::testkit::ExtUserInfo(p);
    const char* bytes = (const char*)&r;
    EXPECT_STREQ("1001", bytes + 100);
    EXPECT_STREQ("Alert-Info", bytes + 440);
    EXPECT_EQ(1, bytes[502]);
    EXPECT_STREQ("http://r/ring.wav", bytes + 640);
    EXPECT_STREQ("http://r/bob.jpg", bytes + 640 + strlen("http://r/ring.wav") + 1);

    p.ringUrl.clear();
    r = host::testkit::ExtUserInfo(p);
    // Without a ring URL the header name is empty and the picture moves up to offset 640, so a
    // reader can't assume a fixed place for it.
    EXPECT_STREQ("", bytes + 440);
    EXPECT_STREQ("http://r/bob.jpg", bytes + 640);
}

TEST_F(TestkitTest, MediaBlockFieldsAtTheirOffsets) {
    VOICE_PARAM v = host::testkit::MediaBlock();
    const char* bytes = (const char*)&v;
    int port;
    // memcpy reads the integer from the byte view without relying on alignment or breaking the
    // aliasing rules.
    memcpy(&port, bytes + 48, 4);
    EXPECT_EQ(11780, port);
    EXPECT_STREQ("PCMU", bytes + 184);
    int farMute;
    memcpy(&farMute, bytes + 716, 4);
    EXPECT_EQ(0, farMute);
}

}  // namespace

namespace {

int OnCallEvent(msgObject& m) {
    // Both call events are sent, not posted, so they are answered with 1 here.
    if (m.message == 0xA0005 || m.message == 0xA0006) m.ReplyMessage(1);
    return 1;
}

TEST_F(TestkitTest, CannedSipClientAnswersInvitesOnTheVirtualClock) {
    RirMsgHandler_RegisterMsgHandle(0xA0005, 0xA0006, OnCallEvent);
    // The second delay counts from the first event and not from the invite: 0xA0005 comes at 200
    // and 0xA0006 at 200 + 1000 = 1200.
    host::testkit::AnswerInvites("app_sipClient0", {200, 1000});
    const char target[] = "1001@pbx.test";
    msgPostMsgToThreadEx(msgGetThreadByName("app_sipClient0"), 0x40003, 7, 1, sizeof target, target);
    msgPostMsgToThreadEx(msgGetThreadByName("app_sipClient0"), 0x40003, 8, 1, sizeof target, target);
    // Ends call 8 before the clock moves, so its pending answers must be dropped while those of
    // call 7 still arrive.
    msgPostMsgToThread(msgGetThreadByName("app_sipClient0"), 0x40004, 8, 0);  // call 8 ends at once
    // Stops one step short of the first delay, so an answer that comes too early is caught; the
    // next step of 1 must bring it.
    host::Advance(199);
    EXPECT_NO_EVENT(EventMatch::SentTo("app_Dalmor", 0xA0005));
    host::Advance(1);
    auto ringback = host::testkit::Find(EventMatch::SentTo("app_Dalmor", 0xA0005).From("sip").W(7).L(0));
    ASSERT_EQ(1u, ringback.size());
    EXPECT_EQ(200, ringback[0].t);
    host::Advance(1000);
    auto established = host::testkit::Find(EventMatch::SentTo("app_Dalmor", 0xA0006).W(7));
    ASSERT_EQ(1u, established.size());
    EXPECT_EQ(1200, established[0].t);
    EXPECT_EQ(sizeof(VOICE_PARAM), established[0].extra.size());
    EXPECT_NO_EVENT(EventMatch::SentTo("app_Dalmor", 0xA0005).W(8));
    // Runs far past both delays. A single 0xA0006 in the end shows that call 7 was not answered
    // twice and call 8 not at all.
    host::Advance(5000);
    EXPECT_EQ(1u, host::testkit::Find(EventMatch::SentTo("app_Dalmor", 0xA0006)).size());
}

}  // namespace
