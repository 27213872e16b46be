// Park notices: the wire record, one session per account, alerts, retrieve,
// and the finished screen a failed retrieve leads to.
#include <string>

#include "FinishedRoutine.h"
#include "ParkNotifyRoutine.h"
#include "config/config_parser.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
const char* const kAlert = "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=38 *";

class ParkNoticeTest : public TalkTest {
protected:
    static const DataParkNotify* Notice() {
        CSingleSession* s = Focused();
        auto* r = s ? dynamic_cast<CParkNotifyRoutine*>(s->GetRoutine()) : nullptr;
        return r ? &r->GetData() : nullptr;
    }
};
}  // namespace

TEST_F(ParkNoticeTest, ANoticeMakesOneSessionPerAccountAndEndsWithoutCallLog) {
    configParser_SetConfigInt("SaveCallLogSwitch", 1);
    configParser_SetConfigString("CallReturnNumber", "2002");
    uint64_t mark = host::Mark();
    ParkNotice(0, 1, "1001", "Bob");
    ASSERT_EQ(1, Sessions());
    int id = talkLogic_GetFocusedSessionID();
    EXPECT_EQ(1, id);
    EXPECT_EQ(SESSION_PARK_NOTIFY, talkLogic_GetSessionStateBySessionID(id));
    ASSERT_TRUE(Notice());
    EXPECT_STREQ("1001", (const char*)Notice()->strNumber);
    EXPECT_STREQ("Bob", (const char*)Notice()->strDisplay);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd session=1 dialog=\"CDlgParkNotifyUI\" * call=0 user=\"alice\" * "
                           "number=\"1001\" display=\"Bob\"",
                           mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen("notify 0xA4B * w=1 *", mark)) << Transcript(mark);

    // A repeat (the service posts on every NOTIFY) updates the one session.
    ParkNotice(0, 1, "1001", "Bob Jones");
    EXPECT_EQ(1, Sessions());
    EXPECT_STREQ("Bob Jones", (const char*)Notice()->strDisplay);

    // Another account has its own notice; its end leaves account 0's alone.
    ParkNotice(1, 1, "1002", "Carol");
    EXPECT_EQ(2, Sessions());
    ParkNotice(1, 0, "", "");
    EXPECT_EQ(1, Sessions());

    mark = host::Mark();
    ParkNotice(0, 0, "1001", "Bob");
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(0, CountSeen("gui CallLog_AddLog *", mark)) << Transcript(mark);
    EXPECT_EQ("2002", configParser_GetConfigString("CallReturnNumber"));
    EXPECT_EQ(1, CountSeen("notify 0xA4B * w=0 *", mark)) << Transcript(mark);
    EXPECT_EQ(-1, talkLogic_GetFocusedSessionID());

    // The next session after an idle phone is 1 again.
    ParkNotice(0, 1, "1001", "Bob");
    EXPECT_EQ(1, talkLogic_GetFocusedSessionID());
}

TEST_F(ParkNoticeTest, TheTextsAreTheSendersAtPostTime) {
    RIR_StringHelper::chReferenceStringT<char> number("1001"), display("Bob");
    std::string data = EncodeParkNotify(number, display);
    host::Post("app_Dalmor", CALLPARK_MSG_NOTIFY, 0, 1, data.data(), (int)data.size());
    number = "9999";
    display = "Mallory";
    data.assign(data.size(), 'x');
    host::RunUntilIdle();
    ASSERT_TRUE(Notice());
    EXPECT_STREQ("1001", (const char*)Notice()->strNumber);
    EXPECT_STREQ("Bob", (const char*)Notice()->strDisplay);
}

TEST_F(ParkNoticeTest, MalformedNoticesCreateNothing) {
    const std::string longText(256, 'a');
    const std::string rows[] = {
        std::string("1001Bob"),                    // no NUL
        std::string("1001\0Bob", 8),               // one NUL
        std::string("1001\0Bob\0x", 10),           // bytes after the second
        std::string("1001\0Bob\0\0", 10),          // a third NUL
        longText + std::string("\0Bob\0", 5),      // a number over 255 bytes
        std::string("1\0", 2) + longText + std::string("\0", 1),
    };
    for (const std::string& bytes : rows) {
        RawParkNotice(0, bytes);
        EXPECT_EQ(0, Sessions()) << bytes.size();
    }
    // 255 bytes are fine, and a cut text ends on a character boundary.
    RawParkNotice(0, std::string(255, 'a') + std::string("\0\0", 2));
    EXPECT_EQ(1, Sessions());
    std::string cut = EncodeParkNotify(std::string(254, 'a').append("\xC3\xA9").c_str(), "");
    EXPECT_EQ(254u + 2u, cut.size());
}

