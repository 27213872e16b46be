// Remote commands: the gate and the allowed servers, the queue, the command
// texts and the request reader.
#include <cstring>
#include <string>
#include <vector>

#include "ActionUR/action_url_api.h"
#include "ActionUriRequest.h"
#include "CommonUnits/common_units_api.h"
#include "action_url_test_support.h"
#include "config/config_parser.h"
#include "host/gui_state.h"
#include "http_server.h"
#include "msgdefs/msgdefs.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;

namespace {

// Event patterns, with "*" standing for varying text. The key pattern names neither code nor
// direction, so a count of zero means that no key event was seen at all.
const char kPopup[] = "gui IdleScreenUI_PopupRemoteControlMessage";
const char kAnyKey[] = "gui inputHook_SendKey *";
const char kRefused[] = "log 12 4 \"Action URI: request from * refused, not an allowed server*\"";

// Gives the full event text of one key press, with the code in upper-case hex and no leading
// zeros: 0x31 becomes "key=0x31 down=1".
std::string Key(unsigned code) {
    char buf[64];
    snprintf(buf, sizeof buf, "gui inputHook_SendKey key=0x%X down=1", code);
    return buf;
}

class ActionUriTest : public talktest::TalkTest {
protected:
    // The gate is reset before ActionUr_Init, and the queues are drained last so that start-up
    // events don't run into a test's own count.
    void SetUp() override {
        TalkTest::SetUp();
        autest::ClearEvents();
        // The gate lives as long as the process: nothing held from a test before.
        accessCtr_SetPermissions(false);
        accessCtr_ClearDelayNotifyFlag();
        ASSERT_TRUE(ActionUr_Init());
        host::RunUntilIdle();
    }
    // Turns the question off, for tests that are about the commands and not about permission.
    static void Free() { configParser_SetConfigInt("AURIShowMsgBoxEnable", 0); }
    // Posts the text with its NUL counted in the size, then runs until idle. On return the request
    // has been handled and only timed work is left for host::Advance.
    static void Request(const std::string& text, UINT id = PHONE_MSG_ACTION_URI) {
        host::Post("app_Dalmor", id, 0, 0, text.c_str(), (int)text.size() + 1, "webd");
        host::RunUntilIdle();
    }
};

TEST_F(ActionUriTest, AFreshPhoneAsksBeforeItObeys) {
    uint64_t mark = host::Mark();
    Request("key=Reboot");
    EXPECT_EQ(1, CountSeen(kPopup, mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("device sysreboot *", mark));
    Request("key=1");  // before the answer: dropped
    EXPECT_EQ(0, CountSeen(kAnyKey, mark));
    // The answer releases the held request: the reboot asked for earlier runs now, without being
    // sent again.
    accessCtr_SetPermissions(true);
    host::RunUntilIdle();
    EXPECT_TRUE(host::testkit::SeenInOrder({"broadcast * BROAD_MSG_PRE_REBOOT *", "device sysreboot mode=1"}, mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device sysreboot *", mark));
    // The key sent while the question was open is lost for good; granting permission doesn't bring
    // it back.
    EXPECT_EQ(0, CountSeen(kAnyKey, mark));
    // Granting also clears the ask setting, so it outlasts this one request.
    EXPECT_EQ(0, configParser_GetConfigInt("AURIShowMsgBoxEnable"));
}

TEST_F(ActionUriTest, AccessByGateAllowedServersAndTopWindow) {
    struct Row {
        int ask;
        const char* limit;
        const char* rip;  // "" none
        bool xml;
        bool ran;
        bool popup;
        bool refused;
    } rows[] = {
        {0, "", "", false, true, false, false},
        {0, "any", "10.0.0.9", false, true, false, false},
        {1, "", "10.0.0.9", false, false, true, false},
        {0, "10.0.0.5, 10.0.0.6", "10.0.0.6", false, true, false, false},
        {0, "10.0.0.5, 10.0.0.6", "10.0.0.7", false, false, false, true},
        {1, "10.0.0.5, 10.0.0.6", "10.0.0.7", false, false, false, true},
        {0, "10.0.0.5, 10.0.0.6", "", false, false, false, true},
        {0, "10.0.0.5", "10.0.0.50", false, false, false, true},
        {0, "", "", true, false, false, false},
    };
    bool first = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.limit) + " / " + r.rip + (r.xml ? " / xml" : ""));
        Fresh(first);
        // SetUp has prepared the first row. Later rows must close the gate again, because the
        // popup row leaves its question unanswered.
        if (!first) {
            accessCtr_SetPermissions(false);
            accessCtr_ClearDelayNotifyFlag();
            ActionUr_Init();
        }
        first = false;
        configParser_SetConfigInt("AURIShowMsgBoxEnable", r.ask);
        configParser_SetConfigString("AURILimitIP", r.limit);
        if (r.xml) host::gui::state().top = host::gui::Window::XmlBrowser;
        uint64_t mark = host::Mark();
        Request(std::string("key=1") + (*r.rip ? std::string("&RIP=") + r.rip : ""));
        EXPECT_EQ(r.ran ? 1 : 0, CountSeen(Key(0x31), mark)) << Transcript(mark);
        EXPECT_EQ(r.popup ? 1 : 0, CountSeen(kPopup, mark));
        EXPECT_EQ(r.refused ? 1 : 0, CountSeen(kRefused, mark));
    }
}

TEST_F(ActionUriTest, QueuedCommandsRunOnePerTick) {
    Free();
    uint64_t mark = host::Mark();
    Request("key=1;2;3");
    EXPECT_EQ(1, CountSeen(Key(0x31), mark));
    EXPECT_EQ(0, CountSeen(Key(0x32), mark));
    // Pins the tick at 50 ms: nothing at 49, the second key at 50.
    host::Advance(49);
    EXPECT_EQ(0, CountSeen(Key(0x32), mark));
    host::Advance(1);
    EXPECT_EQ(1, CountSeen(Key(0x32), mark));
    host::Advance(50);
    EXPECT_EQ(1, CountSeen(Key(0x33), mark));
    // Far longer than the queue needs, to show that it stops when empty and repeats nothing.
    host::Advance(500);
    EXPECT_EQ(3, CountSeen("gui inputHook_SendKey * down=1", mark)) << Transcript(mark);

    // A second request while commands wait: the queue's head runs at once,
    // the new commands follow the old ones.
    mark = host::Mark();
    Request("key=1;2;3");
    Request("key=4;5");
    // Key 1 ran with the first request and key 2 with the second, which leaves 3, 4 and 5 to the
    // ticks.
    host::Advance(500);
    EXPECT_TRUE(host::testkit::SeenInOrder({Key(0x31), Key(0x32), Key(0x33), Key(0x34), Key(0x35)}, mark))
        << Transcript(mark);
    EXPECT_EQ(5, CountSeen("gui inputHook_SendKey * down=1", mark));
}

TEST_F(ActionUriTest, CommandTexts) {
    // Each text follows "key=", so a row with "&" also supplies further parameters. Keys counts
    // presses separately, since an ordered match alone would miss extra ones. In "12OK34" the
    // digits after the word are dropped, which makes 3 presses.
    struct Row {
        std::string text;
        std::vector<std::string> seen;  // in order
        int keys;                       // key presses in all
    };
    // Longer than one command may press: only 32 of the 40 digits become keys.
    const std::string forty = "1234567890123456789012345678901234567890";
    const std::vector<Row> rows = {
        {"123", {Key(0x31), Key(0x32), Key(0x33)}, 3},
        {"12OK34", {Key(0x31), Key(0x32), Key(0x1000004)}, 3},
        {forty, {Key(0x31)}, 32},
        {"OK", {Key(0x1000004)}, 1},
        {"OFFHOOK", {Key(0x2000081)}, 1},
        {"POUND", {Key(0x23)}, 1},
        {"UP DOWN", {Key(0x1000013), Key(0x1000015)}, 2},
        {"HOLD", {Key(0x1000043)}, 1},
        {"*", {Key(0x2A)}, 1},
        {"*:x", {}, 0},
        {"MSG", {"gui SettingUI_VoiceMailCallOut account=0"}, 0},
        {"Reset", {"broadcast * BROAD_MSG_RESET_FACTORY *"}, 0},
        {"AutoP", {"post app_Dalmor->autoServer 0xB0001 AUTOP_MSG_START *"}, 0},
        {"MENU", {}, 0},
        {"NOPE", {}, 0},
        {"ATrans", {"device backlight_RegisterEvent type=1 *"}, 0},
        // From the account with that user and server; without "@" the default account's server is added.
        {"number=200&outgoing_uri=bob@pbx.example", {"log 3 6 \"talk_CallOut [200][][1]\""}, 0},
        {"number=200&outgoing_uri=bob", {"log 3 6 \"talk_CallOut [200][][1]\""}, 0},
        {"number=BOOK&outgoing_uri=nobody@pbx.example", {"log 3 6 \"talk_CallOut [BOOK][][-1]\""}, 0},
        {"forward=set&Forward_always_enable=1&Forward_always_target=BOOK", {"config AlwaysForwardTarget=\"BOOK\" *"}, 0},
        {"IP:ftp://x", {}, 0},
        {"IP:a b", {}, 0},
    };
    bool first = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Fresh(first);
        if (!first) {
            accessCtr_SetPermissions(false);
            ActionUr_Init();
        }
        first = false;
        Free();
        uint64_t mark = host::Mark();
        Request("key=" + r.text);
        host::Advance(100);
        // Rows without expected events rely on the counts below to show that nothing happened.
        if (!r.seen.empty()) {
            EXPECT_TRUE(host::testkit::SeenInOrder(r.seen, mark)) << Transcript(mark);
        }
        EXPECT_EQ(r.keys, CountSeen("gui inputHook_SendKey * down=1", mark)) << Transcript(mark);
        EXPECT_EQ(0, CountSeen("*B~*", mark));
        // Checked for each row, but it matters most for the two malformed "IP:" texts: no server
        // address may be stored and no request sent.
        EXPECT_EQ("", configParser_GetConfigString("AURemoteIP"));
        EXPECT_EQ(0, CountSeen("http GET *", mark));
    }
}

