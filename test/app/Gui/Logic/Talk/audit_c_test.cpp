// Ringing, recall, talk and network-conference routines: rows checked one by one.
#include <string>

#include "DsskeyBindManager.h"
#include "RingingRoutine.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "records.h"
#include "sip_client.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
class AuditCTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        configParser_SetConfigInt("CallWaitingSwitch", 1);
    }
    static sipua_ext_user_info_t Record(const std::string& user) {
        host::testkit::SipParty p;
        p.user = user;
        p.server = "pbx.test";
        return host::testkit::ExtUserInfo(p);
    }
    void Ringing(int callId, const std::string& user) {
        sipua_ext_user_info_t rec = Record(user);
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
    }
    void Talking(int callId, const std::string& user) {
        Ringing(callId, user);
        talkLogic_AnswerCall(callId);
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(0xA0006, callId, 0, &media, (int)sizeof media);
        host::Advance(50);
    }
    static CSingleSession* ByCall(int callId) {
        CBaseRoutine* r = SM()->FindRoutineByCallID(callId);
        return r ? r->GetSession() : nullptr;
    }
};
}  // namespace

// The record lamp is the record key's: a press whose index holds no record key
// records all the same but lights no other key's lamp.
TEST_F(AuditCTest, TheRecordLampIsOnlyARecordKeys) {
    struct {
        const char* name;
        int keyType;  // 0: no key at the index
        bool lamp;
    } rows[] = {{"record key", 25, true}, {"URL-record key", 35, true}, {"line key", DT_LINE, false}, {"no key", 0, false}};
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(first);
        first = false;
        if (row.keyType == DT_LINE) doubles::AddLineKey(3, 1);
        else if (row.keyType) doubles::AddBindKey(3, (DssKey_Type)row.keyType, "", 0);
        Talking(5, "1001");
        CSingleSession* call = ByCall(5);
        ASSERT_TRUE(call);
        for (bool on : {true, false}) {
            uint64_t mark = host::Mark();
            call->SetRecord(3, (DssKey_Type)25);
            host::RunUntilIdle();
            EXPECT_EQ(on, call->GetCallInfo()->m_bRecording);
            EXPECT_EQ(1, CountSeen("post * 0x4001B * w=5 l=" + std::string(on ? "1" : "0") + "*", mark))
                << Transcript(mark);
            EXPECT_EQ(1, CountSeen("* dsskey_UpdateStatus key=0x3 on=" + std::string(on ? "1" : "0") + "*", mark))
                << Transcript(mark);
            EXPECT_EQ(row.lamp ? 1 : 0, CountSeen("gui dsskeyUI_TurnOffLight key=3 *", mark)) << Transcript(mark);
            EXPECT_EQ(row.lamp && on ? 1 : 0,
                      CountSeen("gui dsskeyUI_TurnOnLight key=3 colour=1 flash=2 mode=4 module=-1", mark))
                << Transcript(mark);
        }
    }
}
