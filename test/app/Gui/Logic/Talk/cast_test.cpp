// Run-time types cross the library boundaries both ways.
#include "DsskeyBindManager.h"
#include "cast/cast_probe.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
class CastTest : public TalkTest {};
}  // namespace

TEST_F(CastTest, SessionsRoutinesAndKeysCastAcrossLibraries) {
    CDssKeyLine* line = LineKey(0, 0);
    ParkNotice(0, 1, "1001", "Bob");
    CBaseSession* session = SM()->GetFocusedSession();
    ASSERT_TRUE(session);
    EXPECT_TRUE(ProbeIsSingleSession(session));
    EXPECT_TRUE(ProbeIsParkNotifyRoutine(Focused()->GetRoutine()));

    // The key objects come from the key library; call control tells a line
    // key by its run-time type and only then releases it.
    CDssKeyBindSession* speed = BindKey(3, DT_SPEEDDIAL, "1001", 0);
    EXPECT_TRUE(ProbeIsLineKey(GetDsskeyManagerInstance()->GetDsskeyInfoByKeyIndex(0)));
    EXPECT_FALSE(ProbeIsLineKey(speed));
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // The notice arrived on account 0 and line key 0 belongs to that account, so the session
    // already holds this key in its first place before the speed dial key joins it.
    ASSERT_EQ(line, binder->GetDsskeyBySession(session, true));
    ASSERT_TRUE(binder->AddBinder(session, speed, false));
    // Marked after AddBinder, so the counts below concern the two removals and not the binding.
    uint64_t mark = host::Mark();
    EXPECT_TRUE(binder->DeleteBindByDsskey(speed));
    EXPECT_EQ(0, CountSeen("logic *::ProcessUnbindDsskey *", mark));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey *", mark));
    EXPECT_TRUE(binder->DeleteBindByDsskey(line));
    // The mark is still the one from before the first removal. A single status=2 redraw over both
    // therefore belongs to the line key, not to the speed dial key.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 module=-1 * status=2", mark))
        << Transcript(mark);
}

TEST_F(CastTest, RingingAndTalkRoutinesCastAcrossLibraries) {
    host::testkit::SipParty bob;
    bob.user = "1001";
    sipua_ext_user_info_t caller = host::testkit::ExtUserInfo(bob);
    // The caller structure travels as raw bytes, so its exact size goes with it. The 5 is the call
    // id that talkLogic_AnswerCall is given below.
    SipMessage(0xA000D, 5, 0, &caller, (int)sizeof caller);
    ASSERT_TRUE(Focused());
    EXPECT_TRUE(ProbeIsRingingRoutine(Focused()->GetRoutine()));
    EXPECT_FALSE(ProbeIsTalkRoutine(Focused()->GetRoutine()));
    ASSERT_TRUE(talkLogic_AnswerCall(5));
    // Answering replaces the ringing routine with another object, so the routine is asked for
    // again after the wait instead of being kept in a variable.
    host::Advance(501);
    ASSERT_TRUE(Focused());
    EXPECT_TRUE(ProbeIsTalkRoutine(Focused()->GetRoutine()));
    EXPECT_FALSE(ProbeIsRingingRoutine(Focused()->GetRoutine()));
}
