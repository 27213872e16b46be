// Transfer, recall, conference, swap and park of talking calls.
#include <functional>
#include <string>

#include "BeTransferredSession.h"
#include "DsskeyBindManager.h"
#include "LocalConfSession.h"
#include "NetworkConfRoutine.h"
#include "RecallRoutine.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/gui_state.h"
#include "records.h"
#include "sip_client.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::FoundInOrder;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Common base of the fixtures below. Its helpers reach sessions by call id and count messages
// posted to account 0's SIP client from a mark onward; a mark of 0 counts from the start of the
// test. Messages to account 1's client are not counted.
class TransferTest : public TalkTest {
protected:
    // C1 (call 5) held and C2 (call 6) talking, both on account 0.
    void TwoCalls() {
        // With call waiting on, call 6 can come in beside call 5; answering it is what leaves call
        // 5 held.
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        Talking(5);
        Talking(6, "1003");
        talkLogic_SetFocusSessionByID(ByCall(6)->GetSessionID());
        // Lets the 300 ms in which a repeated resume is dropped run out, so that the first hold or
        // resume of a test takes effect.
        host::Advance(301);
    }
    // Null once the call has no routine left, so it also serves to ask whether a call still
    // exists. For a conference party it gives the party's own session, not the conference.
    static CSingleSession* ByCall(int callId) {
        CBaseRoutine* r = SM()->FindRoutineByCallID(callId);
        return r ? r->GetSession() : nullptr;
    }
    // Null both for an unknown call and for one whose routine is not a talking one, such as a
    // recall.
    static CTalkRoutine* TalkOf(int callId) {
        return dynamic_cast<CTalkRoutine*>(SM()->FindRoutineByCallID(callId));
    }
    static int Sip(UINT id, uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", id), mark).size();
    }
    // The two calls joined in a local conference, a line key each.
    CLocalConfSession* Conference() {
        // The keys are set before the calls start, so each call finds a free one as it comes in.
        LineKey(0, 0);
        LineKey(1, 0);
        TwoCalls();
        // Action 17 on the focused call joins it with the held one. The short advance lets the
        // queued change of sessions happen before the focus is read; the result is null if no
        // conference was formed.
        Action(talkLogic_GetFocusedSessionID(), 17);
        host::Advance(2);
        return dynamic_cast<CLocalConfSession*>(SM()->GetFocusedSession());
    }
    // The far end of call `from` transfers the phone to call `to`.
    void TransferredTo(int from, int to, const char* user) {
        host::testkit::SipParty target;
        target.user = user;
        target.server = "pbx.test";
        // This message carries the plain party record, so it is taken out of the extended one. The
        // wparam is the existing call and the lparam the id the call to the target will have.
        sipua_user_info_t party = host::testkit::ExtUserInfo(target).party;
        SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, (WPARAM)from, to, &party, (int)sizeof party);
        host::Advance(2);
    }
    static int SipW(UINT id, int w, uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", id).W(w), mark).size();
    }
};
}  // namespace

TEST_F(TransferTest, BlindTransferHoldsWaitsSendsTheTargetAndHidesTheCall) {
    CDssKeyLine* line = LineKey(0, 0);
    int session = Talking(5);
    ASSERT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(SM()->GetSession(session), true));
    uint64_t mark = host::Mark();
    // The empty number is tried first on the same call, so the transfer that follows also shows
    // that the refused attempt left the call usable.
    talkLogic_BlindTransfer("");
    host::RunUntilIdle();
    EXPECT_EQ(0, Sip(SIP_MSG_HOLD, mark)) << "an empty number does nothing";

    talkLogic_BlindTransfer("1002");
    host::RunUntilIdle();
    // The call is held first, then a second passes, then the transfer goes out. The lparam is -1
    // because there is no second call; an attended transfer carries that call's id there. The bare
    // number 1002 is completed with the account's server.
    EXPECT_SEEN_IN_ORDER("post app_Dalmor->app_sipClient0 0x40006 SIP_MSG_HOLD w=5 l=1", "sleep 1000",
                         "post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=5 l=-1 "
                         "text=\"sip:1002@pbx.example\\0\"");
    CBaseSession* s = SM()->GetSession(session);
    ASSERT_TRUE(s);
    // While the result is awaited the session lives on hidden: it can be found by id, but it has
    // given up its line key and the count of visible sessions is 0.
    EXPECT_TRUE(s->IsHide());
    EXPECT_EQ(SESSION_TALKING_TRAN, s->GetSessionState());
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(s, true));
    EXPECT_EQ(0, SM()->GetSessionListSize(true));
}

TEST_F(TransferTest, ABlindTransferEndsOnSuccessOrAfter120sWithoutAResult) {
    // On success the switch decides whether the phone sends a hang-up itself. Without a result the
    // phone gives up and hangs up although the switch is 0.
    struct {
        int hangUpAfterSuccess;
        bool answered;  // a success result, else no result at all
        int hangUps;
    } rows[] = {{0, true, 0}, {1, true, 1}, {0, false, 1}};
    for (const auto& row : rows) {
        configParser_SetConfigInt("HangUpAfterSuccessTrans", row.hangUpAfterSuccess);
        Talking(5);
        talkLogic_BlindTransfer("1002");
        host::RunUntilIdle();
        uint64_t mark = host::Mark();
        if (row.answered) {
            SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 0);
        } else {
            // The two steps bracket the 120 s limit: at 119990 ms the call must still be there,
            // and 20 ms later, at 120010 ms, it must be on its way out.
            host::Advance(119990);
            EXPECT_EQ(1, Sessions()) << "still waiting";
            host::Advance(20);
        }
        host::Advance(2);
        EXPECT_EQ(0, Sessions()) << row.hangUpAfterSuccess << row.answered;
        EXPECT_EQ(row.hangUps, Sip(SIP_MSG_HANGUP, mark))
            << row.hangUpAfterSuccess << row.answered << Transcript(mark);
    }
}

TEST_F(TransferTest, AFailedBlindTransferRecallsTheCallOnALineKeyAndAnsweringResumesIt) {
    CDssKeyLine* line = LineKey(0, 0);
    // Five seconds is below the 6000 ms waited further down, so an automatic refuse would show up
    // there if a recall were treated like an ordinary incoming call.
    configParser_SetConfigInt("AutoRefuseTime", 5);
    int session = Talking(5);
    talkLogic_BlindTransfer("1002");
    host::RunUntilIdle();
    uint64_t mark = host::Mark();
    // An lparam of 0 reports success and 1 a failure. The failure brings back the same session,
    // visible again and on its old line key, and it rings like an incoming call.
    SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 1);
    host::Advance(2);
    CSingleSession* s = Focused();
    ASSERT_TRUE(s);
    EXPECT_EQ(session, s->GetSessionID());
    EXPECT_FALSE(s->IsHide());
    EXPECT_EQ(SESSION_RECALL, s->GetSessionState());
    EXPECT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(s, true));
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_RING *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgRingingUI\" * recall=1 *", mark))
        << Transcript(mark);

    // The forward key does nothing; no automatic refuse comes.
    CDssKey* fwd = SetKey(3, 2, "1009", 0);
    mark = host::Mark();
    bool update = true;
    s->ProcessNoBindDsskey(fwd, update);
    host::Advance(6000);
    EXPECT_EQ(0, CountSeen("post app_Dalmor->app_sipClient0 *", mark)) << Transcript(mark);
    ASSERT_EQ(s, Focused());

    mark = host::Mark();
    EXPECT_TRUE(talkLogic_AnswerCall(5));
    host::Advance(2);
    // A hold message with lparam 1 holds and with 0 resumes. Answering a recall therefore sends a
    // resume for call 5 and clears the local hold mark.
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(0), mark).size())
        << Transcript(mark);
    EXPECT_EQ(0, Sip(SIP_MSG_ACCEPT, mark)) << "the call exists: no accept";
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(session));
    EXPECT_FALSE(Focused()->GetCallInfo()->m_bLocalHold);
}

