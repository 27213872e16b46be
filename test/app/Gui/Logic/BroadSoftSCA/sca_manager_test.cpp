// Shared call appearance on call control's phone: the call-info text through
// its message, the free index, seizing, the lamps of real line keys and the
// status menu, observed through the entry points, the posts and the GUI.
#include <string>
#include <vector>

#include "Account/AccountManager.h"
#include "BroadSoftSCA/sca_api.h"
#include "DsskeyBindManager.h"
#include "SCAManager.h"
#include "dsskey_test_support.h"
#include "host/gui_state.h"
#include "sca_snapshot.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Transcript;

namespace {

using RString = RIR_StringHelper::chReferenceStringT<char>;

// Runs shared call appearance from end to end on account 0. A call-info text arrives as a message,
// the singleton CSCAManager hands it to the account's CSCAStatusManager, and the outcome is read
// back through the bsSCA functions, the posts to the SIP client and the recorded GUI calls. A new
// text replaces the states of the one before, so the steps inside a test build on each other and
// their order matters. Marks separate the events of one step from those of the next.
class ScaTest : public dsskeytest::DsskeyTest {
protected:
    // The base class must set up the phone before the snapshot and the account setting can be
    // applied. Account 0 becomes a type 1 shared line, the kind that names an appearance when it
    // seizes; SeizeAndRelease switches it to type 2 later.
    void SetUp() override {
        DsskeyTest::SetUp();
        scatest::InstallScaSnapshot();
        SetAccount(0, "AccountBLAType", 1);
    }
    // Asks the manager directly for account 0, since the entry points give no status by index. An
    // index beyond the manager's count yields CN_BLA_STATUS_UNKOWN, the 13 of the messages below.
    static BLF_STATUS_CODE Status(int index) {
        return sca::CSCAManager::GetInstance()->GetStatusByIndex(index, 0);
    }
    // In these posts w is the call ID, l is 1 for seizing and 0 for releasing, and extra holds the
    // text with its NUL.
    static std::vector<host::Event> SeizePosts(uint64_t mark) {
        return host::testkit::Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_SCA_SEIZE), mark);
    }
};

