// The call record: defaults, the far end and its contact, action-URL data,
// downloaded pictures, and the call-log entry a session writes.
#include <string>

#include "CallInfo.h"
#include "config/config_parser.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Exercises the call record mostly on local CCallInfo objects, without SIP traffic. SetRemoteInfo
// turns a party into name, server, display name and picture, and the action URL and the call log
// are then built from those fields. The call type has to be set before SetRemoteInfo, because it
// decides whether the SIP name or the contact's name is shown. Contacts, switches and redial
// numbers live outside the record, so tests set or clear them before the step that reads them.
class CallRecordTest : public TalkTest {
protected:
    static CAccount* Account(int id) { return CAccountManager::GetInstance()->GetAccountByAccountId(id); }
};
}  // namespace

TEST_F(CallRecordTest, Defaults) {
    CCallInfo call;
    EXPECT_EQ(-1, call.m_iCallId);
    // No account is attached yet, so the account getters must cope with that and give -1, an empty
    // ring and no TLS.
    EXPECT_EQ(-1, call.GetAccountID());
    EXPECT_EQ("", call.GetAccountRing());
    EXPECT_EQ(0, call.GetBLAType());
    EXPECT_FALSE(call.IsTLSEncrypt());
    EXPECT_TRUE(call.m_bWriteCallLog);
    EXPECT_TRUE(call.m_bUseSharedLine);
    EXPECT_TRUE(call.m_bLocalVideo);
    EXPECT_EQ(-1, call.m_iVideoFlag);
    EXPECT_EQ(STOPPAGE_2, call.m_eStopPageType);
    EXPECT_EQ(430, call.m_rcRemoteVideo.bottom);
    EXPECT_EQ(192, call.m_rcLocalVideo.Width());
    // Turns edges into position and size: the remote picture's bottom edge of 430 with a height of
    // 360 puts its top at 70, and the local one starts at 608 with a width of 192, ending at 800.
    call.SetVideoPositionToVPMParam();
    EXPECT_EQ(480, call.m_tVPMParam.rcVideoRemote.width);
    EXPECT_EQ(360, call.m_tVPMParam.rcVideoRemote.height);
    EXPECT_EQ(608, call.m_tVPMParam.rcVideoLocal.x);
    call.SetCallDuration(42);
    // A zero duration is ignored, so a late report without a time cannot wipe the 42 seconds
    // already known.
    call.SetCallDuration(0);
    EXPECT_EQ(42, call.m_iDuration);
    struct {
        const char* codec;
        // The codec name must match as a whole, ignoring case: "G722" counts as HD, but "G.722"
        // and the longer "g7221" do not.
        bool hd;
    } codecs[] = {{"g722", true}, {"G722", true}, {"G.722", false}, {"g7221", false}, {"", false}};
    for (auto& c : codecs) {
        snprintf(call.m_tVPMParam.szAudioEncodeCodec, sizeof call.m_tVPMParam.szAudioEncodeCodec, "%s", c.codec);
        EXPECT_EQ(c.hd, call.IsHDTalking()) << c.codec;
    }
}