// ---- local conference

class LocalConfTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        // The keys come before the calls, so call 5 sits on the first and call 6 on the second;
        // the split test relies on that pairing.
        first = LineKey(0, 0);
        second = LineKey(1, 0);
        TwoCalls();
    }
    // Joins the two calls SetUp left behind. The result is null when the focus is not on a
    // conference afterwards, so tests assert it.
    CLocalConfSession* Join() {
        Action(talkLogic_GetFocusedSessionID(), 17);
        host::Advance(2);
        return dynamic_cast<CLocalConfSession*>(SM()->GetFocusedSession());
    }
    // Gives the key bound to the session itself. A party of a conference has none, even where its
    // host lookup finds one.
    static CDssKey* KeyOf(CBaseSession* s) {
        return CDsskeyBindManager::GetInstance()->GetDsskeyBySession(s, true);
    }
    CDssKeyLine* first = nullptr;
    CDssKeyLine* second = nullptr;
};

TEST_F(LocalConfTest, TwoCallsJoinedMixOnTheVoiceModuleAndTheHeldPartyResumes) {
    uint64_t mark = host::Mark();
    CLocalConfSession* conf = Join();
    ASSERT_TRUE(conf) << Transcript(mark);
    EXPECT_EQ(SESSION_LOCALCONF, talkLogic_GetSessionStateBySessionID(conf->GetSessionID()));
    EXPECT_EQ(2, conf->GetCountOfConfParty());
    // The extra data are the two call ids as 32-bit little-endian numbers: 05000000 is 5 and
    // 06000000 is 6. The wparam is the number of parties, and lparam 1 starts the mix.
    EXPECT_EQ(
        1,
        CountSeen("post app_Dalmor->vaServer 0x70004 VPM_MSG_CONFERENCE w=2 l=1 size=8 hex=0500000006000000",
                  mark))
        << Transcript(mark);
    // Call 5 was held by the second call and has to be resumed to be heard. Call 6 was talking, so
    // any hold message for it would interrupt it for nothing.
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(0), mark).size());
    EXPECT_EQ(0, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(6), mark).size())
        << "the talking party stays as it is";
    EXPECT_EQ(
        1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgConferenceUI\" * parties=2 calls=\"5,6\" secure=0",
                     mark))
        << Transcript(mark);
    // The first party's line key is the conference's; the other party has none.
    EXPECT_EQ(first, KeyOf(conf));
    EXPECT_EQ(nullptr, KeyOf(ByCall(5)));
    EXPECT_EQ(nullptr, KeyOf(ByCall(6)));
    EXPECT_EQ(first, CDsskeyBindManager::GetInstance()->GetHostDsskeyBySession(ByCall(5)));
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetHostDsskeyBySession(ByCall(6)));
}

TEST_F(LocalConfTest, TheFocusedConferenceCountsAsTalking) {
    ASSERT_TRUE(Join());
    EXPECT_TRUE(talkLogic_IsSessionInTalking());
    // The first flag starts at the opposite of the expected value, so a function that wrote
    // nothing would fail here.
    bool talking = false, colour = true;
    talkLogic_GetTalkAndColorRingbackStatus(talking, colour);
    EXPECT_TRUE(talking);
}

TEST_F(LocalConfTest, AReplacedPartyIsMixedAgainUnderItsNewCallId) {
    ASSERT_TRUE(Join());
    uint64_t mark = host::Mark();
    // The far end's call 6 becomes call 16. The mix has to be started again with the new id, so
    // the second number in the data changes from 06000000 to 10000000, which is hexadecimal for
    // 16.
    SipMessage(PHONE_MSG_CALL_REPLACED, 6, 16);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->vaServer 0x70004 VPM_MSG_CONFERENCE w=2 l=1 size=8 hex=0500000010000000",
                           mark))
        << Transcript(mark);
}

TEST_F(LocalConfTest, HoldStopsTheMixAndASecondResumeWithin300msIsDropped) {
    CLocalConfSession* conf = Join();
    ASSERT_TRUE(conf);
    int id = conf->GetSessionID();
    // Joining resumes a party, so the 300 ms are waited out before the timing of holds and resumes
    // is tested.
    host::Advance(301);
    uint64_t mark = host::Mark();
    // One message stops the mix on the voice module, and each of the two parties gets its own
    // hold.
    Action(id, 12);
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_CONFERENCE w=2 l=0 *", mark)) << Transcript(mark);
    EXPECT_EQ(2, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).L(1), mark).size())
        << Transcript(mark);
    EXPECT_TRUE(conf->IsInHold());

    mark = host::Mark();
    // The first resume and the hold after it both count. The second resume comes 100 ms later,
    // inside the 300 ms, and is dropped, so one start and one stop are seen and the conference
    // ends up held.
    Action(id, 13);
    Action(id, 12);
    host::Advance(100);
    Action(id, 13);
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_CONFERENCE w=2 l=1 *", mark)) << "the second resume is dropped";
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_CONFERENCE w=2 l=0 *", mark)) << "the hold is carried out";
    EXPECT_TRUE(conf->IsInHold());
    // The end key of a held conference's screen (wparam 2) leaves it.
    Action(id, 6, 2);
    ASSERT_EQ(conf, SM()->GetSession(id));
    EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark));
    // Once more than 300 ms have passed, the same resume goes through, so the drop depends on time
    // and leaves no lasting state.
    host::Advance(301);
    mark = host::Mark();
    Action(id, 13);
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_CONFERENCE w=2 l=1 *", mark)) << Transcript(mark);
}

TEST_F(LocalConfTest, SplitLeavesBothCallsHeldEachWithItsLineKey) {
    CLocalConfSession* conf = Join();
    ASSERT_TRUE(conf);
    uint64_t mark = host::Mark();
    // Action 18 takes the conference apart. The calls come back visible but held, so neither
    // starts talking unasked, and the focus goes to the first party.
    Action(conf->GetSessionID(), 18);
    host::Advance(2);
    EXPECT_EQ(2, Sessions());
    CSingleSession* c1 = ByCall(5);
    CSingleSession* c2 = ByCall(6);
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(c1->IsInHold() && c2->IsInHold());
    EXPECT_FALSE(c1->IsHide() || c2->IsHide());
    EXPECT_EQ(first, KeyOf(c1));
    EXPECT_EQ(second, KeyOf(c2));
    EXPECT_EQ(c1, SM()->GetFocusedSession());
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_CONFERENCE w=2 l=0 *", mark)) << Transcript(mark);
}

