// The browser beside real call control and DSS keys: when objects may show
// during calls, and the URI commands that reach the line keys.
#include <string>
#include <vector>

#include "XmlBrowserManager.h"
#include "XmlElements.h"
#include "config/config_parser.h"
#include "host/download.h"
#include "talk_test_support.h"
#include "xml_test_support.h"
#include "xmlbrowser_api.h"

using host::testkit::CountSeen;
using host::testkit::Seen;
using host::testkit::Transcript;

using xbtest::TopId;
using xbtest::TopType;

namespace {

// Tests the XML browser together with call control and the line keys, using scripted downloads.
// Objects arrive in two ways: fetched by URL through xmlbrowser_Enter with an answer from Serve,
// or pushed as a file plus a message through Push. Each test sets up a call state, takes a mark,
// triggers the browser and looks for recorded events after that mark. Calls are ended between
// cases, because a remaining one would change what the browser allows.
const std::string kScreen = "<TavrionIPPhoneTextScreen><Title>T</Title><Text>hello</Text></TavrionIPPhoneTextScreen>";

// The URIs are inserted unescaped, so they must not contain quotes, ampersands or other XML
// markup.
std::string Execute(const std::vector<std::string>& uris) {
    std::string doc = "<TavrionIPPhoneExecute Beep=\"no\">";
    for (const auto& u : uris) doc += "<ExecuteItem URI=\"" + u + "\"/>";
    return doc + "</TavrionIPPhoneExecute>";
}

class BrowserCalls : public talktest::TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        host::download::UseScripted(true);
        xmlbrowser_Init();
    }
    void TearDown() override {
        // Downloads and elements go first, while the call control they work with is still up.
        xmlbrowser_CancelDownload();
        CElementManager::GetInstance()->DeleteAllElement();
        TalkTest::TearDown();
    }
    static void Serve(const std::string& body) { host::download::Push({0, 0, "", body, ""}); }
    static void Push(const std::string& doc) {
        configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);
        // The file has to be complete before the message announces it. A failed assertion here
        // leaves only Push, not the calling test.
        ASSERT_TRUE(plat_fs::WriteFileAtomic("/tmp/XmlBrowserFile.xml", doc));
        host::Post("app_Dalmor", PHONE_MSG_XML_PUSH, 0, 0, nullptr, 0, "xmlpush");
        host::RunUntilIdle();
    }
};

TEST_F(BrowserCalls, ObjectsShowUnlessACallRingsOrCallsBlockThem) {
    // Ringing hides the object even with blocking off, while a talking call hides it only with
    // blocking on. Idle shows it although blocking is set.
    struct {
        const char* what;
        int call;  // 0 none, 1 ringing, 2 talking
        int block;  // "PushXMLBlockInCalling"
        bool shown;
    } cases[] = {
        {"idle", 0, 1, true},
        {"a ringing call", 1, 0, false},
        {"a talking call", 2, 0, true},
        {"a talking call, calls block", 2, 1, false},
    };
    int callId = 10;
    for (const auto& c : cases) {
        configParser_SetConfigInt("PushXMLBlockInCalling", c.block);
        if (c.call == 1) Income(++callId);
        if (c.call == 2) Talking(++callId);
        Serve(kScreen);
        const uint64_t mark = host::Mark();
        xmlbrowser_Enter("http://srv/s.xml", true);
        host::RunUntilIdle();
        // A refused object is not even fetched, so its queued answer stays unused.
        EXPECT_EQ(c.shown ? 1 : 0, CountSeen("http GET url=\"http://srv/s.xml\" *", mark)) << c.what;
        EXPECT_EQ(c.shown ? 1 : 0, CountSeen("gui XmlBrowserUI_ShowMessage tip=1 ms=0", mark)) << c.what;
        // Only an idle phone goes back to its idle screen for the object.
        EXPECT_EQ(c.call == 0 ? 1 : 0, CountSeen("gui UIManager_ReturnToIdle *", mark)) << c.what;
        // TopType gives -1 when no element is open.
        EXPECT_EQ(c.shown ? XMT_TEXTSCREEN : -1, TopType()) << c.what << Transcript(mark);
        if (!c.shown) host::download::UseScripted(true);  // the unused answer goes
        // The call is ended before the browser is left, so the next case starts idle.
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
        xmlbrowser_Exit();
    }
}