TEST_F(CallRecordTest, RemotePartyAndContactName) {
    // Written before the contact is seeded, so its picture path leads to an existing file.
    WriteFile("/data/photo/bob.jpg", "JPEG");
    dirtest::SeedContact({"Bob Contact", "1001", "", "", "", "/data/photo/bob.jpg", 0});
    struct Row {
        int contactFirst;
        CALL_TYPE type;
        const char* sipDisplay;
        // The SIP name wins only on an outgoing call, when it is not empty and contacts do not
        // come first. The other rows each break one of these conditions and show the contact.
        const char* shown;
    } rows[] = {
        {0, CT_OUTGOING, "Bob SIP", "Bob SIP"},      {0, CT_INCOMING, "Bob SIP", "Bob Contact"},
        {0, CT_OUTGOING, "", "Bob Contact"},         {1, CT_OUTGOING, "Bob SIP", "Bob Contact"},
    };
    for (const Row& r : rows) {
        configParser_SetConfigInt("ContactDisplayFirst", r.contactFirst);
        CCallInfo call;
        call.m_eCallType = r.type;
        sipua_user_info_t party = MakeSipUserInfo(r.sipDisplay, "\"1001\"", "pbx.example\t");
        EXPECT_TRUE(call.SetRemoteInfo(&party, false));
        EXPECT_EQ("1001", call.m_tRemoteInfo.m_strName) << "quotes and tabs trimmed";
        EXPECT_EQ("pbx.example", call.m_tRemoteInfo.m_strServer);
        EXPECT_EQ(r.shown, call.m_tRemoteInfo.m_strDisplayName) << r.contactFirst << " " << r.type;
        // The picture comes from the contact even in the first row, where the name shown is the
        // SIP one.
        EXPECT_EQ("/data/photo/bob.jpg", call.m_strRemotePhoto);
    }

    // The same party again changes nothing and looks nothing up: a contact
    // seeded after the first look-up leaves the name alone.
    CCallInfo call;
    call.m_eCallType = CT_INCOMING;
    sipua_user_info_t party = MakeSipUserInfo("Carol", "1002", "pbx.example");
    ASSERT_TRUE(call.SetRemoteInfo(&party, false));
    call.m_strRealNumber = "1002";
    // On an incoming call a found contact would replace "Carol", so the unchanged name shows that
    // no second look-up took place.
    dirtest::SeedContact({"Carol Contact", "1002", "", "", "", "", 0});
    EXPECT_FALSE(call.SetRemoteInfo(&party, false));
    EXPECT_EQ("1002", call.m_strRealNumber);
    EXPECT_EQ("Carol", call.m_tRemoteInfo.m_strDisplayName);
    EXPECT_FALSE(call.SetRemoteInfo(nullptr, false));
    // Keeps Carol as the original party. The second call, made after Dave has replaced her, must
    // not overwrite what is already stored.
    call.SetOriginalRemoteInfo();
    sipua_user_info_t other = MakeSipUserInfo("Dave", "1003", "pbx.example");
    call.SetRemoteInfo(&other, false);
    call.SetOriginalRemoteInfo();
    EXPECT_EQ("1002", call.m_tOriginalRemoteInfo.m_strName) << "the first party is kept";

    // Remote and BroadSoft phonebooks are asked only when switched on.
    doubles::SetRemoteContact("1004", "Remote Eve");
    dirtest::SeedBroadSoftPersonal("1005", "Bst Frank");
    EXPECT_EQ("", CTalklogicManager::GetNameFromContact("1004", true));
    configParser_SetConfigInt("SearchNameFromRemoteSwitch", 1);
    // The remote phonebook needs both the switch and the true argument; the same number with false
    // finds nothing.
    EXPECT_EQ("Remote Eve", CTalklogicManager::GetNameFromContact("1004", true));
    EXPECT_EQ("", CTalklogicManager::GetNameFromContact("1004", false));
    EXPECT_EQ("", CTalklogicManager::GetNameFromContact("1005", false));
    configParser_SetConfigInt("BSFTActive", 1);
    // The BroadSoft directory depends on its own switch and answers even with a false argument.
    EXPECT_EQ("Bst Frank", CTalklogicManager::GetNameFromContact("1005", false));
    EXPECT_EQ("", CTalklogicManager::GetNameFromContact("", true));
}

TEST_F(CallRecordTest, ActionUrlDataOfACall) {
    struct Row {
        CALL_TYPE type;
        // Just an outgoing call reports "out"; forwarded and missed calls count as incoming.
        const char* direction;
    } rows[] = {{CT_OUTGOING, "out"}, {CT_INCOMING, "in"}, {CT_FORWARDCALL, "in"}, {CT_MISSCALL, "in"}};
    for (const Row& r : rows) {
        CCallInfo call;
        // Supplies the active and local fields of the URL; without an account no request is sent
        // at all, as the last check shows.
        call.m_pSipAccount = Account(0);
        call.m_eCallType = r.type;
        call.m_iCallId = 77;
        call.m_iDuration = 12;
        sipua_user_info_t party = MakeSipUserInfo("Bob", "1001", "pbx.example");
        call.SetRemoteInfo(&party, false);
        uint64_t mark = host::Mark();
        call.SendActionURL(17, nullptr);
        EXPECT_EQ(1, autest::Sent(std::string("http GET url=\"http://au.test/e17?active_url=sip:alice@pbx.example"
                                           "&active_user=alice&active_host=pbx.example"
                                           "&local=sip:alice@pbx.example&display_local=alice"
                                           "&remote=sip:1001@pbx.example&display_remote=Bob&call_id=77"
                                           "&duration=12&callDirection=") +
                                   r.direction + "&callNumber=1001\" *",
                               mark))
            << Transcript(mark);
    }
    CCallInfo none;
    uint64_t mark = host::Mark();
    none.SendActionURL(17, nullptr);
    EXPECT_EQ(0, autest::Sent("http GET url=\"http://au.test/*\" *", mark)) << "no account, no event";
}

