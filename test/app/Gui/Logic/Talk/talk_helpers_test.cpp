// The task helpers: the caller's name from LDAP, the caller's picture, and
// the URL-record answers.
#include <string>

#include "LdapAction.h"
#include "TalkHelpers.h"
#include "TaskActionThread.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "host/gui_state.h"
#include "http_server.h"
#include "plat/plat_fs.h"
#include "records.h"
#include "talk_test_support.h"
#include "taskaction_api.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// The helpers live for the process; each test's platform is a new one, so
// they take this test's "app_Dalmor" as their thread, and the worker pool
// goes before the platform does.
class HelpersTest : public TalkTest {
protected:
    // The calling task is looked up after the base SetUp, because that call brings up the platform
    // the task belongs to. The three helpers are singletons, so without the new thread pointer
    // they would keep the one from the test before.
    void SetUp() override {
        TalkTest::SetUp();
        void* here = rirGetProcessLocal()->GetLocalThreadByTaskID(rirGetCurrentTaskId());
        CHelperLDAPInTalk::GetInstance()->SetCallBackThread(here);
        CHelperImageFromSIP::GetInstance()->SetCallBackThread(here);
        CHelperURLRecord::GetInstance()->SetCallBackThread(here);
    }
    void TearDown() override {
        // The base TearDown exits the sessions first and removes the pool after them. Here the
        // pool goes ahead of the sessions too, so no worker is still busy for a call while that
        // call is being ended.
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        TalkTest::TearDown();
    }
    // Hides the base Income rather than overriding it, so the base class's Talking() still sends
    // "Bob". The name "Caller" is what the LDAP test expects to find again when a late result is
    // dropped, and the picture URL travels inside the party record.
    void Income(int callId, const std::string& user, const std::string& picture = "") {
        host::testkit::SipParty p;
        p.display = "Caller";
        p.user = user;
        p.server = "pbx.test";
        p.pictureUrl = picture;
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
    }
    // A call from 1001 answered and talking on the answer timer.
    CTalkRoutine* Answered(int callId) {
        // Unlike Talking(), no established message or media block is posted; 501 ms of clock
        // brings the talk routine. The cast gives null if another routine is in place, so callers
        // assert the result before using it.
        Income(callId, "1001");
        talkLogic_AnswerCall(callId);
        host::Advance(501);
        return dynamic_cast<CTalkRoutine*>(Focused()->GetRoutine());
    }
    // Gives null when the id has no session or when the session is not a single call, so a test
    // can assert it before reading fields.
    static CCallInfo* CallOf(int callId) {
        auto* s = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(callId));
        return s ? s->GetCallInfo() : nullptr;
    }
    // The result the GUI's LDAP module hands back for one number.
    static NS_TA::CLdapAction* Result(const std::string& number, const std::string& name) {
        // The caller owns the action and destroys it after delivering it. Note the order in the
        // list entry: the name comes first and the number second, the reverse of this helper's
        // parameters.
        NS_TA::CLdapAction* a = TaskAction_CreateLdapAction();
        a->SetNumber(number);
        a->GetDataList()->push_back({name, number});
        a->SetTaskActionErrorType(NS_TA::TA_OK);
        return a;
    }
};
}  // namespace

TEST_F(HelpersTest, OneLdapResultRenamesEveryCallThatSearchedItAndALateOneChangesNothing) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    configParser_SetConfigInt("LDAPSwitch", 1);
    std::vector<NS_TA::CTaskActionCallbackBase*> helpers;
    // The hook takes the place of the directory search: it keeps the callback and returns true, so
    // the search counts as started and no result arrives until the test hands one over.
    host::gui::state().ldapSearch = [&](const host::gui::LdapSearch& s) {
        helpers.push_back(s.callback);
        return true;
    };
    Income(5, "1001");
    Income(6, "1001");
    for (int id : {5, 6}) {
        auto* s = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(id));
        ASSERT_TRUE(CTalklogicManager::SearchFromLDAP(s));
    }
    ASSERT_EQ(2u, helpers.size());
    NS_TA::CLdapAction* result = Result("1001", "Bob Lee");
    uint64_t mark = host::Mark();
    // Two searches are open, yet the result goes to the first callback alone. Both calls take the
    // name because both searched 1001, and one window update covers them.
    helpers[0]->OnTaskActionCallback(result);
    EXPECT_EQ("Bob Lee", CallOf(5)->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ("Bob Lee", CallOf(6)->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
    TaskAction_DestroyLdapAction(result);

    // A search of a call that ended; a new call takes its call id.
    auto* s5 = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(5));
    CTalklogicManager::SearchFromLDAP(s5);
    talkLogic_ExitSession(5);
    host::Advance(2);
    // The new call has the same id and the same number as the ended one, so neither can tell the
    // two apart. The name must stay "Caller" although the result matches on both.
    Income(5, "1001");
    result = Result("1001", "Mallory");
    mark = host::Mark();
    helpers[0]->OnTaskActionCallback(result);
    EXPECT_EQ("Caller", CallOf(5)->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
    TaskAction_DestroyLdapAction(result);
}

TEST_F(HelpersTest, URLRecordAnswersSetTheStateAndTheTip) {
    // A row holds the state before, the server's text, the state after and the tip number. The
    // text decides the outcome: "cannot be stopped now" keeps a running recording with tip 2, "box
    // is full" turns true into false with tip 4, and the two successes give tip 0.
    struct {
        bool recordingBefore;
        const char* text;
        bool recordingAfter;
        int tip;
    } rows[] = {
        {false, "Recording successfully started", true, 0},
        {true, "Recording cannot be stopped now", true, 2},
        {true, "Recording successfully stopped", false, 0},
        {true, "Sorry, the recording box is full", false, 4},
        {false, "Recording cannot be started", false, 3},
        {true, "This call cannot be recorded", false, 1},
    };
    CTalkRoutine* talk = Answered(5);
    ASSERT_TRUE(talk);
    CCallInfo* call = Focused()->GetCallInfo();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // State left by the previous row is overwritten, and the pending mark is set by hand so
        // that its clearing can be seen in each row.
        call->m_bURLRecording = row.recordingBefore;
        call->m_iURLRecordTip = 0;
        call->m_bURLRecordPending = true;
        EXPECT_TRUE(talk->ProcessURLRecord(true, row.text, true));
        EXPECT_FALSE(call->m_bURLRecordPending);
        EXPECT_EQ(row.recordingAfter, call->m_bURLRecording);
        EXPECT_EQ(row.tip, call->m_iURLRecordTip);
        host::Advance(1001);
        EXPECT_EQ(0, call->m_iURLRecordTip) << "the tip lasts a second";
    }
}