TEST_F(ScaTest, TheCallInfoTextThroughItsMessage) {
    const std::string longDisplay(300, 'd'), longUri(300, 'u');
    // Display and URI are compared just for rows with listed set, so the row of the unknown state
    // can leave them empty. The needSeize column is true for the alerting and the unknown
    // appearance and false for those active, held, bridge-active or bridge-held.
    struct Row {
        const char* what;
        std::string text;
        int index;  // the appearance looked at
        bool listed;
        std::string display, uri;
        int status;  // what bsSCA_GetFirstIndexByStatus finds it by
        bool needSeize;
    } rows[] = {
        {"backslash style",
         "<sip:srv>;appearance-index=1;appearance-state=active;appearance-uri=\"\\\"Bob\\\"<sip:2001@srv>\"",
         1, true, "Bob", "sip:2001@srv", CN_BLA_STATUS_ACTIVE, false},
        {"two quotes style",
         "appearance-index=2;appearance-state=held;appearance-uri=\"\"Ann\"<sip:2002@srv>\"", 2, true, "Ann",
         "sip:2002@srv", CN_BLA_STATUS_HELD, false},
        {"three quotes style",
         "appearance-index=3;appearance-state=alerting;appearance-uri=\"\"\"<sip:2003@srv>\"", 3, true, "",
         "sip:2003@srv", CN_BLA_STATUS_ALERTING, true},
        {"quote and angle style",
         "appearance-index=4;appearance-state=bridge-active;appearance-uri=\"<sip:2004@srv>\"", 4, true, "",
         "sip:2004@srv", CN_BLA_STATUS_BRIDGE_ACTIVE, false},
        {"no style keeps Unknown",
         "appearance-index=5;appearance-state=bridge-held;appearance-uri=sip:2005@srv", 5, true, "Unknown",
         "Unknown", CN_BLA_STATUS_BRIDGE_HELD, false},
        {"an unknown state name is 13, not listed", "appearance-index=6;appearance-state=Active", 6, false,
         "", "", CN_BLA_STATUS_UNKOWN, true},
        {"index 0 skipped; several appearances, parameters in any order",
         "appearance-index=0;appearance-state=active,appearance-state=held;appearance-index=7,"
         "appearance-uri=\"<sip:a@srv>\";appearance-state=active;appearance-index=8",
         8, true, "", "sip:a@srv", CN_BLA_STATUS_ACTIVE, false},
        {"1001 and 99999999999 skipped, the others apply",
         "appearance-index=1001;appearance-state=active,appearance-index=99999999999;appearance-state=active,"
         "appearance-index=9;appearance-state=held",
         9, true, "Unknown", "Unknown", CN_BLA_STATUS_HELD, false},
        {"a 300-character display and URI cut",
         "appearance-index=10;appearance-state=active;appearance-uri=\"\"" + longDisplay + "\"<" + longUri +
             ">\"",
         10, true, std::string(99, 'd'), std::string(199, 'u'), CN_BLA_STATUS_ACTIVE, false},
    };
    // The rows share one manager, so each also shows that its text does away with the states of
    // the row before.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CallInfoText(0, r.text);
        RString display, uri;
        EXPECT_EQ(r.listed, bsSCA_GetLineIndexCallInfo(0, r.index, display, uri));
        if (r.listed) {
            EXPECT_EQ(r.display, (const char*)display);
            EXPECT_EQ(r.uri, (const char*)uri);
            // Works because the expected appearance is the first of its status in its row: with 7
            // held and 8 active, a search for active must give 8.
            EXPECT_EQ(r.index, bsSCA_GetFirstIndexByStatus((BLF_STATUS_CODE)r.status, 0));
        }
        EXPECT_EQ(r.status, Status(r.index));
        EXPECT_EQ(r.needSeize, bsSCA_BeNeedToSeizeLine(0, r.index));
    }
    // The skipped appearances left nothing behind.
    EXPECT_EQ(CN_BLA_STATUS_IDLE, Status(7)) << "held at index 7, then a new text";
    // An index beyond the count is unknown, not idle. Had 1001 been accepted, the array would have
    // grown and this would read active.
    EXPECT_EQ(CN_BLA_STATUS_UNKOWN, Status(1001));
    // Still the initial count: the highest index applied was 10, and the skipped 1001 and
    // 99999999999 caused no growth.
    EXPECT_EQ(25, sca::CSCAManager::GetInstance()->GetManagerByAccount(0)->AppearanceNum());

    // A text without NUL is read within its size (the message's copy is exactly that long).
    const std::string bare = "appearance-index=12;appearance-state=held";
    // Posted by hand, with the size of the characters alone, so that no terminating NUL travels
    // with the message.
    host::Post("app_Dalmor", PHONE_MSG_SCA_CALLSTATUS_INFO, 0, 0, bare.data(), (int)bare.size(), "sip");
    host::RunUntilIdle();
    EXPECT_EQ(12, bsSCA_GetFirstIndexByStatus(CN_BLA_STATUS_HELD, 0));

    // An account without a manager (none existed at the start): ignored and logged.
    uint64_t mark = host::Mark();
    CallInfoText(3, "appearance-index=1;appearance-state=active");
    EXPECT_EQ(1, CountSeen("log 53 * \"[SCA] Can't get SCA Manager By Account[3]\"", mark))
        << Transcript(mark);
    RString display, uri;
    // Without a manager the entry points fall back to plain refusals: false for the party, and 0
    // for the free index, which is no valid appearance.
    EXPECT_FALSE(bsSCA_GetLineIndexCallInfo(3, 1, display, uri));
    EXPECT_EQ(0, bsSCA_GetFirstFreeIndex(3));
}