TEST_F(LocalConfTest, APartyLeavingLeavesTheOtherTalkingWithTheKeyAndTheFocus) {
    // Both directions are tried because the parties are not alike: the conference's key came from
    // call 5. Whichever call stays must end up with that key.
    for (int leaving : {6, 5}) {
        if (leaving == 5) {
            // The second pass needs a new phone. SetUp also assigns the key pointers again, which
            // keeps the comparison below from using a key of the phone before.
            TearDown();
            SetUp();
        }
        int staying = leaving == 6 ? 5 : 6;
        ASSERT_TRUE(Join());
        uint64_t mark = host::Mark();
        SipMessage(PHONE_MSG_CALL_FINISHED, leaving, 0);
        host::Advance(2);
        ASSERT_EQ(1, Sessions()) << Transcript(mark);
        CSingleSession* rest = ByCall(staying);
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest, SM()->GetFocusedSession());
        EXPECT_FALSE(rest->IsHide());
        EXPECT_EQ(first, KeyOf(rest)) << leaving;
        // The order matters: first the mix stops, then the remaining call's voice channel is
        // stopped and started again by itself. With call 6 leaving, both talk messages carry w=5.
        EXPECT_SEEN_IN_ORDER("post * VPM_MSG_CONFERENCE w=2 l=0 *",
                             "post * VPM_MSG_TALK w=" + std::to_string(staying) + " l=0",
                             "post * VPM_MSG_TALK w=" + std::to_string(staying) + " l=1 *");
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgTalkingUI\" * call=" +
                                   std::to_string(staying) + " *",
                               mark))
            << Transcript(mark);
    }
}

TEST_F(LocalConfTest, EndingWithTheTransferSwitchHandsTheFarEndsToEachOther) {
    configParser_SetConfigInt("TranAfterConfExitSwitch", 1);
    CLocalConfSession* conf = Join();
    ASSERT_TRUE(conf);
    uint64_t mark = host::Mark();
    Action(conf->GetSessionID(), 6);
    host::Advance(2);
    EXPECT_EQ(0, Sessions());
    // Call 5 is told to transfer to call 6, with the number and server of call 6's far end as the
    // target. The hang-up of call 5 follows a second later, so the transfer is sent while that
    // call still exists.
    EXPECT_SEEN_IN_ORDER(
        "post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=5 l=6 text=\"sip:1003@pbx.test\\0\"",
        "sleep 1000", "post app_Dalmor->app_sipClient0 0x40004 SIP_MSG_HANGUP w=5 l=0");
    // The hang-up counted here is the one from the sequence above. A further one from ending the
    // two party sessions would cut off the far ends just joined.
    EXPECT_EQ(1, Sip(SIP_MSG_HANGUP, mark)) << "the parties end without a hang-up: " << Transcript(mark);

    // Without the switch both calls are hung up.
    configParser_SetConfigInt("TranAfterConfExitSwitch", 0);
    // The first half ended both calls, so two new ones are set up on the same phone before the
    // switch is tried in its other position.
    TwoCalls();
    conf = Join();
    ASSERT_TRUE(conf);
    mark = host::Mark();
    Action(conf->GetSessionID(), 6);
    EXPECT_EQ(0, Sip(SIP_MSG_TRANSFER, mark));
    EXPECT_EQ(2, Sip(SIP_MSG_HANGUP, mark));
}

TEST_F(TransferTest, SwapResumesTheOtherCallAndHoldsThisOne) {
    TwoCalls();
    uint64_t mark = host::Mark();
    // Action 14 is given to the talking call and acts on both: call 5 gets a resume, call 6 a
    // hold, and the focus moves to call 5.
    Action(talkLogic_GetFocusedSessionID(), 14);
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(0), mark).size())
        << Transcript(mark);
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(6).L(1), mark).size());
    EXPECT_EQ(ByCall(5), SM()->GetFocusedSession());
}

// ---- the transfer-failed alert

class AlertTest : public TransferTest {
protected:
    // C1 transferred to C2 (an attended transfer from action 49), waiting for the result.
    void SetUp() override {
        TransferTest::SetUp();
        TwoCalls();
        // Action 49 runs on the call to be transferred and takes the other call's session id, not
        // its call id, as wparam. Each test starts with the request sent and no result yet.
        Action(ByCall(5)->GetSessionID(), 49, ByCall(6)->GetSessionID());
    }
    static int Tones(uint64_t mark) { return CountSeen("post * VPM_MSG_TONE w=38 l=1", mark); }
    // Walks the clock by ms in 1 s steps and gives the tones heard.
    static int TonesOver(int ms) {
        uint64_t mark = host::Mark();
        // Steps of one second let a repeating timer expire and be handled at its own time. The
        // mark is taken here, so tones from before the walk are not counted.
        for (int t = 0; t < ms; t += 1000) host::Advance(1000);
        return Tones(mark);
    }
    static CTalkRoutine* C1() { return TalkOf(5); }
};

TEST_F(AlertTest, TheAlertTonesEveryFiveSecondsForAMinuteAndEachAlertCountsItsOwnTones) {
    // With the handset off the hook the alert is heard as tones; the hands-free test below leaves
    // this out and gets a ring instead.
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    host::RunUntilIdle();
    EXPECT_EQ(1, Sip(SIP_MSG_TRANSFER, 0));
    uint64_t mark = host::Mark();
    SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 1);
    EXPECT_EQ(1, Tones(mark)) << "a tone when it starts: " << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * tranfailed=1 *", mark)) << Transcript(mark);
    // One tone comes at the start and one at each 5 s expiry: 55000 / 5000 gives 11. The expiry at
    // 60 s is the 12th, so the whole alert has 13 tones.
    EXPECT_EQ(11, TonesOver(55000));
    ASSERT_TRUE(C1()->IsTranFailed());
    EXPECT_EQ(1, TonesOver(5000)) << "the 12th expiry plays and ends the alert";
    EXPECT_FALSE(C1()->IsTranFailed());
    // The end of the alert also ends the pending state of the transfer, so the call can be used
    // normally again.
    EXPECT_FALSE(C1()->IsTransferPending());
    EXPECT_EQ(0, TonesOver(10000));

    // Dismissed after two expiries: the next alert still runs its full minute.
    C1()->AlertForTransFailed(false);
    EXPECT_EQ(2, TonesOver(10000));
    // Action 23 dismisses the alert by hand. The silence afterwards shows that its timer was
    // stopped along with it.
    Action(ByCall(5)->GetSessionID(), 23);
    EXPECT_FALSE(C1()->IsTranFailed());
    EXPECT_EQ(0, TonesOver(10000));
    // If the two expiries of the dismissed alert still counted, this one would end after 10 more,
    // at 50 s. It must still be on at 55 s and end with the tone at 60 s.
    mark = host::Mark();
    C1()->AlertForTransFailed(false);
    EXPECT_EQ(1 + 11, [&] { return Tones(mark) + TonesOver(55000); }());
    EXPECT_TRUE(C1()->IsTranFailed());
    EXPECT_EQ(1, TonesOver(5000));
    EXPECT_FALSE(C1()->IsTranFailed());
}

TEST_F(AlertTest, TheQuickAlertEndsAtThreeSecondsAndAnySipMessageEndsAnAlert) {
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    host::RunUntilIdle();
    uint64_t mark = host::Mark();
    C1()->AlertForTransFailed(true);
    // The edge is checked to the millisecond: still on at 2999 ms, over at 3000 ms. Two tones in
    // all are heard for this short form.
    host::Advance(2999);
    EXPECT_TRUE(C1()->IsTranFailed());
    host::Advance(1);
    EXPECT_FALSE(C1()->IsTranFailed());
    EXPECT_EQ(2, Tones(mark)) << Transcript(mark);
    EXPECT_EQ(0, TonesOver(6000));

    C1()->AlertForTransFailed(false);
    // A callee-id message says nothing about the transfer, yet its arrival for this call is enough
    // to end the alert and its timer.
    SipMessage(PHONE_MSG_CALLEE_ID, 5, 0);
    EXPECT_FALSE(C1()->IsTranFailed());
    EXPECT_EQ(0, TonesOver(6000));
}