TEST_F(HelpersTest, AURLRecordKeyFetchesItsValueOncePerRequest) {
    struct {
        const char* value;
        const char* fetched;
    } rows[] = {
        {"https://127.0.0.1:9/rec?call=1", "https://127.0.0.1:9/rec?call=1"},
        {"http://127.0.0.1:9/rec", "http://127.0.0.1:9/rec"},
        {"127.0.0.1:9/rec", "http://127.0.0.1:9/rec"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // The row has to stay a reference: its address is compared with the start of the array, so
        // the first row uses the phone SetUp made and the later ones get a new one. A copy would
        // never compare equal.
        Fresh(&row == rows);
        SetKey(7, 35, row.value, 0);
        CTalkRoutine* talk = Answered(5);
        ASSERT_TRUE(talk);
        CCallInfo* call = Focused()->GetCallInfo();
        const std::string get = std::string("http GET url=\"") + row.fetched + "\" *";
        uint64_t mark = host::Mark();
        talk->SetRecord(7, 35);
        EXPECT_TRUE(call->m_bURLRecordPending);
        talk->SetRecord(7, 35);  // pending: a second press asks nothing
        host::WaitIdle();
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen(get, mark)) << Transcript(mark);
        // The failed answer clears the mark, so the key can ask again.
        EXPECT_FALSE(call->m_bURLRecordPending);
        talk->SetRecord(7, 35);
        host::WaitIdle();
        host::RunUntilIdle();
        EXPECT_EQ(2, CountSeen(get, mark)) << Transcript(mark);
    }
}

TEST_F(HelpersTest, AURLRecordRequestThatCannotStartLeavesNothingPending) {
    SetKey(7, 35, "127.0.0.1:9/rec", 0);
    CTalkRoutine* talk = Answered(5);
    ASSERT_TRUE(talk);
    CCallInfo* call = Focused()->GetCallInfo();
    const std::string get = "http GET url=\"http://127.0.0.1:9/rec\" *";
    NS_TA::CTaskActionThreadManager::SetNoWorkerForTest(true);
    uint64_t mark = host::Mark();
    talk->SetRecord(7, 35);
    // Read straight after the call, with nothing pumped in between: SetRecord itself has to take
    // back the pending mark and the key index when no worker takes the request. A mark left behind
    // would block the next press.
    EXPECT_FALSE(call->m_bURLRecordPending);
    EXPECT_EQ(-1, call->m_iURLRecordKey);
    host::WaitIdle();
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen(get, mark)) << Transcript(mark);

    // The next press asks again.
    NS_TA::CTaskActionThreadManager::SetNoWorkerForTest(false);
    talk->SetRecord(7, 35);
    EXPECT_TRUE(call->m_bURLRecordPending);
    host::WaitIdle();
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen(get, mark)) << Transcript(mark);
}

// Adds an HTTP server on this machine that replies with what a test has pushed. It is a member, so
// it outlives TearDown, and a failed start stops the test before its body runs.
class CallerPictureTest : public HelpersTest {
protected:
    void SetUp() override {
        HelpersTest::SetUp();
        ASSERT_TRUE(http_.Start());
    }
    host::peers::HttpServer http_;
};