TEST_F(BrowserCalls, AnObjectPushedDuringABlockingCallShowsWhenTheCallEnds) {
    configParser_SetConfigInt("PushXMLBlockInCalling", 1);
    const int session = Talking(21);
    ASSERT_GE(session, 0);
    uint64_t mark = host::Mark();
    // The pushed object is kept back, not discarded: no window appears now, and the same object
    // must show once the call is over.
    Push(kScreen);
    EXPECT_FALSE(Seen("gui XmlBrowserUI_UpdateWnd", mark)) << Transcript(mark);
    EXPECT_EQ(-1, TopType());
    // The far end hangs up; call control tells the browser once no call is left.
    mark = host::Mark();
    // Hangs up call 21, the id given to Talking above. The mark is taken before it, so the window
    // update is caught however soon it follows.
    SipMessage(0xA0007, 21, 0);
    SM()->ExitAllSession(nullptr);
    host::Advance(5000);
    EXPECT_TRUE(Seen("gui XmlBrowserUI_UpdateWnd", mark)) << Transcript(mark);
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
}

TEST_F(BrowserCalls, RebootAndResetRunOnlyWithoutACall) {
    // The effects are matched as recorded events: a reboot or reset is seen in the transcript.
    struct {
        const char* command;
        const char* box;
        const char* effect;
    } cases[] = {
        {"Command:Reboot", "gui XmlBrowserUI_ShowMessage tip=16 ms=0", "device sysreboot mode=1"},
        {"Command:Reset", "gui XmlBrowserUI_ShowMessage tip=15 ms=0", "gui CommonAPI_ResetToFatory *"},
    };
    int callId = 30;
    for (const auto& c : cases) {
        ASSERT_GE(Talking(++callId), 0) << c.command;
        uint64_t mark = host::Mark();
        Push(Execute({c.command}));
        // Waits as long as the idle half below, so a command that was merely slow would be noticed
        // here too.
        host::Advance(5000);
        EXPECT_FALSE(Seen(c.box, mark)) << c.command;
        EXPECT_FALSE(Seen(c.effect, mark)) << c.command;
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
        // The idle half proves something only if the call is really gone.
        ASSERT_FALSE(talkLogic_SessionExist(false)) << c.command;
        // Idle: the box, then the settings' routine.
        mark = host::Mark();
        Push(Execute({c.command}));
        host::Advance(5000);
        // The order matters: the user sees the box before the phone restarts or resets.
        EXPECT_TRUE(host::testkit::SeenInOrder({c.box, c.effect}, mark)) << c.command << Transcript(mark);
    }
}

// The commands count keys from one, the key table from zero: LINE2 lights key 1, and LINE3 presses
// key 2, the speed dial, which invites 3001. LINE0 would fall before the first key and must do
// nothing.
TEST_F(BrowserCalls, LampAndKeyCommandsReachTheLineKeys) {
    SetKey(1, DT_LINE, "", 0);
    SetKey(2, DT_SPEEDDIAL, "3001", 0);
    struct {
        const char* uri;
        const char* event;  // null: no key lamp or press
    } cases[] = {
        {"Led:LINE2=fastflash", "gui dsskeyUI_TurnOnLight key=1 *"},
        {"Led:MEMO3_RED=on", "gui dsskeyUI_TurnOnLight key=2 *"},
        {"Led:LINE2=off", "gui dsskeyUI_TurnOffLight key=1 *"},
        {"Key:LINE3", "post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE * text=\"sip:3001@*\""},
        {"Led:LINE0=on", nullptr},
        {"Key:LINE0", nullptr},
    };
    for (const auto& c : cases) {
        const uint64_t mark = host::Mark();
        Push(Execute({c.uri}));
        host::Advance(100);
        if (c.event) {
            EXPECT_TRUE(Seen(c.event, mark)) << c.uri << Transcript(mark);
        } else {
            // A null event covers both a lamp and a key command, so neither a lamp change nor an
            // INVITE may appear.
            EXPECT_FALSE(Seen("gui dsskeyUI_Turn*", mark)) << c.uri << Transcript(mark);
            EXPECT_FALSE(Seen("* SIP_MSG_INVITE *", mark)) << c.uri;
        }
        // The speed dial row starts a call, which must not carry over into the rows after it.
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
    }
}

}  // namespace
