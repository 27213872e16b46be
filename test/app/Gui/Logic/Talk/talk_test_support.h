// Fixture of the call-control tests: two accounts (0 registered), the voice
// channel and the talk manager started, and helpers for the messages and
// UI actions call control takes.
#pragma once

#include <string>
#include <vector>

#include "action_url_test_support.h"
#include "Account/AccountManager.h"
#include "BaseSession.h"
#include "BroadSoftSCA/sca_api.h"
#include "directory_seed.h"
#include "DssKey/DssKeyModule.h"
#include "dsskey_files.h"
#include "dsskey_snapshot.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "FinishedRoutine.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "rir/rir_registry.h"
#include "host/device_state.h"
#include "host/download.h"
#include "host/host.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "records.h"
#include "talk_snapshot.h"
#include "talklogic_api.h"
#include "voice_api.h"

namespace talktest {

// Forward and DND as the user sets them on the phone (phone-wide, so for
// every account), applied by the settings' configuration-changed broadcast.
// Kind 1 always, 2 busy, 4 no answer (with its rings).
inline void SetForward(int kind, const std::string& target, int rings = 5) {
    const char* name = kind == 1 ? "Always" : kind == 2 ? "Busy" : "NoAnswer";
    hostcfg::Set(std::string(name) + "ForwardTarget", target);
    hostcfg::Set(std::string(name) + "ForwardSwitch", 1);
    if (kind == 4) hostcfg::Set("NoAnswerForwardDelayTime", rings);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 1, 0);
    host::RunUntilIdle();
}
// Phone-wide DND on or off.
inline void SetDND(bool on) {
    hostcfg::Set("DndStatus", on ? 1 : 0);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 30, 0);
    host::RunUntilIdle();
}
// Per-account DND mode, with one account's DND as given.
inline void SetAccountDND(int account, bool on) {
    rirSetRegistryInt("/config/user/user.ini", ("DNDAccount" + std::to_string(account)).c_str(), "DND", on ? 1 : 0);
    hostcfg::Set("DndMode", 1);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 30, 0);
    host::RunUntilIdle();
}

class TalkTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        autest::RouteEvents();
        InstallTalkSnapshots();
        dsskeytest::InstallDsskeySnapshot();
        m_keys.clear();
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user/voip", names);
        for (const std::string& n : names) plat_fs::Remove(("/config/user/voip/" + n).c_str());
        WriteAccount(0, "alice", "pbx.example");
        WriteAccount(1, "bob", "pbx.example");
        CAccountManager::GetInstance()->InitializeObject();
        voice_Init();
        BeforeTalkInit();
        CTalklogicManager::GetInstance()->Init();
        bsSCA_Init();
        // Forward and DND start after call control, as the common units start them.
        fwd_dnd_Init();
        host::RunUntilIdle();
        Register(0);
    }

    // Files and settings call control reads once, at its start.
    virtual void BeforeTalkInit() {}

    void TearDown() override {
        // Sessions and queued routines go before the platform does.
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
        // The next phone starts without keys.
        if (CDssKeyModule* lines = LineKeys()) lines->Clear();
        // The task-action pool too: its workers end with the platform.
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }

    void WriteAccount(int id, const std::string& user, const std::string& server) {
        WriteFile(AccountFile(id), "[account]\nEnable=1\nUserName=" + user + "\nRegisterName=" + user +
                                       "\n[sipserver1]\nserver=" + server + "\n");
    }
    static std::string AccountFile(int id) {
        return "/config/user/voip/sipAccount" + std::to_string(id) + ".cfg";
    }
    void Register(int id) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), 2, nullptr, 0, "sip");
        host::RunUntilIdle();
    }

    void Unregister(int id) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), LS_REGISTER_FAILED, nullptr, 0,
                   "sip");
        host::RunUntilIdle();
    }
    // Account 0's XSI server, answered by the scripted download backend: every
    // transfer gets a one-call "Calls" answer (ignored by PUT and POST), so a
    // park or retrieve succeeds unless the test scripts otherwise.
    static void ArmXsi(int answers = 40) {
        const char* keys[][2] = {{"AccountBroadsoftXSIServerType", "http"},
                                 {"AccountBroadsoftXSIHostAddr", "xsi.test"},
                                 {"AccountBroadsoftXSIUserID", "u0"},
                                 {"AccountBroadsoftXSIPassword", "pw0"}};
        for (auto& k : keys) configParser_SetConfigString(configParser_GetAccountConfigName(k[0], 0).c_str(), k[1]);
        host::download::UseScripted(true);
        for (int i = 0; i < answers; ++i)
            host::download::Push({0, 0, "",
                                  "<?xml version=\"1.0\"?><Calls xmlns=\"http://schema.broadsoft.com/xsi\"><call>"
                                  "<callId>c1</callId></call></Calls>",
                                  ""});
    }
    // The requests call park sends for account 0 (see ArmXsi), once the
    // workers have run them.
    static std::string XsiUrl(const std::string& below) {
        return "http://xsi.test:80/com.broadsoft.xsi-actions/v2.0/user/u0/" + below;
    }
    static int Parks(const std::string& target, uint64_t mark) {
        host::RunUntilIdle();
        return host::testkit::CountSeen("http PUT url=\"" + XsiUrl("calls/c1/Park?address=" + target) + "\" *", mark);
    }
    static int GroupParks(uint64_t mark) {
        host::RunUntilIdle();
        return host::testkit::CountSeen("http PUT url=\"" + XsiUrl("calls/c1/GroupCallPark") + "\" *", mark);
    }
    static int RetrievesOf(const std::string& extension, uint64_t mark) {
        host::RunUntilIdle();
        const std::string query = extension == "*" ? "*" : "?address=" + extension;
        return host::testkit::CountSeen("http POST url=\"" + XsiUrl("calls/parkretrieve") + query + "\" *", mark);
    }

    // The server's call-info text of a shared line (0xA0034), with its NUL.
    void CallInfoText(int account, const std::string& text) {
        host::Post("app_Dalmor", PHONE_MSG_SCA_CALLSTATUS_INFO, RIR_WPARAM_OF(account), 0, text.c_str(),
                   (int)text.size() + 1, "sip");
        host::RunUntilIdle();
    }
    // Appearances first to last of the account in one state, as one text.
    void Appearances(int account, int first, int last, const char* state = "active") {
        std::string text;
        for (int i = first; i <= last; ++i)
            text += (text.empty() ? "" : ",") + std::string("<sip:pbx.example>;appearance-index=") +
                    std::to_string(i) + ";appearance-state=" + state;
        CallInfoText(account, text);
    }
    // The seize (1) or release (0) posts 0x40016 to the account's SIP client.
    static int Seizes(int account, int seize, uint64_t mark) {
        return host::testkit::CountSeen("post app_Dalmor->app_sipClient" + std::to_string(account) +
                                            " 0x40016 SIP_MSG_SCA_SEIZE * l=" + std::to_string(seize) + " *",
                                        mark);
    }

    // A clean phone for each row of a table after the first.
    void Fresh(bool first) {
        if (first) return;
        TearDown();
        SetUp();
    }

    // A SIP stack message to "app_Dalmor" with its extra data (a party record,
    // a media block, a text), pumped until idle.
    void SipMessage(UINT id, WPARAM w, LPARAM l, const void* data = nullptr, int size = 0) {
        host::Post("app_Dalmor", id, w, l, data, size, "sip");
        host::RunUntilIdle();
    }

    // A call from "Bob" <user@pbx.test> to account 0, ringing.
    void Income(int callId, const std::string& user = "1001") {
        host::testkit::SipParty p;
        p.display = "Bob";
        p.user = user;
        p.server = "pbx.test";
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
    }
    // That call answered and established; gives its session's id.
    int Talking(int callId, const std::string& user = "1001") {
        Income(callId, user);
        talkLogic_AnswerCall(callId);
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(0xA0006, callId, 0, &media, (int)sizeof media);
        host::Advance(50);
        return SessionOf(callId);
    }
    static int SessionOf(int callId) {
        CBaseRoutine* r = SM()->FindRoutineByCallID(callId);
        return r && r->GetSession() ? r->GetSession()->GetSessionID() : -1;
    }

    // A park notice (0x9FD) as the call-park service posts it.
    void ParkNotice(int account, int parked, const std::string& number, const std::string& display) {
        std::string data = EncodeParkNotify(number.c_str(), display.c_str());
        host::Post("app_Dalmor", CALLPARK_MSG_NOTIFY, RIR_WPARAM_OF(account), parked, data.data(),
                   (int)data.size());
        host::RunUntilIdle();
    }
    void RawParkNotice(int account, const std::string& bytes) {
        host::Post("app_Dalmor", CALLPARK_MSG_NOTIFY, RIR_WPARAM_OF(account), 1, bytes.data(),
                   (int)bytes.size());
        host::RunUntilIdle();
    }

    // Keys from "/config/data/linekey.xml": the first key a test sets writes
    // 30 items of type 0 and loads the line-key set; each key set later
    // changes its item and reloads that key alone, so the others live on.
    CDssKey* SetKey(int index, int type, const std::string& value = "", int line = -1) {
        if (m_keys.empty()) {
            m_keys.resize(30);
            WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(m_keys));
            GetDsskeyManagerInstance()->RefeshDssKeyCache(DMT_LINEKEY_MODULE, -1);
        }
        dsskeytest::KeyItem& item = m_keys.at(index);
        item.type = type;
        item.value = value;
        item.line = line;
        WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(m_keys));
        LineKeys()->ReloadDssKeyAttrib(index);
        host::RunUntilIdle();
        return GetDsskeyManagerInstance()->GetDsskeyInfoByKeyIndex(index);
    }
    CDssKeyLine* LineKey(int index, int account) {
        return dynamic_cast<CDssKeyLine*>(SetKey(index, DT_LINE, "0", account));
    }
    CDssKeyBindSession* BindKey(int index, int type, const std::string& value, int account) {
        return dynamic_cast<CDssKeyBindSession*>(SetKey(index, type, value, account));
    }
    // The key's item becomes type 0: its object is rebuilt as a key without function.
    void RemoveKey(int index) { SetKey(index, DT_NA); }
    static CDssKeyModule* LineKeys() {
        return GetDsskeyManagerInstance()->GetDssKeyModule(DMT_LINEKEY_MODULE, -1);
    }

    static CSessionManager* SM() { return CSessionManager::GetInstance(); }
    static CCallInfo* Call() { return Focused() ? Focused()->GetCallInfo() : nullptr; }
    static ROUTINE_STATE State() {
        CSingleSession* s = Focused();
        return s && s->GetRoutine() ? s->GetRoutine()->GetRoutineState() : ROUTINE_UNKNOWN;
    }
    static const DataCallFinished* FinishedData() {
        auto* f = Focused() ? dynamic_cast<CFinishedRoutine*>(Focused()->GetRoutine()) : nullptr;
        return f ? &f->GetData() : nullptr;
    }
    // A SIP stack event for the focused call.
    void ForCall(UINT id, LPARAM l, const void* data = nullptr, int size = 0) {
        SipMessage(id, (WPARAM)Call()->m_iCallId, l, data, size);
    }
    static CSingleSession* Focused() { return dynamic_cast<CSingleSession*>(SM()->GetFocusedSession()); }
    static int Sessions() { return SM()->GetSessionListSize(false); }
    static int Action(int session, int action, unsigned w = 0, int l = 0, void* data = nullptr) {
        int r = talkLogic_UIEvent(session, (TALK_ACTION_TYPE)action, w, l, data);
        host::RunUntilIdle();
        return r;
    }

private:
    std::vector<dsskeytest::KeyItem> m_keys;
};

}  // namespace talktest