TEST_F(CallerPictureTest, OnlyASuccessfulDownloadBecomesThePhoto) {
    // The file name joins the call id and the URL's extension: call 5 with "/face.JPG" gives
    // "/tmp/SIPPic5.JPG", while ".exe" is dropped and leaves "/tmp/SIPPic6". The 404 row must
    // leave neither a file nor a changed photo.
    struct {
        int callId;
        const char* path;
        const char* answer;
        const char* file;
        bool photo;
    } rows[] = {
        {5, "/face.JPG", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nJPEG", "/tmp/SIPPic5.JPG", true},
        {6, "/face.exe", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nJPEG", "/tmp/SIPPic6", true},
        {7, "/face.png", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", "/tmp/SIPPic7.png", false},
    };
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        http_.Push(row.answer);
        std::string url = http_.Url(row.path);
        Income(row.callId, "1001");
        ASSERT_TRUE(CallOf(row.callId));
        std::string before = CallOf(row.callId)->m_strRemotePhoto;
        uint64_t mark = host::Mark();
        // The size counts the terminating NUL, so the URL arrives as a complete C string. The
        // answer was pushed earlier because the download starts while this message is handled.
        SipMessage(0xA0046, row.callId, 3, url.c_str(), (int)url.size() + 1);
        host::WaitIdle();
        host::RunUntilIdle();
        if (row.photo) {
            EXPECT_EQ(row.file, CallOf(row.callId)->m_strRemotePhoto) << Transcript(mark);
        } else {
            EXPECT_EQ(before, CallOf(row.callId)->m_strRemotePhoto);
            EXPECT_FALSE(plat_fs::Exists(row.file));
        }
    }
}

TEST_F(CallerPictureTest, APasswordInThePictureUrlShowsInNoLine) {
    // The password holds "/", "@" and ":", the characters that delimit parts of a URL. Masking
    // that stopped at the first "@" would leave "wo:rd-Pic" in the log.
    const std::string password = "pa/ss@wo:rd-Pic";
    http_.Push("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nJPEG");
    Income(5, "1001", "http://bob:" + password + "@127.0.0.1:" + std::to_string(http_.Port()) + "/face.png");
    host::WaitIdle();
    host::RunUntilIdle();
    EXPECT_TRUE(host::testkit::Seen("log * * \"CallPic strUrl = http://***@127.0.0.1:*/face.png\""));
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find(password)) << line;
}

TEST_F(CallerPictureTest, FtpIsNotDownloadedAndALateResultOnlyReleasesTheAction) {
    Income(5, "1001");
    std::string ftp = "ftp://pictures.test/face.png";
    SipMessage(0xA0046, 5, 3, ftp.c_str(), (int)ftp.size() + 1);
    EXPECT_EQ(0, http_.Connections());

    // The call ends before the picture comes back.
    http_.Push("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nJPEG");
    // The action is built and tied to call 5 by hand, so the test can choose the moment its result
    // arrives: after the call has ended and another has taken the id.
    CSipPicAction* late = talklogic_CreateSipPicAction("/tmp/SIPPic5.png", http_.Url("/face.png").c_str());
    CHelperImageFromSIP::GetInstance()->SetCallID(late, 5);
    talkLogic_ExitSession(5);
    host::Advance(2);
    Income(5, "1001");
    std::string before = CallOf(5)->m_strRemotePhoto;
    late->SetTaskActionErrorType(NS_TA::TA_OK);
    // The download reports success and the id is in use again, so the photo may stay unchanged
    // only because the call that asked is gone. The test does not touch the action after this
    // callback.
    CHelperImageFromSIP::GetInstance()->OnTaskActionCallback(late);
    EXPECT_EQ(before, CallOf(5)->m_strRemotePhoto);
}

TEST_F(HelpersTest, AnAlertInfoRingIsChosenByTheRingFileActionAndRingsWhenItComesBack) {
    // Row 1 of the distinctive-ring table gives ring 2: the second sorted sound.
    WriteFile("/config/user/user.ini", "[AlertInfo1]\nText=Boss\nRinger=2\n");
    NS_TA::CTaskActionThreadManager::RemoveInstance();  // the next pool reads the table
    WriteFile("/phone/resource/sysdata/sound/A.wav", "RIFF");
    WriteFile("/phone/resource/sysdata/sound/B.wav", "RIFF");
    host::testkit::SipParty p;
    p.display = "Boss";
    p.user = "1001";
    p.server = "pbx.test";
    p.ringUrl = "http://127.0.0.1:9/ring.wav";
    p.ringExtra = "Boss";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
    uint64_t mark = host::Mark();
    // Posted and pumped one message at a time, since SipMessage() would run until idle and hide
    // the moment before the ring file is known. The extra text "Boss" is what matches row 1 of the
    // table.
    host::Post("app_Dalmor", 0xA000D, 5, 0, &rec, (int)sizeof rec, "sip");
    host::PumpOne();
    EXPECT_EQ(0, CountSeen("post * VPM_MSG_RING w=1 *", mark)) << "silent while the ring is looked up";
    host::WaitIdle();
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_RING w=1 l=1 text=\"/phone/resource/sysdata/sound/B.wav\\0\"", mark))
        << Transcript(mark);
}