TEST_F(ActionUriTest, RemoteControllerIsAcknowledgedAtItsServer) {
    host::peers::HttpServer server;
    ASSERT_TRUE(server.Start());
    // Queued before the command goes out, so the answer is ready when the phone connects. The zero
    // length ends the response without a body.
    server.Push("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    Free();
    Request("key=IP: 127.0.0.1:" + std::to_string(server.Port()) + " ");
    host::RunUntilIdle();
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(server.Port()) + "/", configParser_GetConfigString("AURemoteIP"));
    std::vector<std::string> requests = server.Requests();
    // Stops the test here if the count is wrong, because the next check indexes the first request.
    ASSERT_EQ(1u, requests.size()) << Transcript();
    EXPECT_EQ(0u, requests[0].find("GET /OK.do HTTP/1.1\r\n"));
    server.Stop();
}

TEST_F(ActionUriTest, RebootWaitsForTheLastCall) {
    Free();
    Talking(3);
    uint64_t mark = host::Mark();
    Request("key=Reboot");
    // Six seconds with calls up must not lead to a reboot. The request is held, not refused, as
    // the next steps show.
    host::Advance(6000);
    EXPECT_EQ(0, CountSeen("device sysreboot *", mark)) << Transcript(mark);
    // Ending the sessions is the only trigger; the reboot command isn't sent a second time.
    SM()->ExitAllSession(nullptr);
    host::Advance(3000);
    EXPECT_TRUE(host::testkit::SeenInOrder({"broadcast * BROAD_MSG_PRE_REBOOT *", "device sysreboot mode=1"}, mark))
        << Transcript(mark);
    // Watches on after the reboot, so that a timer left running would show up as a second one.
    host::Advance(9000);
    EXPECT_EQ(1, CountSeen("device sysreboot *", mark));
}

