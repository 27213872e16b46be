// Run-time types cross the library boundaries both ways.
#include "DsskeyBindManager.h"
#include "cast/cast_probe.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using talktest::TalkTest;

namespace {
class CastTest : public TalkTest {};
}  // namespace

TEST_F(CastTest, SessionsRoutinesAndKeysCastAcrossLibraries) {
    CDssKeyLine* line = doubles::AddLineKey(0, 0);
    ParkNotice(0, 1, "1001", "Bob");
    CBaseSession* session = SM()->GetFocusedSession();
    ASSERT_TRUE(session);
    EXPECT_TRUE(ProbeIsSingleSession(session));
    EXPECT_TRUE(ProbeIsParkNotifyRoutine(Focused()->GetRoutine()));

    // The key object comes from the double library; call control tells a line
    // key by its run-time type and only then releases it.
    CDssKeyBindSession* speed = doubles::AddBindKey(3, DT_SPEEDDIAL, "1001", 0);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    ASSERT_EQ(line, binder->GetDsskeyBySession(session, true));
    ASSERT_TRUE(binder->AddBinder(session, speed, false));
    uint64_t mark = host::Mark();
    EXPECT_TRUE(binder->DeleteBindByDsskey(speed));
    EXPECT_EQ(0, CountSeen("logic CDssKeyBindSession::ProcessUnbindDsskey *", mark));
    EXPECT_TRUE(binder->DeleteBindByDsskey(line));
    EXPECT_EQ(1, CountSeen("logic CDssKeyBindSession::ProcessUnbindDsskey key=0", mark));
}