TEST_F(ScaTest, TheFreeIndexAndGrowth) {
    sca::CSCAStatusManager* manager = sca::CSCAManager::GetInstance()->GetManagerByAccount(0);
    ASSERT_TRUE(manager);
    // 0 means that no appearance can be offered: until a text has arrived, the phone can't know
    // which ones are busy.
    EXPECT_EQ(0, bsSCA_GetFirstFreeIndex(0)) << "no state told yet";
    Appearances(0, 1, 2);
    EXPECT_EQ(3, bsSCA_GetFirstFreeIndex(0));
    // With all 25 appearances busy there is no idle one left, so the manager grows by another 25
    // and offers the first new one: 25 becomes 50 and the free index is 26.
    Appearances(0, 1, 25);
    EXPECT_EQ(26, bsSCA_GetFirstFreeIndex(0));
    EXPECT_EQ(50, manager->AppearanceNum());
    // Appearance 26 is idle and has to be seized before use; 25 is active, so there is nothing to
    // seize.
    EXPECT_TRUE(bsSCA_BeNeedToSeizeLine(0, 26));
    EXPECT_FALSE(bsSCA_BeNeedToSeizeLine(0, 25));
    EXPECT_TRUE(bsSCA_BeNeedToSeizeLine(0, 51)) << "beyond the count: 13";

    // A fresh manager (the account reset by its state) told of appearance 30.
    Unregister(0);
    // Losing the registration resets the manager in place: the pointer taken at the start still
    // serves, the count is back at 25 and the free index is 0 until the next text.
    EXPECT_EQ(25, manager->AppearanceNum());
    EXPECT_EQ(0, bsSCA_GetFirstFreeIndex(0));
    // Here growth comes from the index named, not from a lack of free ones: 30 doesn't fit into
    // 25, so the count goes to 50.
    CallInfoText(0, "appearance-index=30;appearance-state=held");
    EXPECT_EQ(50, manager->AppearanceNum());
    // Checks that the slots added by the growth start as idle, apart from the one the text has
    // set.
    for (int i = 26; i <= 50; ++i)
        EXPECT_EQ(i == 30 ? CN_BLA_STATUS_HELD : CN_BLA_STATUS_IDLE, Status(i)) << i;
}

TEST_F(ScaTest, SeizeAndRelease) {
    Appearances(0, 1, 5);
    CCallInfo call;
    // Seizing depends on these fields: the account decides the kind of shared line, the call ID
    // goes into the post, and the appearance index into its text.
    call.m_pSipAccount = CAccountManager::GetInstance()->GetAccountByAccountId(0);
    call.m_iCallId = 7;
    call.m_iBLAIndex = 3;
    uint64_t mark = host::Mark();
    bsSCA_SeizeLine(&call, true);
    // The repeated call must send nothing, because m_bLineSeized is already set by the first; the
    // single post below proves it.
    bsSCA_SeizeLine(&call, true);
    std::vector<host::Event> posts = SeizePosts(mark);
    ASSERT_EQ(1u, posts.size()) << Transcript(mark);
    EXPECT_EQ(7, (int)(intptr_t)posts[0].w);
    EXPECT_EQ(1, (int)posts[0].l);
    // The length of 19 takes in the literal's own NUL behind its 18 characters, as the post
    // carries it too.
    const std::string seizeText("appearance-index=3", 19);
    EXPECT_EQ(std::vector<unsigned char>(seizeText.begin(), seizeText.end()), posts[0].extra);
    EXPECT_TRUE(call.m_bLineSeized);

    mark = host::Mark();
    // Releasing posts the same text with l=0, clears the flag on the call and sets the appearance
    // idle at once, without waiting for a new text from the server.
    bsSCA_SeizeLine(&call, false);
    posts = SeizePosts(mark);
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ(0, (int)posts[0].l);
    EXPECT_EQ(19u, posts[0].extra.size());
    EXPECT_FALSE(call.m_bLineSeized);
    // Releasing 3 must leave its neighbours alone: 1, 2, 4 and 5 stay active.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(i == 3 ? CN_BLA_STATUS_IDLE : CN_BLA_STATUS_ACTIVE, Status(i)) << i;

    // A call off the shared line, or of a type-1 account without an appearance, sends nothing.
    mark = host::Mark();
    // Two separate reasons for sending nothing are tried in turn: first the call is off the shared
    // line with a valid appearance, then it is on the line with appearance 0.
    call.m_bUseSharedLine = false;
    bsSCA_SeizeLine(&call, true);
    call.m_bUseSharedLine = true;
    call.m_iBLAIndex = 0;
    bsSCA_SeizeLine(&call, true);
    EXPECT_TRUE(SeizePosts(mark).empty());
    // The flag stays clear when nothing was sent; otherwise a later seize would be taken for a
    // repeat and dropped.
    EXPECT_FALSE(call.m_bLineSeized);

    // The other kind of shared line: an empty text, only with a shared-line number.
    SetAccount(0, "AccountBLAType", 2);
    // The appearance index is still 0 from above. For type 2 that is no obstacle; what holds the
    // post back is the missing AccountBLANumber.
    bsSCA_SeizeLine(&call, true);
    EXPECT_TRUE(SeizePosts(mark).empty());
    EXPECT_FALSE(call.m_bLineSeized);
    SetAccount(0, "AccountBLANumber", std::string("5000"));
    bsSCA_SeizeLine(&call, true);
    posts = SeizePosts(mark);
    ASSERT_EQ(1u, posts.size());
    // One zero byte: the empty text still travels with its NUL.
    EXPECT_EQ(std::vector<unsigned char>{0}, posts[0].extra);
    EXPECT_TRUE(call.m_bLineSeized);
}

