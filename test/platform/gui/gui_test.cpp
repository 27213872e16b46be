/*
 * Exercises the GUI calls on the host, where answers come from the fields of host::gui::state()
 * and calls leave "gui" lines in a transcript. A test typically sets the state, makes the calls,
 * then checks both the returned values and the recorded lines. Calls that only ask are hidden from
 * the transcript until ShowQueries() is called. State, transcript and that setting are shared
 * between calls, and host::ResetPlatform() brings back the defaults.
 */
#include <functional>
#include <string>

#include "gui/app_hooks.h"
#include "gui/callcenter.h"
#include "gui/calllog.h"
#include "gui/idle_screen.h"
#include "gui/keyguard.h"
#include "gui/dsskey_ui.h"
#include "gui/ldap_dir.h"
#include "gui/menu.h"
#include "gui/talk_ui.h"
#include "gui/ui_manager.h"
#include "host/gui_state.h"
#include "host_test.h"

using host::gui::state;
using host::gui::Window;
using host::testkit::EventMatch;
using host::testkit::HostTest;

namespace {

class GuiTest : public HostTest {};

TEST_F(GuiTest, CallsAreRecordedWithTheirArgumentsInOrder) {
    dsskeyUI_TurnOnLight(3, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_FAST, 0, -1);
    dsskeyUI_TurnOffLight(3, -1);
    dsskeyUI_TurnOnPageBtnLight(0x00FFFFC3, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_FAST, 0);
    talkUI_ChangeUI(2);
    talkUI_DestroyUI(2);
    inputHook_SendKey(0x2000084, false);

    // Arguments are recorded as plain numbers: the colour and flash constants show as 1 and 3,
    // false as 0. The page key 0x00FFFFC3 loses its leading zeros.
    EXPECT_SEEN_IN_ORDER("gui dsskeyUI_TurnOnLight key=3 colour=1 flash=3 mode=0 module=-1",
                         "gui dsskeyUI_TurnOffLight key=3 module=-1",
                         "gui dsskeyUI_TurnOnPageBtnLight key=0xFFFFC3 colour=1 flash=3 mode=0",
                         "gui talkUI_ChangeUI session=2", "gui talkUI_DestroyUI session=2",
                         "gui inputHook_SendKey key=0x2000084 down=0");
}

TEST_F(GuiTest, TalkScreenAnswersComeFromTheState) {
    ShowQueries();
    EXPECT_EQ("", talkUI_GetInputContent());
    EXPECT_EQ("", talkUI_GetTalkTimeBySessionId(1)) << "no talk time shown yet";

    state().input = "1001";
    // Talk times are kept by session id, so session 2 still answers with an empty text below.
    state().talkTime[1] = " 0: 1: 5";
    EXPECT_EQ("1001", talkUI_GetInputContent());
    EXPECT_EQ(" 0: 1: 5", talkUI_GetTalkTimeBySessionId(1));
    EXPECT_EQ("", talkUI_GetTalkTimeBySessionId(2));
    EXPECT_SEEN("gui talkUI_GetInputContent ret=\"1001\"");
    EXPECT_SEEN("gui talkUI_GetTalkTimeBySessionId session=1 ret=\" 0: 1: 5\"");

    // Dial keys give their own character unless the input method says otherwise.
    EXPECT_EQ("5", talkUI_GetInputChar("123", '5'));
    EXPECT_EQ("#", talkUI_GetInputChar("123", '#'));
    // This key code is no character, so it gives an empty text.
    EXPECT_EQ("", talkUI_GetInputChar("123", 0x2000081));
    // An entry for a key replaces its own character: '2' now gives "abc".
    state().inputChars['2'] = "abc";
    EXPECT_EQ("abc", talkUI_GetInputChar("abc", '2'));
}

TEST_F(GuiTest, ReturnToIdleClosesTheScreenOnTop) {
    ShowQueries();
    EXPECT_TRUE(UIManager_IsInIdle());
    state().top = Window::Talk;
    EXPECT_TRUE(UIManager_IsInTalk());
    EXPECT_FALSE(UIManager_IsInIdle());

    // The return must work from a menu too, not just from a call, and leaves Idle as the top
    // window.
    state().top = Window::Menu;
    UIManager_ReturnToIdle(false);
    EXPECT_TRUE(UIManager_IsInIdle());
    EXPECT_FALSE(UIManager_IsInTalk());
    // The first idle check also answered 1, but before the return; only the check made afterwards
    // can satisfy this order.
    EXPECT_SEEN_IN_ORDER("gui UIManager_ReturnToIdle flag=0", "gui UIManager_IsInIdle ret=1");
}

// Calls that only ask are queries: out of the transcript unless a test asks
// for them; calls that act and report how it went stay in it.
TEST_F(GuiTest, OnlyCallsThatAskAreQueries) {
    // The name serves twice: it builds the expected transcript line and selects the event, so it
    // must equal the recorded name exactly, class prefix included.
    struct Row {
        const char* name;
        std::function<void()> call;
        bool query;
    } rows[] = {
        {"UIManager_IsInTalk", [] { UIManager_IsInTalk(); }, true},
        {"talkUI_GetInputContent", [] { talkUI_GetInputContent(); }, true},
        {"talkUI_GetInputChar", [] { talkUI_GetInputChar("123", '5'); }, true},
        {"CallCenter_IsACDOn", [] { CallCenter_IsACDOn(); }, true},
        {"CallLog_GetLastOutCall", [] { CallLog_GetLastOutCall(); }, true},
        {"keyGuard_IsLock", [] { keyGuard_IsLock(); }, true},
        {"keyGuard_IsEmergencyNumber", [] { keyGuard_IsEmergencyNumber("112"); }, true},
        {"CMenuController::GetIndexByPageEnum",
         [] { NS_MENU::CMenuController::GetInstance()->GetIndexByPageEnum(116); }, true},
        {"CMenuController::EnterPageByType",
         [] { NS_MENU::CMenuController::GetInstance()->EnterPageByType(108, 1, true); }, false},
        {"keyGuard_ProcessMsg", [] { keyGuard_ProcessMsg(nullptr); }, false},
        {"talkUI_ChangeUI", [] { talkUI_ChangeUI(2); }, false},
        {"ACD_ProcessAfterLogin", [] { ACD_ProcessAfterLogin(); }, false},
        {"IdleScreenUI_PopupRemoteControlMessage", [] { IdleScreenUI_PopupRemoteControlMessage(); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts afresh: otherwise the lines of the row before, and its ShowQueries(),
        // would still count and a query would be seen too early.
        host::ResetPlatform();
        int echoed = 0;
        // The listener holds references to echoed and r, so it is removed at the end of the row,
        // before they go out of scope.
        host::SetEventListener([&](const host::Event& e) { echoed += e.name == r.name; });
        r.call();
        std::string line = std::string("gui ") + r.name + " *";
        // For a query all three checks expect nothing; for an acting call they expect the line,
        // the event and exactly one echo.
        EXPECT_EQ(!r.query, host::testkit::Seen(line));
        EXPECT_EQ(!r.query, !host::testkit::Find(EventMatch::GuiCalled(r.name)).empty());
        EXPECT_EQ(r.query ? 0 : 1, echoed) << "the host program echoes what the transcript shows";

        // The call is not repeated: queries are recorded when made and merely hidden, so showing
        // them brings up the earlier line.
        ShowQueries();
        EXPECT_TRUE(host::testkit::Seen(line)) << "shown, the same line as any call";
        // Showing queries does not change their kind: an acting call is still not found as a
        // query.
        EXPECT_EQ(r.query, !host::testkit::Find(EventMatch::GuiQueried(r.name)).empty());
        host::SetEventListener(nullptr);
    }
}

TEST_F(GuiTest, MenuPagesOpenAsTheStateSays) {
    NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
    // Stops the test here, since the pointer is used right away.
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(menu->EnterPageByType(108, 1, true));

    // An entry for one page goes before the general pageOpens switch: page 101 is refused while
    // page 100, which has no entry, still opens. Once the switch is off, page 111 is refused as
    // well.
    state().pageOpensByPage[101] = false;
    EXPECT_FALSE(menu->EnterPageByType(101, 2, true));
    EXPECT_TRUE(menu->EnterPageByType(100, 0, true));
    state().pageOpens = false;
    EXPECT_FALSE(menu->EnterPageByType(111, 0, false));
    menu->DoAction("OpenDynamic(directory)");

    EXPECT_EQ(0, menu->GetIndexByPageEnum(116));
    // A page without an entry has index 0, as the check before shows.
    state().pageIndex[116] = 4;
    EXPECT_EQ(4, menu->GetIndexByPageEnum(116));

    // Comes after the other menu calls because GetInstance() gives null from here on.
    state().menuAvailable = false;
    EXPECT_EQ(nullptr, NS_MENU::CMenuController::GetInstance());

    // Refused openings are recorded too, with ret=0. The index lookups are queries and so are not
    // expected here.
    EXPECT_SEEN_IN_ORDER("gui CMenuController::EnterPageByType page=108 index=1 flag=1 ret=1",
                         "gui CMenuController::EnterPageByType page=101 index=2 flag=1 ret=0",
                         "gui CMenuController::EnterPageByType page=100 index=0 flag=1 ret=1",
                         "gui CMenuController::EnterPageByType page=111 index=0 flag=0 ret=0",
                         "gui CMenuController::DoAction action=\"OpenDynamic(directory)\"");
}

TEST_F(GuiTest, LdapSearchReachesTheInstalledHook) {
    // No object lives at this address: the pointer may be passed along and compared, but not
    // dereferenced.
    auto* cb = reinterpret_cast<NS_TA::CTaskActionCallbackBase*>(0x1234);
    EXPECT_FALSE(Ldap_SearchAsync("1001", 0, 0, cb, nullptr)) << "no LDAP module: refused";

    host::gui::LdapSearch seen;
    // The hook's result becomes the answer of Ldap_SearchAsync. It copies the request into seen, a
    // local of this test, so it must not be called after the test ends.
    state().ldapSearch = [&seen](const host::gui::LdapSearch& s) {
        seen = s;
        return true;
    };
    EXPECT_TRUE(Ldap_SearchAsync("1002", 0, 1, cb, nullptr));
    EXPECT_EQ("1002", seen.text);
    EXPECT_EQ(1, seen.exact);
    EXPECT_EQ(cb, seen.callback);
    EXPECT_SEEN("gui Ldap_SearchAsync text=\"1002\" sort=0 exact=1");
}

TEST_F(GuiTest, DoorPhonesAreFoundByNumber) {
    DoorPhoneInfo door;
    door.number = "2001";
    door.name = "Gate";
    door.videoPhone = true;
    door.sendVideo = true;
    // The list takes a copy, so changing door afterwards would not affect the lookup.
    state().doorPhones.push_back(door);
    state().doorPhonePhoto = "/phone/resource/door.png";

    const DoorPhoneInfo* found = application_FindDoorPhoneByNumber("2001");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ("Gate", found->name);
    EXPECT_TRUE(found->videoPhone);
    // Never set above, so this checks the default of the field.
    EXPECT_FALSE(found->sendAudio);
    // The whole number has to match; "200" is only the beginning of "2001".
    EXPECT_EQ(nullptr, application_FindDoorPhoneByNumber("200"));
    EXPECT_EQ(nullptr, application_FindDoorPhoneByNumber(nullptr));
    EXPECT_EQ("/phone/resource/door.png", application_GetDoorPhonePhoto());
}

TEST_F(GuiTest, ResetRestoresTheDefaultsAndAReadyGui) {
    // Everything checked below is first moved away from its default, so a reset that skipped one
    // of them would fail.
    state().input = "99";
    state().top = Window::Talk;
    state().acdOn = true;
    TestMode_TestBegin();
    EXPECT_TRUE(TestMode_IsTestRunning());
    // Marks the GUI as not ready; the reset has to set it back to 1.
    g_bAfterInit = 0;

    host::ResetPlatform();
    EXPECT_EQ(1, g_bAfterInit);
    EXPECT_EQ("", state().input);
    EXPECT_EQ(Window::Idle, state().top);
    EXPECT_FALSE(state().acdOn);
    EXPECT_FALSE(TestMode_IsTestRunning());
}

}  // namespace