TEST_F(AlertTest, OnHandsFreeWithoutATalkingCallTheAlertRingsOnceForAMinute) {
    uint64_t mark = host::Mark();
    SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 1);
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_RING w=1 l=1 *", mark)) << Transcript(mark);
    EXPECT_EQ(0, Tones(mark));
    // The result was delivered before the clock moved, so 59999 ms is the last moment of the
    // minute. The single millisecond after it ends the alert and sends the ring's stop message.
    host::Advance(59999);
    EXPECT_TRUE(C1()->IsTranFailed());
    mark = host::Mark();
    host::Advance(1);
    EXPECT_FALSE(C1()->IsTranFailed());
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_RING w=0 l=0", mark)) << Transcript(mark);
    EXPECT_EQ(0, Tones(mark));
}

// ---- park

TEST_F(TransferTest, TheParkScreenParksOnTheTypedTargetOrTheRegisterName) {
    // The scripted server has to answer before the first park, since a park first asks for the
    // list of calls and takes the id c1 from it for its own request.
    ArmXsi();
    int session = Talking(5);
    uint64_t mark = host::Mark();
    // On a talking call action 3 opens the park screen; once that screen is open, the same action
    // confirms it. Action 6 here closes the screen and leaves the call alone.
    Action(session, 3);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=6 number=\"\" *", mark))
        << Transcript(mark);
    Action(session, 6);
    EXPECT_EQ(1, SM()->GetSessionListSize(true)) << "back closes the park screen only";
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgTalkingUI\" *", mark)) << Transcript(mark);

    mark = host::Mark();
    Action(session, 42);
    std::string typed = "8001";
    // The typed text is passed as a pointer to a std::string, which has to stay alive until the
    // action returns.
    Action(session, TALK_ACTION_TEXT_CHANGE, 0, 0, &typed);
    Action(session, 3);
    EXPECT_EQ(1, Parks("8001", mark))
        << Transcript(mark);
    // The first of the two opens the screen and the second confirms it with nothing typed. Account
    // 0's register name, alice, is then the target.
    Action(session, 42);
    Action(session, 42);
    EXPECT_EQ(1, Parks("alice", mark))
        << "an empty target parks on the register name: " << Transcript(mark);
    // Group park needs no target, so it is sent at once without a screen.
    Action(session, 43);
    EXPECT_EQ(1, GroupParks(mark))
        << Transcript(mark);
}

TEST_F(TransferTest, AParkFailureHoldsTheCallAndShowsItsTextUntilDismissed) {
    int session = Talking(5);
    // Both ways of dismissing are tried on the same call. The hold is checked in the first round
    // alone, because the call is already held when the second failure comes.
    for (int dismiss : {23, 48}) {
        uint64_t mark = host::Mark();
        std::string text = "Park Failed:busy";
        host::Post("app_Dalmor", CALLPARK_MSG_PARK_FAILED, 5, 0, text.c_str(), (int)text.size() + 1);
        host::RunUntilIdle();
        if (dismiss == 23) {
            EXPECT_EQ(1,
                      (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(1), mark).size())
                << Transcript(mark);
        }
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * parkfailed=1 parktext=\"Park Failed:busy\" *", mark))
            << Transcript(mark);
        mark = host::Mark();
        Action(session, dismiss);
        // Dismissing has to clear the text as well as the flag, so that an old reason cannot show
        // up with the next failure.
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * parkfailed=0 parktext=\"\" *", mark))
            << Transcript(mark);
    }
}

// ---- DSS keys of a talking call

TEST_F(TransferTest, ALineKeyTogglesHoldButDoesNotResumeACallWhoseTransferIsPending) {
    CDssKeyLine* line = LineKey(0, 0);
    Talking(5);
    CSingleSession* s = ByCall(5);
    bool update = true;
    uint64_t mark = host::Mark();
    // The key is handed straight to the session, as if pressed while that call has the focus.
    // Holding the call also opens a second session, a dial screen, which takes the focus.
    EXPECT_TRUE(s->ProcessFocusSessionInDsskey(line, update));
    host::RunUntilIdle();
    EXPECT_TRUE(s->IsInHold());
    EXPECT_GE((int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(1), mark).size(), 1);
    // Held, the key opens a dial screen on the call's account.
    ASSERT_EQ(2, Sessions());
    ASSERT_EQ(SESSION_DIALING, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()));
    // The dial screen is closed first, so the focus returns to the held call; the wait then takes
    // the second key press out of the 300 ms guard.
    Action(talkLogic_GetFocusedSessionID(), 6);
    ASSERT_EQ(s, SM()->GetFocusedSession());
    host::Advance(301);
    EXPECT_TRUE(s->ProcessFocusSessionInDsskey(line, update));
    host::RunUntilIdle();
    EXPECT_FALSE(s->IsInHold());

    // Pending after an attended transfer from the held call: the key leaves it held.
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Talking(6, "1003");
    host::Advance(301);
    // The second call put this one on hold, and the attended transfer leaves it held while the
    // result is awaited. A resume now would interfere with the transfer, so the key must send
    // none.
    Action(s->GetSessionID(), 49, ByCall(6)->GetSessionID());
    ASSERT_TRUE(TalkOf(5)->IsTransferPending());
    ASSERT_TRUE(s->IsInHold());
    mark = host::Mark();
    s->ProcessFocusSessionInDsskey(line, update);
    host::RunUntilIdle();
    EXPECT_TRUE(s->IsInHold());
    EXPECT_EQ(0, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(0), mark).size())
        << Transcript(mark);
}

// ---- consultation calls

class ConsultTest : public TransferTest {
protected:
    // C1 (call 5) talking, then a consultation call to 1002 that the canned client answers.
    int Consult(int ringbackMs = 100, int establishedMs = 1000) {
        Talking(5);
        host::testkit::SipAnswer answer;
        answer.ringbackAfterMs = ringbackMs;
        answer.establishedAfterMs = establishedMs;
        host::testkit::AnswerInvites("app_sipClient0", answer);
        talkLogic_AttendedTransfer("1002");
        host::RunUntilIdle();
        // Waits 100 ms past the last expected answer: 1100 ms for a call that gets through with
        // the default times, 200 ms for one that rings back after 100 ms and goes no further.
        host::Advance(establishedMs > 0 ? establishedMs + 100 : ringbackMs + 100);
        CSingleSession* s = Focused();
        return s && s->GetCallInfo() ? s->GetCallInfo()->m_iCallId : -1;
    }
    // Builds the pattern of a transfer message: w is the call to transfer, l the consultation's id
    // or -1, and the text ends with the NUL that is part of the data.
    static std::string Transfer(int w, int l, const std::string& target) {
        return "post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=" + std::to_string(w) +
               " l=" + std::to_string(l) + " text=\"" + target + "\\0\"";
    }
};