TEST_F(ScaTest, LampsOfTheLineKeysByPriority) {
    // The first line key, bound to account 0. Its pointer is kept for the whole test, as later
    // steps compare it with the key the call is bound to.
    CDssKeyLine* first = LineKey(0, 0);
    ASSERT_TRUE(first);
    // Alerting wins over held: red fast, the page key flashing.
    uint64_t mark = host::Mark();
    CallInfoText(0, "appearance-index=1;appearance-state=held,appearance-index=2;appearance-state=alerting");
    EXPECT_EQ("gui dsskeyUI_TurnOnLight key=0 colour=0 flash=3 mode=0 module=-1", LastLamp(mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnPageBtnLight *", mark)) << Transcript(mark);
    // With no call on this phone, the key takes the account's winning status, the same one the
    // manager reports.
    EXPECT_EQ(CN_BLA_STATUS_ALERTING, first->GetSCAStatus());
    EXPECT_EQ(CN_BLA_STATUS_ALERTING, sca::CSCAManager::GetInstance()->GetCurrentSCAStatus(0));

    // Held privately elsewhere, no call of this phone: the lamp is off.
    mark = host::Mark();
    CallInfoText(0, "appearance-index=1;appearance-state=held-private");
    EXPECT_EQ("gui dsskeyUI_TurnOffLight key=0 module=-1", LastLamp(mark)) << Transcript(mark);
    // A dark lamp doesn't mean an unknown status: the key still records held-private.
    EXPECT_EQ(CN_BLA_STATUS_HELD_PRIVATE, first->GetSCAStatus());

    // A call of this phone takes over appearance 2: its bound key shows the
    // appearance, the account's unbound key goes dark.
    CDssKeyLine* second = LineKey(1, 0);
    ASSERT_TRUE(second);
    CallInfoText(0, "appearance-index=2;appearance-state=active");
    // Needs the text above, which makes appearance 2 known as active, and both line keys in place,
    // so that one of them stays without the call.
    ASSERT_TRUE(talkLogic_CallOutBySCALine(0, 2));
    host::RunUntilIdle();
    // Looks the key up by the focused session, so the test doesn't rely on which of the two line
    // keys the call was bound to.
    CDssKey* bound = CDsskeyBindManager::GetInstance()->GetDsskeyBySession(Focused(), true);
    ASSERT_TRUE(bound);
    CDssKeyLine* unbound = bound == first ? second : first;
    mark = host::Mark();
    // Appearance 1 alerting would win for the account as a whole, but the bound key follows its
    // own appearance 2 and shows held. The unbound key is set to unknown, so that the same account
    // isn't shown twice.
    CallInfoText(0, "appearance-index=1;appearance-state=alerting,appearance-index=2;appearance-state=held");
    EXPECT_EQ(CN_BLA_STATUS_HELD, dynamic_cast<CDssKeyLine*>(bound)->GetSCAStatus());
    EXPECT_EQ(CN_BLA_STATUS_UNKOWN, unbound->GetSCAStatus());
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=" + std::to_string(bound->GetDsskeyID()) +
                               " colour=0 flash=1 *",
                           mark))
        << Transcript(mark);
    // The unbound key must not light up at all, not even briefly before going dark, since every
    // matching event after the mark counts.
    EXPECT_EQ(
        0, CountSeen("gui dsskeyUI_TurnOnLight key=" + std::to_string(unbound->GetDsskeyID()) + " *", mark))
        << Transcript(mark);

    // A park notice marks the account's bound line keys.
    mark = host::Mark();
    // Comes while the call is still bound to a line key, which is the state this notice is handled
    // for.
    ParkNotice(0, 1, "701", "Bob");
    EXPECT_EQ(1, CountSeen("log 53 * \"ProcessCallParkNotif[1]\"", mark)) << Transcript(mark);
}