TEST_F(ParkNoticeTest, UnknownAccountAndFullListAreRefused) {
    msgObject unknown;
    std::string data = EncodeParkNotify("1001", "Bob");
    host::Post("app_Dalmor", CALLPARK_MSG_NOTIFY, 4, 1, data.data(), (int)data.size());
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());

    // Six visible sessions: the next notice is refused with the normal refuse code.
    for (int i = 0; i < 6; ++i) {
        CSingleSession* s = new CSingleSession;
        ASSERT_TRUE(SM()->AddSession(s, nullptr));
        CCallInfo* call = new CCallInfo;
        call->m_eCallType = CT_PARK_NOTIFY;
        call->m_bWriteCallLog = false;
        ASSERT_TRUE(s->EnterRoutine(ROUTINE_PARK_NOTIFY, call, nullptr, false));
    }
    EXPECT_EQ(486, CTalklogicManager::GetInstance()->EnterCallParkNotify(*[&] {
        static msgObject m(CALLPARK_MSG_NOTIFY, 0, 1);
        m.SetExtra(data.data(), (int)data.size());
        return &m;
    }()));
    EXPECT_EQ(6, Sessions());
}

TEST_F(ParkNoticeTest, AlertMatrix) {
    struct Row {
        int ring, bsft;
        int alerts;  // on focus, then after 15 s and 30 s
    } rows[] = {{1, 1, 3}, {1, 0, 0}, {0, 1, 0}};
    for (const Row& r : rows) {
        configParser_SetConfigInt("CallParkRingNotifyType", r.ring);
        configParser_SetConfigInt("BSFTActive", r.bsft);
        uint64_t mark = host::Mark();
        ParkNotice(0, 1, "1001", "Bob");
        host::Advance(30000);
        EXPECT_EQ(r.alerts, CountSeen(kAlert, mark)) << r.ring << r.bsft << Transcript(mark);
        ParkNotice(0, 0, "", "");
    }
}

TEST_F(ParkNoticeTest, NoAlertWhileAnotherSessionHasTheFocus) {
    configParser_SetConfigInt("CallParkRingNotifyType", 1);
    configParser_SetConfigInt("BSFTActive", 1);
    ParkNotice(0, 1, "1001", "Bob");
    ParkNotice(1, 1, "1002", "Carol");
    int first = talkLogic_GetFocusedSessionID();
    int second = first == 1 ? 2 : 1;
    host::Advance(1000);  // the first alert's tone is over
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, Action(first, TALK_ACTION_FOCUS_CHANGE, (unsigned)second));
    EXPECT_EQ(second, talkLogic_GetFocusedSessionID());
    EXPECT_EQ(1, CountSeen(kAlert, mark)) << "on the focus gain" << Transcript(mark);
    host::Advance(15000);
    // Both notices' timers fire; only the focused one alerts.
    EXPECT_EQ(2, CountSeen(kAlert, mark)) << Transcript(mark);
}

TEST_F(ParkNoticeTest, RetrieveWithNetworkAsksTheServerWithTheRegisterName) {
    ArmXsi();
    ParkNotice(0, 1, "1001", "Bob");
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_RETRIEVE_PARK));
    EXPECT_EQ(1, RetrievesOf("alice", mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());
}

TEST_F(ParkNoticeTest, RetrieveAfterTheAccountWasReloadedNamesTheNewName) {
    ArmXsi();
    ParkNotice(0, 1, "1001", "Bob");
    WriteAccount(0, "alice2", "pbx.example");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 3, 0);
    host::RunUntilIdle();
    ArmXsi();
    uint64_t mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_RETRIEVE_PARK);
    EXPECT_EQ(1, RetrievesOf("alice2", mark)) << Transcript(mark);
}

TEST_F(ParkNoticeTest, RetrieveAfterTheAccountWasErasedAsksNothing) {
    ArmXsi();
    ParkNotice(0, 1, "1001", "Bob");
    // The account goes while the notice lives; the record must not keep it.
    // Only call control hears of it, so the account is not loaded again.
    CAccountManager::GetInstance()->EraseAccountById(0);
    msgObject change(BROAD_MSG_CONFIG_CHANGE, 3, 0);
    EXPECT_EQ(0, talk_ConfigChangeMSG(change));
    uint64_t mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_RETRIEVE_PARK);
    EXPECT_EQ(0, RetrievesOf("*", mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());
}

TEST_F(ParkNoticeTest, RetrieveWithoutNetworkShowsTheFinishedScreenInPlace) {
    ParkNotice(0, 1, "1001", "Bob");
    host::device::SetNetworkReady(false);
    int id = talkLogic_GetFocusedSessionID();
    // The notice routine is replaced inside its own handler: deleted 1 ms later.
    talkLogic_UIEvent(id, TALK_ACTION_RETRIEVE_PARK, 0, 0, nullptr);
    ASSERT_TRUE(Focused());
    auto* finished = dynamic_cast<CFinishedRoutine*>(Focused()->GetRoutine());
    ASSERT_TRUE(finished);
    EXPECT_EQ("Network Unavailable", finished->GetData().strText);
    EXPECT_TRUE(finished->GetData().bFailed);
    EXPECT_EQ(SESSION_FINISHED, talkLogic_GetSessionStateBySessionID(id));
    host::Advance(1);
    // 3 s later (BusytoneDelay 0) the screen goes by itself.
    host::Advance(2990);
    EXPECT_EQ(1, Sessions());
    host::Advance(20);
    EXPECT_EQ(0, Sessions());
}