TEST_F(ConsultTest, TheTransferKeyOnATalkingConsultationTransfersAttended) {
    struct {
        int holdDelay;
        const char* realNumber;
        const char* target;
    } rows[] = {{0, "", "sip:1002@pbx.example"}, {200, "91234", "sip:91234@pbx.example"}};
    for (const auto& row : rows) {
        configParser_SetConfigInt("HoldTranDelay", row.holdDelay);
        int id = Consult();
        ASSERT_GT(id, 0);
        ASSERT_EQ(SESSION_TALKING, Focused()->GetSessionState());
        Focused()->GetCallInfo()->m_strRealNumber = row.realNumber;
        uint64_t mark = host::Mark();
        Action(talkLogic_GetFocusedSessionID(), 16);
        std::string hold =
            "post app_Dalmor->app_sipClient0 0x40006 SIP_MSG_HOLD w=" + std::to_string(id) + " l=1";
        if (row.holdDelay) {
            EXPECT_SEEN_IN_ORDER(hold, "sleep 200", "sleep 200", Transfer(5, id, row.target));
        } else {
            EXPECT_EQ(1, CountSeen(Transfer(5, id, row.target), mark)) << Transcript(mark);
            EXPECT_EQ(0, CountSeen("sleep *", mark));
        }
        // The server joins the two far ends itself, so the phone drops its consultation session
        // without a message. Call 5 stays until the result arrives.
        EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark)) << "the consultation ends without a hang-up";
        EXPECT_EQ(1, Sessions());
        mark = host::Mark();
        SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 0);
        host::Advance(2);
        EXPECT_EQ(0, Sessions());
        EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark));
        // The canned client belongs to the whole phone, so it is removed before the next row
        // installs its own.
        host::testkit::StopAnswering("app_sipClient0");
    }
}

TEST_F(ConsultTest, TheTransferKeyOnARingingConsultationTransfersSemiAttended) {
    for (int semi : {1, 0}) {
        configParser_SetConfigInt("SemiAttendedTranSwitch", semi);
        // The far end rings and never answers, so the transfer key meets a consultation still in
        // ringback.
        int id = Consult(100, -1);
        ASSERT_EQ(SESSION_RINGBACK_TRAN, Focused()->GetSessionState());
        uint64_t mark = host::Mark();
        Action(talkLogic_GetFocusedSessionID(), 16);
        // With the switch on, the ringing call's id goes along with the transfer and nothing is
        // hung up. With it off, the consultation is hung up, a second passes, and call 5 is
        // transferred blind, hence -1.
        if (semi) {
            EXPECT_EQ(1, CountSeen(Transfer(5, id, "sip:1002@pbx.example"), mark)) << Transcript(mark);
            EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark));
            EXPECT_EQ(0, CountSeen("sleep *", mark));
        } else {
            EXPECT_SEEN_IN_ORDER("post * 0x40004 SIP_MSG_HANGUP w=" + std::to_string(id) + " *", "sleep 1000",
                                 Transfer(5, -1, "sip:1002@pbx.example"));
        }
        EXPECT_EQ(1, Sessions());
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
        host::testkit::StopAnswering("app_sipClient0");
    }
}

TEST_F(ConsultTest, ADssKeyTransfersByTheConfiguredMode) {
    for (int mode : {0, 1, 2}) {
        configParser_SetConfigInt("TransferModeViaDsskey", mode);
        Talking(5);
        // Neither ringback nor an answer comes, so a call placed by the key stays where it is and
        // the messages of the key press can be looked at alone.
        host::testkit::AnswerInvites("app_sipClient0", host::testkit::SipAnswer{-1, -1});
        CDssKeyBindSession* key = BindKey(2, DT_SPEEDDIAL, "1004", 0);
        uint64_t mark = host::Mark();
        bool update = true;
        ByCall(5)->ProcessNoBindDsskey(key, update);
        host::RunUntilIdle();
        EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(1), mark).size())
            << mode;
        // Mode 2 transfers blind and places no call: the hold is followed by sleeps of 500 and
        // 1000 ms, then by the transfer. Modes 0 and 1 send an invite and leave the transfer for
        // later.
        if (mode == 2) {
            EXPECT_SEEN_IN_ORDER("post * SIP_MSG_HOLD w=5 l=1", "sleep 500", "sleep 1000",
                                 Transfer(5, -1, "sip:1004@pbx.example"));
            EXPECT_EQ(0, Sip(SIP_MSG_INVITE, mark));
        } else {
            EXPECT_EQ(1, CountSeen("post * SIP_MSG_INVITE * text=\"sip:1004@pbx.example\\0\"", mark))
                << Transcript(mark);
            EXPECT_EQ(0, Sip(SIP_MSG_TRANSFER, mark));
            ASSERT_TRUE(Focused());
            // The invite looks the same in modes 0 and 1. The difference is the sponsor: in mode 1
            // the new session remembers call 5 as the call to transfer, in mode 0 it does not.
            EXPECT_EQ(mode == 1, Focused()->GetSponsorSession(SPONSOR_TRAN) == ByCall(5))
                << "mode 1 calls the key as the transfer target, mode 0 places a plain call";
        }
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
        RemoveKey(2);
    }
}

// ---- the pre-transfer screen

class PreTranTest : public ConsultTest {
protected:
    // C1 talking on the handset; the transfer key opens the pre-transfer screen.
    CSingleSession* Open(const std::string& typed) {
        // Gives the pre-transfer session, or null if the key led to another state. A typed target
        // is entered as a text change; with an empty one that step is left out, so the screen
        // stays as it opened.
        voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
        Talking(5);
        Action(ByCall(5)->GetSessionID(), 16);
        CSingleSession* s = Focused();
        if (!s || s->GetSessionState() != SESSION_PRETRAN) return nullptr;
        std::string text = typed;
        if (!typed.empty()) Action(s->GetSessionID(), TALK_ACTION_TEXT_CHANGE, 0, 0, &text);
        return s;
    }
};

TEST_F(PreTranTest, ATypedTargetIsTransferredBlind) {
    uint64_t mark = host::Mark();
    CSingleSession* s = Open("");
    ASSERT_TRUE(s) << Transcript(mark);
    // The screen is a session of its own that refers to call 5 as its sponsor, and call 5 is held
    // while the number is typed.
    EXPECT_EQ(s->GetSponsorSession(SPONSOR_TRAN), ByCall(5));
    EXPECT_TRUE(ByCall(5)->IsInHold());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=3 * targets=0", mark))
        << Transcript(mark);
    std::string text = "1002";
    Action(s->GetSessionID(), TALK_ACTION_TEXT_CHANGE, 0, 0, &text);
    mark = host::Mark();
    // The same key that opened the screen confirms it. The text decides the kind of transfer: a
    // typed number goes out blind, with -1 in place of a second call.
    Action(s->GetSessionID(), 16, 0);
    EXPECT_EQ(1, CountSeen(Transfer(5, -1, "sip:1002@pbx.example"), mark)) << Transcript(mark);
    EXPECT_EQ(1, Sessions()) << "the screen is left, the call waits hidden";
    EXPECT_TRUE(ByCall(5)->IsHide());
}

TEST_F(PreTranTest, OnHookTransfersBlindOnlyWithTheSwitch) {
    for (int sw : {1, 0}) {
        configParser_SetConfigInt("OnhookBlindTranSwitch", sw);
        CSingleSession* s = Open("1002");
        ASSERT_TRUE(s);
        uint64_t mark = host::Mark();
        // The number is supplied both as the screen's input and with the key press, so the outcome
        // depends on the switch alone.
        host::gui::state().input = "1002";
        voice_OnChannelKeyPress(VOICE_KEY_ONHOOK);
        std::string text = "1002";
        Action(s->GetSessionID(), TALK_ACTION_KEYPRESS, VOICE_KEY_ONHOOK, 0, &text);
        host::Advance(2);
        EXPECT_EQ(sw, CountSeen(Transfer(5, -1, "sip:1002@pbx.example"), mark)) << Transcript(mark);
        ASSERT_EQ(1, Sessions()) << sw;
        // In both cases the call survives the on-hook and stays held. It is hidden when its
        // transfer is under way and visible when the switch is off.
        EXPECT_TRUE(ByCall(5)->IsInHold());
        EXPECT_EQ(sw == 1, ByCall(5)->IsHide());
        EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark));
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
    }
}