TEST_F(ScaTest, CallerDataOverridesTheListedParty) {
    // Appearance 1 comes with a party of its own, Ann, so that the caller data added below has
    // something to override; 2 comes without a party.
    CallInfoText(0,
                 "appearance-index=1;appearance-state=active;appearance-uri=\"\"Ann\"<sip:2002@srv>\","
                 "appearance-index=2;appearance-state=held");
    sca::CSCAStatusManager* manager = sca::CSCAManager::GetInstance()->GetManagerByAccount(0);
    ASSERT_TRUE(manager);
    // Both of these are refused without a trace: 0 is no appearance, and an entry needs a URI. The
    // lookups below find nothing.
    manager->AddCallInInfo(0, "Zed", "sip:0@srv");
    manager->AddCallInInfo(1, "Nobody", "");
    EXPECT_EQ(nullptr, bsSCA_GetCallInData(0, 0)) << "index 0 ignored";
    EXPECT_EQ(nullptr, bsSCA_GetCallInData(0, 1)) << "an empty URI ignored";
    manager->AddCallInInfo(1, "Carol", "sip:3001@srv");
    // A second entry for the same index replaces the first instead of standing beside it, so the
    // lookup gives Carol B and neither Carol nor Ann.
    manager->AddCallInInfo(1, "Carol B", "sip:3002@srv");
    manager->AddCallInInfo(2, "Dan", "sip:4001@srv");
    RString display, uri;
    ASSERT_TRUE(bsSCA_GetLineIndexCallInfo(0, 1, display, uri));
    EXPECT_STREQ("Carol B", (const char*)display) << "the entry of an index is updated";
    EXPECT_STREQ("sip:3002@srv", (const char*)uri);

    // Only the data of listed appearances stays.
    CallInfoText(0, "appearance-index=2;appearance-state=held");
    // Drops the caller data whose appearance is no longer listed. The last text names just 2, so
    // the entry for 1 goes and Dan's stays.
    manager->UpDateCallInList();
    EXPECT_EQ(nullptr, bsSCA_GetCallInData(0, 1));
    // With true the entry is taken out of the manager's list and the caller owns it, hence the
    // delete at the end; a second lookup finds nothing.
    sca::SCA_CallIn_Info* dan = manager->GetCallInInfoByIndex(2, true);
    ASSERT_TRUE(dan);
    EXPECT_STREQ("Dan", (const char*)dan->display);
    EXPECT_EQ(nullptr, bsSCA_GetCallInData(0, 2)) << "taken out of the list";
    delete dan;
}