TEST_F(CallRecordTest, OnlyADownloadedPictureGoesWithTheRecord) {
    struct Row {
        // The prefix must stand at the very start of the path: the second row holds
        // "/tmp/SIPPic3.jpg" further in and must keep its file.
        const char* path;
        bool removed;
    } rows[] = {{"/tmp/SIPPic3.jpg", true}, {"/tmp/cache/tmp/SIPPic3.jpg", false}, {"/data/SIPPic3.jpg", false}};
    for (const Row& r : rows) {
        WriteFile(r.path, "jpeg");
        {
            // The inner block ends the record's life before the file is looked for, since the
            // removal happens in its destructor.
            CCallInfo call;
            call.m_strRemotePhoto = r.path;
            sipua_user_info_t party = MakeSipUserInfo("", "1001", "pbx.example");
            call.SetRemoteInfo(&party, false);
            // There is no contact picture to take over, so the path survives SetRemoteInfo just
            // for the downloaded file and is dropped for the others.
            EXPECT_EQ(r.removed, call.m_strRemotePhoto == r.path) << "a downloaded picture is kept for the call";
        }
        EXPECT_EQ(!r.removed, plat_fs::Exists(r.path)) << r.path;
    }
}

TEST_F(CallRecordTest, CallLogEntryAndRedialMemory) {
    configParser_SetConfigInt("SaveCallLogSwitch", 1);
    struct Row {
        CALL_TYPE type;
        // A successful pickup is placed as an outgoing call but logged as type 2, and its number
        // goes to call return instead of redial. A failed one leaves no trace in the log or either
        // number.
        TALK_CALLOUT_TYPE callout;
        bool pickupFailed;
        const char* logged;  // pattern, null: nothing
        const char* redial;
        const char* callReturn;
    } rows[] = {
        {CT_OUTGOING, TCT_NORMAL, false, "gui CallLog_AddLog type=1 * number=\"1001\" server=\"pbx.example\" display=\"Bob\" *",
         "1001", ""},
        {CT_INCOMING, TCT_NORMAL, false, "gui CallLog_AddLog type=2 * local=\"alice\" *", "", "1001"},
        {CT_OUTGOING, TCT_PICKUP, true, nullptr, "", ""},
        {CT_OUTGOING, TCT_PICKUP, false, "gui CallLog_AddLog type=2 *", "", "1001"},
        {CT_UNKNOWN, TCT_NORMAL, false, nullptr, "", ""},
    };
    for (const Row& r : rows) {
        // Both numbers are kept in the configuration and would otherwise carry over from the row
        // before.
        configParser_SetConfigString("RedialNumber", "");
        configParser_SetConfigString("CallReturnNumber", "");
        CSingleSession session;
        CCallInfo call;
        call.m_pSipAccount = Account(0);
        call.m_eCallType = r.type;
        call.m_eTalkCallOutType = r.callout;
        call.m_bPickupFailed = r.pickupFailed;
        sipua_user_info_t party = MakeSipUserInfo("Bob", "1001", "pbx.example");
        call.SetRemoteInfo(&party, false);
        call.SetOriginalRemoteInfo();
        uint64_t mark = host::Mark();
        session.SaveCallLog(&call, "", "");
        // A row without a pattern counts log entries of all kinds and expects none, so an entry
        // with unexpected contents fails it too.
        EXPECT_EQ(r.logged ? 1 : 0, CountSeen(r.logged ? r.logged : "gui CallLog_AddLog *", mark))
            << r.type << Transcript(mark);
        EXPECT_EQ(r.redial, configParser_GetConfigString("RedialNumber"));
        EXPECT_EQ(r.callReturn, configParser_GetConfigString("CallReturnNumber"));
    }
}