TEST_F(PreTranTest, ATransferKeyInBlindModeWithNothingTypedTransfersToItsNumber) {
    configParser_SetConfigInt("TransferModeViaDsskey", 2);
    CSingleSession* s = Open("");
    ASSERT_TRUE(s);
    // The screen has no number yet, so the one stored in the key is used. The two sleeps are those
    // of a key transfer in mode 2, as on a talking call.
    CDssKey* key = SetKey(3, DT_TRAN, "1005", 0);
    bool update = true;
    EXPECT_TRUE(s->ProcessNoBindDsskey(key, update));
    host::RunUntilIdle();
    EXPECT_SEEN_IN_ORDER("sleep 500", "sleep 1000", Transfer(5, -1, "sip:1005@pbx.example"));
    EXPECT_EQ(1, Sessions());
}

TEST_F(PreTranTest, LosingTheCallToTransferTurnsTheScreenIntoAPlainDialScreen) {
    CSingleSession* s = Open("1002");
    ASSERT_TRUE(s);
    uint64_t mark = host::Mark();
    SipMessage(PHONE_MSG_CALL_FINISHED, 5, 0);
    // The call ends from the far side and just over three seconds pass. The session of the screen
    // has to outlive its sponsor, with the reference to it cleared so that nothing points at the
    // ended call.
    host::Advance(3001);
    ASSERT_TRUE(SM()->GetSession(s->GetSessionID())) << Transcript(mark);
    EXPECT_EQ(SESSION_DIALING, s->GetSessionState());
    EXPECT_EQ(nullptr, s->GetSponsorSession(SPONSOR_TRAN));
    EXPECT_EQ(1,
              CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=0 number=\"1002\" *", mark))
        << Transcript(mark);
}

// ---- network conference

class NetworkConfTest : public TransferTest {
protected:
    // Two talking calls on account 0, whose server mixes conferences; the
    // conference key asks for one. Gives the conference call's id.
    int Request() {
        // The account is rewritten with a conference type and address before the calls start.
        // Action 17, which otherwise joins calls on the phone, then sends a request to the server.
        WriteFile(AccountFile(0),
                  "[account]\nEnable=1\nUserName=alice\nRegisterName=alice\nConfType=2\n"
                  "ConfURI=conf@pbx.example\n[sipserver1]\nserver=pbx.example\n");
        TwoCalls();
        Action(talkLogic_GetFocusedSessionID(), 17);
        // The focus has moved to the new conference call, and its id is what the server's answers
        // refer to. -1 means that no call has the focus.
        CSingleSession* s = Focused();
        return s && s->GetCallInfo() ? s->GetCallInfo()->m_iCallId : -1;
    }
    void Answer(int callId) {
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(PHONE_MSG_CALL_ESTABLISHED, callId, 0, &media, (int)sizeof media);
    }
};

TEST_F(NetworkConfTest, TheConferenceKeyAsksTheServerAndTheAnswerTalksInTheConference) {
    // The conference type is read again when the answer comes. The second pass sets it to 0 in
    // between, and the call then talks but stays in the connecting state.
    for (int typeAtAnswer : {2, 0}) {
        if (typeAtAnswer == 0) {
            TearDown();
            SetUp();
        }
        uint64_t mark = host::Mark();
        int id = Request();
        ASSERT_GT(id, 0);
        auto sent = Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_NETWORK_CONF).W(id).L(2), mark);
        ASSERT_EQ(1u, sent.size()) << Transcript(mark);
        // The other call's id first, then the focused one's.
        const int32_t ids[2] = {5, 6};
        EXPECT_EQ(std::string((const char*)ids, sizeof ids),
                  std::string(sent[0].extra.begin(), sent[0].extra.end()));
        // Both calls are hidden, not ended, so they can come back if the request fails. The
        // request itself is kept out of the call log.
        EXPECT_TRUE(ByCall(5)->IsHide() && ByCall(6)->IsHide());
        EXPECT_EQ(SESSION_NETCONF_CONNECT, Focused()->GetSessionState());
        EXPECT_FALSE(Focused()->GetCallInfo()->m_bWriteCallLog);

        if (typeAtAnswer == 0)
            configParser_SetConfigInt(configParser_GetAccountConfigName("AccountConfType", 0).c_str(), 0);
        mark = host::Mark();
        SipMessage(PHONE_MSG_CALL_RINGBACK, id, 0);
        EXPECT_EQ(0, CountSeen("post * VPM_MSG_TONE *", mark)) << "no ringback tone";
        Answer(id);
        EXPECT_EQ(1, CountSeen("post * VPM_MSG_TALK w=" + std::to_string(id) + " l=1 *", mark))
            << Transcript(mark);
        EXPECT_EQ(typeAtAnswer == 2 ? SESSION_NETCONF : SESSION_NETCONF_CONNECT,
                  Focused()->GetSessionState());
    }
}

TEST_F(NetworkConfTest, AFurtherTalkingCallJoinsTheConferenceButACallInRingbackDoesNot) {
    int id = Request();
    Answer(id);
    // The server took both calls: they end here without a hang-up.
    uint64_t mark = host::Mark();
    SipMessage(PHONE_MSG_CALL_FINISHED, 5, 0);
    SipMessage(PHONE_MSG_CALL_FINISHED, 6, 0);
    host::Advance(2);
    EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark)) << Transcript(mark);
    ASSERT_EQ(1, Sessions());
    CSingleSession* conf = Focused();
    // Asserted here because the cast to the conference routine at the end of the test is unchecked
    // and relies on it.
    ASSERT_TRUE(conf && IsNetworkConfRoutine(conf->GetRoutine()));
    EXPECT_LE(1, CountSeen("gui talkUI_UpdateWnd * kind=4 tran=0 *", mark)) << "no transfer offered";

    Talking(7, "1007");
    talkLogic_SetFocusSessionByID(ByCall(7)->GetSessionID());
    host::Advance(301);
    mark = host::Mark();
    // A conference on the server exists already, so the same key now adds call 7 to it: w is the
    // conference call and l the call to add. The call is marked as added until the server takes
    // it.
    Action(talkLogic_GetFocusedSessionID(), 17);
    EXPECT_EQ(1,
              (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_ADD_TO_CONF).W(id).L(7), mark).size())
        << Transcript(mark);
    EXPECT_TRUE(ByCall(7)->GetCallInfo()->m_bAddToNetworkConf);

    // A call out still alerting is no talking call.
    host::testkit::AnswerInvites("app_sipClient0", host::testkit::SipAnswer{100, -1});
    talkLogic_CallOut("1008", "", 0);
    host::Advance(200);
    CSingleSession* ringback = Focused();
    ASSERT_TRUE(ringback && ringback->GetSessionState() == SESSION_RINGBACK);
    mark = host::Mark();
    // The request is made directly on the routine, so the refusal comes from its own check of the
    // call's state and not from a missing key or menu entry.
    EXPECT_FALSE(static_cast<CNetworkConfRoutine*>(conf->GetRoutine())->AddToConf(ringback));
    EXPECT_EQ(0, Sip(SIP_MSG_ADD_TO_CONF, mark));
}