TEST_F(ScaTest, TheStatusMenu) {
    const std::string bob =
        "appearance-index=1;appearance-state=active;appearance-uri=\"\\\"Bob\\\"<sip:2001@srv>\"";
    // Only held-private appearances: nothing to show.
    CallInfoText(0, "appearance-index=1;appearance-state=held-private");
    uint64_t mark = host::Mark();
    // Returns false and opens no menu when no appearance is worth showing; one held privately
    // elsewhere doesn't count.
    EXPECT_FALSE(bsSCA_ShowSCAStatus(0));
    EXPECT_EQ(0, CountSeen("gui talkUI_EnterSCAMenu *", mark));
    EXPECT_FALSE(host::gui::state().scaMenuOpen);

    // One active appearance: the menu with the show time of the account.
    CallInfoText(0, bob);
    mark = host::Mark();
    EXPECT_TRUE(bsSCA_ShowSCAStatus(0));
    // Without a setting the menu stays for 10000. The setting below is multiplied by 1000, so that
    // 3 becomes 3000.
    EXPECT_EQ(1, CountSeen("gui talkUI_EnterSCAMenu account=0 showtime=10000 appearances=1 index=1 status=8 "
                           "display=\"Bob\" uri=\"sip:2001@srv\"",
                           mark))
        << Transcript(mark);
    SetAccount(0, "AccountSCAShowTime", 3);
    mark = host::Mark();
    EXPECT_TRUE(bsSCA_ShowSCAStatus(0));
    EXPECT_EQ(1, CountSeen("gui talkUI_EnterSCAMenu account=0 showtime=3000 *", mark)) << Transcript(mark);

    // A new text refreshes the open menu; one with nothing to show closes it.
    mark = host::Mark();
    // An open menu is refreshed by entering it again with the new list, here with two appearances,
    // and not by closing it first.
    CallInfoText(0, bob + ",appearance-index=2;appearance-state=held");
    EXPECT_EQ(1, CountSeen("gui talkUI_EnterSCAMenu account=0 showtime=3000 appearances=2 *", mark))
        << Transcript(mark);
    mark = host::Mark();
    CallInfoText(0, "appearance-index=2;appearance-state=held-private");
    EXPECT_EQ(1, CountSeen("gui talkUI_ExitSCAMenu", mark)) << Transcript(mark);
    EXPECT_FALSE(host::gui::state().scaMenuOpen);

    // Closed by the user: a new text opens nothing.
    CallInfoText(0, bob);
    ASSERT_TRUE(bsSCA_ShowSCAStatus(0));
    // Stands for the user leaving the menu. The GUI's own flag decides whether a new text
    // refreshes the menu, so clearing it is enough.
    host::gui::state().scaMenuOpen = false;
    mark = host::Mark();
    CallInfoText(0, bob);
    // The pattern matches both entering and leaving, so a menu closed by the user is neither
    // reopened nor closed a second time.
    EXPECT_EQ(0, CountSeen("gui talkUI_*SCAMenu*", mark)) << Transcript(mark);

    // The account dropping while its menu is open: the menu closes and the
    // record holds nothing of the freed appearances.
    ASSERT_TRUE(bsSCA_ShowSCAStatus(0));
    mark = host::Mark();
    // Resetting the account frees its appearances, so the menu that shows them has to close and
    // its record has to be emptied.
    Unregister(0);
    EXPECT_EQ(1, CountSeen("gui talkUI_ExitSCAMenu", mark)) << Transcript(mark);
    const sca::ScaMenuData& menu = sca::CSCAManager::GetInstance()->MenuData();
    EXPECT_EQ(0, menu.list.size());
    for (const sca::SCA_Info& info : menu.list) EXPECT_NE(nullptr, (const char*)info.display);
}

TEST_F(ScaTest, TheMenuKeepsCopiesWhileTheManagerMovesOn) {
    CallInfoText(0, "appearance-index=1;appearance-state=active;appearance-uri=\"\"Ann\"<sip:2002@srv>\"");
    // Opening the menu fills the record with copies of the listed appearances; the checks at the
    // end depend on their being copies.
    ASSERT_TRUE(bsSCA_ShowSCAStatus(0));
    // The user closed the menu, the GUI still holds the record; the manager
    // frees its list with the next text.
    host::gui::state().scaMenuOpen = false;
    // With the menu closed this text doesn't refresh the record, but it does replace the manager's
    // own list, freeing the entry for Ann.
    CallInfoText(0, "appearance-index=4;appearance-state=held");
    const sca::ScaMenuData& menu = sca::CSCAManager::GetInstance()->MenuData();
    // Fatal, because front() on an empty list would be undefined. The record must still hold
    // appearance 1 and not the new 4.
    ASSERT_EQ(1, menu.list.size());
    EXPECT_STREQ("Ann", (const char*)menu.list.front().display);
    EXPECT_STREQ("sip:2002@srv", (const char*)menu.list.front().uri);
}

}  // namespace