// The reader over bytes as they come: never past the size, at most 260 used.
TEST(ActionUriRequest, ReadsWithinItsBounds) {
    std::string sender;
    std::list<std::string> cmds;
    // No NUL anywhere in these 300 bytes, so only the size and the limit can end the reading. Of
    // the 260 bytes used, "key=" takes 4, which leaves a command of 256.
    std::vector<char> big(300, '1');
    std::memcpy(big.data(), "key=", 4);
    ASSERT_TRUE(NS_AU::ParseActionUriRequest(big.data(), (int)big.size(), sender, cmds));
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(256u, cmds.front().size());
    // Exactly as many bytes as given, no NUL after them.
    const char exact[] = {'k', 'e', 'y', '=', '1', ';', '2', '&', 'R', 'I', 'P', '=', '1', '.', '2'};
    // A heap copy of just these 15 bytes, so that an address sanitizer would report a read past
    // the end.
    std::vector<char> heap(exact, exact + sizeof exact);
    ASSERT_TRUE(NS_AU::ParseActionUriRequest(heap.data(), (int)heap.size(), sender, cmds));
    EXPECT_EQ("1.2", sender);
    // The long command from the call before is gone: the reader replaces the list instead of
    // adding to it.
    EXPECT_EQ((std::list<std::string>{"1", "2"}), cmds);
    // 11 is the 10 characters plus the NUL. Blanks on both sides of the command are removed.
    EXPECT_TRUE(NS_AU::ParseActionUriRequest("key=  OK  ", 11, sender, cmds));
    EXPECT_EQ((std::list<std::string>{"OK"}), cmds);
    // A request without a command fails, even if it names a sender, and so does one whose command
    // is only blanks.
    for (const char* empty : {"", "key=", "key=   ", "&RIP=1.2.3.4"})
        EXPECT_FALSE(NS_AU::ParseActionUriRequest(empty, (int)strlen(empty) + 1, sender, cmds)) << empty;
    // A null text is refused even though the size claims 10 bytes.
    EXPECT_FALSE(NS_AU::ParseActionUriRequest(nullptr, 10, sender, cmds));
}

}  // namespace