TEST_F(NetworkConfTest, AFailedConferenceShowsTheCallsAgainAndRestartsThePreviousVoice) {
    // With a failure screen, and without one (the conference session ends at once).
    for (int delay : {3, 0}) {
        SCOPED_TRACE(delay);
        Fresh(delay == 3);
        configParser_SetConfigInt("BusytoneDelay", delay);
        int id = Request();
        uint64_t mark = host::Mark();
        SipMessage(PHONE_MSG_CALL_FAIL, id, 486);
        host::Advance(2);
        ASSERT_TRUE(ByCall(5) && ByCall(6));
        EXPECT_FALSE(ByCall(5)->IsHide() || ByCall(6)->IsHide());
        // Call 6 was the one talking before the request, so its voice channel is started again;
        // call 5 was held and stays silent.
        EXPECT_EQ(1, CountSeen("post * VPM_MSG_TALK w=6 l=1 *", mark)) << Transcript(mark);
        EXPECT_NE(nullptr, SM()->GetFocusedSession());
        // With a delay the failure screen may still have the focus, so any focused session will
        // do. Without one the conference session is gone and the focus has to be back on call 6.
        if (delay == 0) {
            EXPECT_EQ(ByCall(6), SM()->GetFocusedSession());
        }
    }
}

// ---- transferred by the far end

TEST_F(TransferTest, TheFarEndTransferringACallPairsItWithTheCallToTheTarget) {
    CDssKeyLine* line = LineKey(0, 0);
    Talking(5);
    host::testkit::SipParty target;
    target.user = "1009";
    target.server = "pbx.test";
    sipua_user_info_t party = host::testkit::ExtUserInfo(target).party;
    SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, 5, 9, &party, (int)sizeof party);
    host::Advance(2);
    auto* pair = dynamic_cast<CBeTransferredSession*>(SM()->GetFocusedSession());
    ASSERT_TRUE(pair);
    EXPECT_EQ(SESSION_BETRANSFERRED, pair->GetSessionState());
    // The three are the pair, the old call 5 and the new call 9. The pair has taken over the line
    // key and the focus, and its two calls live inside it.
    EXPECT_EQ(3, Sessions());
    EXPECT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(pair, true));
    EXPECT_FALSE(pair->IsCurrentTalk()) << "the call to the target shows first";

    // The transferor resumes and holds the old call: the screen follows.
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 5, 0);
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 5, 1);
    EXPECT_FALSE(pair->IsCurrentTalk());
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 5, 0);
    EXPECT_TRUE(pair->IsCurrentTalk());
    // A second request on the old call is ignored.
    SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, 5, 10, &party, (int)sizeof party);
    EXPECT_EQ(3, Sessions());

    uint64_t mark = host::Mark();
    VOICE_PARAM media = host::testkit::MediaBlock();
    // The answer of the target settles the pair: call 5 is held by this phone, call 9 gets the
    // voice channel, and the screen turns to it even though call 5 was shown just before.
    SipMessage(PHONE_MSG_CALL_ESTABLISHED, 9, 0, &media, (int)sizeof media);
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(1), mark).size())
        << Transcript(mark);
    EXPECT_FALSE(pair->IsCurrentTalk());
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_TALK w=9 l=1 *", mark)) << Transcript(mark);

    // The transferor hangs up: the target call goes on alone.
    SipMessage(PHONE_MSG_CALL_FINISHED, 5, 0);
    host::Advance(2);
    // The pair goes away together with the ended call. What is left is an ordinary talking session
    // that takes over the focus, the visibility and the line key.
    ASSERT_EQ(1, Sessions());
    CSingleSession* rest = ByCall(9);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest, SM()->GetFocusedSession());
    EXPECT_FALSE(rest->IsHide());
    EXPECT_EQ(SESSION_TALKING, rest->GetSessionState());
    EXPECT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(rest, true));
}

TEST_F(TransferTest, TransferredAgainFromTheTargetCallReformsThePairAroundIt) {
    CDssKeyLine* line = LineKey(0, 0);
    LineKey(1, 0);
    Talking(16);
    TransferredTo(16, 12, "1012");
    VOICE_PARAM media = host::testkit::MediaBlock();
    // The target answers before the second transfer, so call 12 is the talking half of the pair
    // when its far end sends the phone on.
    SipMessage(PHONE_MSG_CALL_ESTABLISHED, 12, 0, &media, (int)sizeof media);
    host::Advance(50);
    auto* pair = dynamic_cast<CBeTransferredSession*>(SM()->GetFocusedSession());
    ASSERT_TRUE(pair);

    // Before 16's leg ends, 12's far end transfers the phone on to 13.
    TransferredTo(12, 13, "1013");
    // The same pair object is used again, with its halves moved on: call 12 becomes the talking
    // side and call 13 the ringing one. Call 16 is released from it and stays held.
    ASSERT_EQ(pair, SM()->GetFocusedSession());
    EXPECT_EQ(ByCall(12), pair->GetTalkSession());
    EXPECT_EQ(ByCall(13), pair->GetRingbackSession());
    // Checks the whole session list, since a second pair could be anywhere. Nested pairs would
    // leave it unclear which one owns the key and the focus.
    for (CBaseSession* s : SM()->GetSessionList())
        EXPECT_FALSE(dynamic_cast<CBeTransferredSession*>(s->GetHostSession())
                     && IsBeTransferredSession(s)) << "a pair inside a pair";
    CSingleSession* first = ByCall(16);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->GetHostSession()) << "the first old call goes on alone";
    EXPECT_TRUE(first->IsInHold());
    EXPECT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(pair, true));

    // 12 ends: 13 goes on alone; redraws and timers reach only live calls.
    uint64_t mark = host::Mark();
    // Call 12 ends while call 13 has not answered yet. The full second of clock gives leftover
    // timers and redraws the chance to run after the pair is gone.
    SipMessage(PHONE_MSG_CALL_FINISHED, 12, 0);
    host::Advance(1000);
    CSingleSession* rest = ByCall(13);
    ASSERT_TRUE(rest) << Transcript(mark);
    EXPECT_FALSE(rest->GetHostSession());
    EXPECT_EQ(rest, SM()->GetFocusedSession());
    // Call 13 and the released call 16 remain. Ending 16 next must not disturb 13, which then
    // answers as an ordinary call.
    EXPECT_EQ(2, Sessions());
    EXPECT_EQ(nullptr, SM()->GetSessionByCallID(12));
    SipMessage(PHONE_MSG_CALL_FINISHED, 16, 0);
    SipMessage(PHONE_MSG_CALL_ESTABLISHED, 13, 0, &media, (int)sizeof media);
    host::Advance(1000);
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(rest->GetSessionID()));
}

TEST_F(LocalConfTest, EndingAConferenceWithATransferredPartyEndsThePairAndBothItsCalls) {
    CLocalConfSession* conf = Join();
    ASSERT_TRUE(conf);
    TransferredTo(6, 9, "1009");
    // The call is looked up before it is used, so a pair that never formed ends in the assertion
    // below and not in a null pointer.
    auto* pair = dynamic_cast<CBeTransferredSession*>(SM()->GetSessionByCallID(9) ? ByCall(9)->GetHostSession()
                                                                                   : nullptr);
    ASSERT_TRUE(pair) << "the pair forms inside the conference";
    // Three levels exist now: call 9 belongs to the pair, and the pair is a party of the
    // conference in call 6's place.
    EXPECT_EQ(conf, pair->GetHostSession());
    uint64_t mark = host::Mark();
    Action(conf->GetSessionID(), 6);
    host::Advance(1000);
    EXPECT_EQ(0, Sessions()) << Transcript(mark);
    // Ending has to reach down through the pair: each of the calls 5, 6 and 9 gets exactly one
    // hang-up, with none missed and none repeated.
    for (int call : {5, 6, 9})
        EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HANGUP).W(call), mark).size())
            << call << Transcript(mark);
}

// By call id, only a call session of its own whose routine talks transfers:
// the id of a conference party or of a call in a transferred pair is refused.
TEST_F(TransferTest, ABlindTransferByTheCallIdOfAConferencePartyOrAPairCallIsRefused) {
    ASSERT_TRUE(Conference());
    uint64_t mark = host::Mark();
    EXPECT_FALSE(talkLogic_BlindTransfer(5, "1002"));
    EXPECT_FALSE(talkLogic_BlindTransfer(6, "1002"));
    // Pumped before counting, so that a transfer or hold queued by the refused calls would still
    // be seen.
    host::RunUntilIdle();
    EXPECT_EQ(0, Sip(SIP_MSG_TRANSFER, mark)) << Transcript(mark);
    EXPECT_EQ(0, Sip(SIP_MSG_HOLD, mark)) << Transcript(mark);
    EXPECT_TRUE(dynamic_cast<CLocalConfSession*>(SM()->GetFocusedSession()));

    Fresh(false);
    Talking(5);
    TransferredTo(5, 9, "1009");
    mark = host::Mark();
    EXPECT_FALSE(talkLogic_BlindTransfer(5, "1002"));
    host::RunUntilIdle();
    EXPECT_EQ(0, Sip(SIP_MSG_TRANSFER, mark)) << Transcript(mark);

    Fresh(false);
    Talking(5);
    mark = host::Mark();
    // The same id and number are accepted when the call stands alone, which shows that the
    // refusals above come from the session it belongs to.
    EXPECT_TRUE(talkLogic_BlindTransfer(5, "1002"));
    host::Advance(2);
    EXPECT_EQ(1, Sip(SIP_MSG_TRANSFER, mark)) << Transcript(mark);
}

TEST_F(LocalConfTest, TheConferenceKeyOnASingleCallDialsTheThirdPartyAndJoinsItOnceItTalks) {
    // The fixture has already set up two calls, and with those the key would join them at once.
    // They are ended so that a single call remains.
    SM()->ExitAllSession(nullptr);
    host::Advance(2);
    Talking(5);
    host::testkit::AnswerInvites("app_sipClient0");
    uint64_t mark = host::Mark();
    // With no second call to join, the conference key holds call 5 and opens a dial screen that
    // remembers it as its conference sponsor.
    Action(talkLogic_GetFocusedSessionID(), 17);
    CSingleSession* dial = Focused();
    ASSERT_TRUE(dial && dial->GetSessionState() == SESSION_DIALING) << Transcript(mark);
    EXPECT_EQ(ByCall(5), dial->GetSponsorSession(SPONSOR_CONF));
    EXPECT_TRUE(ByCall(5)->IsInHold());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=4 *", mark))
        << Transcript(mark);

    // The dial screen's conference key calls the typed number out.
    std::string text = "1003";
    Action(dial->GetSessionID(), TALK_ACTION_TEXT_CHANGE, 0, 0, &text);
    // The key's effect depends on the state of the dialling session: here it places the call, and
    // once that call talks, pressing it again joins the two.
    Action(dial->GetSessionID(), 17);
    // Long enough for the canned client's default answer. The dial session itself becomes the
    // talking call, so the same pointer is used throughout.
    host::Advance(1200);
    ASSERT_EQ(SESSION_TALKING, dial->GetSessionState()) << Transcript(mark);
    mark = host::Mark();
    Action(dial->GetSessionID(), 17);
    host::Advance(2);
    auto* conf = dynamic_cast<CLocalConfSession*>(SM()->GetFocusedSession());
    ASSERT_TRUE(conf) << Transcript(mark);
    EXPECT_EQ(2, conf->GetCountOfConfParty());
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_CONFERENCE w=2 l=1 *", mark)) << Transcript(mark);
}

TEST_F(TransferTest, WhatATalkingCallMayDoFollowsItsHoldsAndItsPendingTransfer) {
    TwoCalls();
    struct Allowed {
        bool tran, addToConf, conf, swap;
    };
    // Asks the routine afresh each time, because the answers change with the messages sent in
    // between.
    auto allowed = [](int callId) {
        CTalkRoutine* t = TalkOf(callId);
        return Allowed{t->IsAllowTran(), t->IsAllowAddToConf(), t->IsAllowConf(), t->IsAllowSwap()};
    };
    auto expect = [](const Allowed& got, const Allowed& want, const char* what) {
        EXPECT_EQ(want.tran, got.tran) << what;
        EXPECT_EQ(want.addToConf, got.addToConf) << what;
        EXPECT_EQ(want.conf, got.conf) << what;
        EXPECT_EQ(want.swap, got.swap) << what;
    };
    expect(allowed(6), {true, true, true, true}, "talking beside a held call");
    // A held call can still be transferred or added to a conference, but starting a conference or
    // a swap is left to the call that talks.
    expect(allowed(5), {true, true, false, false}, "held here");
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 6, 1);
    // A hold by the far end takes away all four, although this phone holds nothing itself. The
    // resume that follows restores the starting point for the next step.
    expect(allowed(6), {false, false, false, false}, "held by the far end");
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 6, 0);
    Action(ByCall(5)->GetSessionID(), 49, ByCall(6)->GetSessionID());
    ASSERT_TRUE(TalkOf(5)->IsTransferPending());
    // While a transfer waits for its result, a second one, a conference and a swap are refused;
    // adding to a conference is still allowed.
    expect(allowed(5), {false, true, false, false}, "transfer pending");
}

TEST_F(TransferTest, APagingKeyPagesFromTheTalkConferenceAndTransferredScreens) {
    // Each row brings up its screen through a function, because the phone is replaced between rows
    // and the screen has to be built on the new one.
    struct Row {
        const char* name;
        std::function<void()> screen;
    } rows[] = {
        {"talk", [this] { Talking(5); }},
        {"local conference",
         [this] { ASSERT_TRUE(Conference()); }},
        {"be-transferred",
         [this] {
             LineKey(0, 0);
             Talking(5);
             host::testkit::SipParty target;
             target.user = "1009";
             sipua_user_info_t party = host::testkit::ExtUserInfo(target).party;
             SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, 5, 9, &party, (int)sizeof party);
             host::Advance(2);
             ASSERT_TRUE(dynamic_cast<CBeTransferredSession*>(SM()->GetFocusedSession()));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // A failed ASSERT inside one of these functions returns from that function alone, so the
        // lines below still run and report in their turn.
        row.screen();
        // The key is set after the screen is up, so it belongs to no session when it is pressed.
        // Pressing it must start a page from whichever session has the focus.
        CDssKeyBindSession* paging = BindKey(7, DT_PAGING, "224.0.1.20:10020", -1);
        uint64_t mark = host::Mark();
        bool update = true;
        EXPECT_TRUE(SM()->GetFocusedSession()->ProcessNoBindDsskey(paging, update));
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("device paging_start dir=0 * mcast=224.0.1.20:10020 *", mark)) << Transcript(mark);
        // The page is found through the key, which shows that the new session was bound to it.
        auto* page = dynamic_cast<CSingleSession*>(CDsskeyBindManager::GetInstance()->GetSessionByDsskey(paging));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->BePageOut());
    }
}
