// Feature-key synchronisation: the CSTA requests the forward and DND stores
// hand to the server, the server's events applied to the stores, agent
// states, and the switch "BroadsoftFeatureKeySync".
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "FeatureSync.h"
#include "fwd_dnd_test_support.h"
#include "host/gui_state.h"

using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::SeenInOrder;

namespace fwdtest {
namespace {

// Tests feature-key synchronisation in both directions. Going out, a DND or forward state becomes
// an XML body posted to the account's SIP client, and the tests compare these bodies in full.
// Coming in, Event() posts a server body to app_Dalmor, and the tests read the result back from
// the stores, the log and the notifications. A request goes out only with the switch on and the
// account's subscription accepted. Marks limit a check to what happened after them.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
const std::string kNs = " xmlns=\"http://www.ecma-international.org/standards/ecma-323/csta/ed3\"";

class FeatureSyncTest : public FwdDndTest {
protected:
    // The CSTA requests posted to account 0's SIP client since the mark.
    static std::vector<std::string> Requests(uint64_t mark) {
        std::vector<std::string> out;
        for (const host::Event& e : Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_CSTA_SYNC).W(0), mark)) {
            std::string body(e.extra.begin(), e.extra.end());
            EXPECT_EQ((LPARAM)body.size(), e.l) << "lParam is the body's length";
            // A request travels without a terminating NUL, unlike the events that Event() posts by
            // default.
            EXPECT_EQ(std::string::npos, body.find('\0'));
            out.push_back(body);
        }
        return out;
    }
    // A server event for an account, its body with its NUL unless given bytes.
    static void Event(int account, const std::string& body, bool nul = true) {
        // The size alone decides whether the NUL goes along. data() is NUL-terminated, so size + 1
        // still lies within the string's buffer.
        host::Post("app_Dalmor", PHONE_MSG_FEATURE_KEY_STATUS_UPDATE, RIR_WPARAM_OF(account), 0, body.data(),
                   (int)body.size() + (nul ? 1 : 0), "sip");
        host::RunUntilIdle();
    }
    // An empty `to` leaves the forwardTo element out altogether, which is a different case from an
    // element without content.
    static std::string Forwarding(const std::string& type, const std::string& status, const std::string& to,
                                  const std::string& extra = "") {
        return "<ForwardingEvent" + kNs + "><device>alice</device><forwardingType>" + type +
               "</forwardingType><forwardStatus>" + status + "</forwardStatus>" + to + extra + "</ForwardingEvent>";
    }
    static std::string Dnd(const std::string& on) {
        return "<DoNotDisturbEvent" + kNs + "><device>alice</device><doNotDisturbOn>" + on +
               "</doNotDisturbOn></DoNotDisturbEvent>";
    }
    // Returns a copy, so a value taken before an event can be compared with the store after it.
    // The kinds are 1 for always, 2 for busy and 4 for no answer.
    static FWDElem Elem(int kind) { return *fwd_GetFWDElemData(0, (ForwardType)kind); }
};

TEST_F(FeatureSyncTest, RequestsGoToTheAccountsSipClientOnOneLine) {
    uint64_t mark = host::Mark();
    // Switching DND sends the request by itself; no call to CommonUnits_SyncToServer() is needed.
    ASSERT_EQ(1, dnd_On(0));
    ASSERT_EQ(1, dnd_Off(0));
    EXPECT_EQ((std::vector<std::string>{
                  kDecl + "<SetDoNotDisturb" + kNs + "><doNotDisturbOn>true</doNotDisturbOn></SetDoNotDisturb>",
                  kDecl + "<SetDoNotDisturb" + kNs + "><doNotDisturbOn>false</doNotDisturbOn></SetDoNotDisturb>"}),
              Requests(mark))
        << Transcript(mark);

    hostcfg::Set("BusyForwardTarget", "2000");
    hostcfg::Set("BusyForwardSwitch", 1);
    hostcfg::Set("NoAnswerForwardTarget", "sip:3000@pbx.test");
    hostcfg::Set("NoAnswerForwardSwitch", 1);
    hostcfg::Set("NoAnswerForwardDelayTime", 4);
    // The change makes the forward store take up the settings above. The mark is renewed after it,
    // so the list below holds just the requests of the three explicit calls.
    ConfigChange(1);
    mark = host::Mark();
    // Type 5 reads the forward kind through the pointer. Always has no target set and goes out as
    // false with an empty forwardDN; no answer alone carries a ringCount, here the 4 of its delay
    // time.
    for (unsigned kind : {1u, 2u, 4u}) EXPECT_EQ(1, CommonUnits_SyncToServer(5, 0, &kind));
    EXPECT_EQ((std::vector<std::string>{
                  kDecl + "<SetForwarding" + kNs +
                      "><forwardingType>forwardImmediate</forwardingType><activateForward>false</activateForward>"
                      "<forwardDN /></SetForwarding>",
                  kDecl + "<SetForwarding" + kNs +
                      "><forwardingType>forwardBusy</forwardingType><activateForward>true</activateForward>"
                      "<forwardDN>2000</forwardDN></SetForwarding>",
                  kDecl + "<SetForwarding" + kNs +
                      "><forwardingType>forwardNoAns</forwardingType><activateForward>true</activateForward>"
                      "<forwardDN>sip:3000@pbx.test</forwardDN><ringCount>4</ringCount></SetForwarding>"}),
              Requests(mark))
        << Transcript(mark);

    // The default account, and forward without data: always.
    mark = host::Mark();
    EXPECT_EQ(1, CommonUnits_SyncToServer(5, -1, nullptr));
    EXPECT_EQ(1, CommonUnits_SyncToServer(1));
    ASSERT_EQ(2u, Requests(mark).size());
    EXPECT_NE(std::string::npos, Requests(mark)[0].find("forwardImmediate"));
    // No request object can be built for type 7, so the call answers 0 and logs one line.
    EXPECT_EQ(0, CommonUnits_SyncToServer(7, 0, nullptr));
    EXPECT_EQ(1, CountSeen("log 22 4 \"Construct process object failed.\"", mark));
}

TEST_F(FeatureSyncTest, NothingGoesOutWhenOffOrNotSubscribed) {
    uint64_t mark = host::Mark();
    // Account 1 is registered, but the server has not accepted its subscription.
    Register(1);
    EXPECT_EQ(0, CommonUnits_SyncToServer(1, 1, nullptr));
    EXPECT_EQ(1, CountSeen("log 22 6 \"Account not exist or not receive subscribe result.\"", mark));
    EXPECT_EQ(0, CommonUnits_SyncToServer(1, 4, nullptr));
    // A refused subscription.
    host::Post("app_Dalmor", PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, RIR_WPARAM_OF(0), 0, nullptr, 0, "sip");
    host::RunUntilIdle();
    EXPECT_EQ(0, CommonUnits_SyncToServer(1, 0, nullptr));
    // Subscribing again first leaves the switch as the only reason for the next refusal.
    Subscribe(0);
    // The value 2 is neither off nor on, and requests treat it like off.
    hostcfg::Set("BroadsoftFeatureKeySync", 2);
    EXPECT_EQ(0, CommonUnits_SyncToServer(1, 0, nullptr));
    EXPECT_EQ(1, CountSeen("log 22 6 \"Not allow to feature sync.\"", mark));
    // The mark dates from the start of the test, so this covers all the refused calls above,
    // whatever the reason for each.
    EXPECT_EQ(0, CountSeen("post * SIP_MSG_CSTA_SYNC *", mark)) << Transcript(mark);
}

TEST_F(FeatureSyncTest, ServerEventsReachTheStores) {
    struct Row {
        const char* name;
        std::string body;
        int kind;          // 0 DND, else the forward kind read back
        // False for a body that must leave configuration and stores as they were.
        bool applied;
        bool on;
        const char* target;
        int rings;         // -1: not checked
        const char* warning;
    } rows[] = {
        {"DND on in capitals", Dnd("TRUE"), 0, true, true, "", -1, nullptr},
        {"DND off", Dnd("false"), 0, true, false, "", -1, nullptr},
        {"always on", Forwarding("forwardImmediate", "True", "<forwardTo>3000</forwardTo>", "<ringCount>9</ringCount>"),
         1, true, true, "3000", 5, nullptr},
        {"busy on", Forwarding("forwardBusy", "true", "<forwardTo>3001</forwardTo>"), 2, true, true, "3001", 5, nullptr},
        {"no answer without ringCount", Forwarding("forwardNoAns", "true", "<forwardTo>3002</forwardTo>"), 4, true, true,
         "3002", 0, nullptr},
        {"no answer with 3 rings", Forwarding("forwardNoAns", "true", "<forwardTo>3003</forwardTo>", "<ringCount>3</ringCount>"),
         4, true, true, "3003", 3, nullptr},
        {"off with an empty target", Forwarding("forwardBusy", "false", ""), 2, true, false, "", -1, nullptr},
        {"ForwardBusy: its case counts", Forwarding("ForwardBusy", "true", "<forwardTo>4000</forwardTo>"), 2, false, false,
         "", -1, "[ForwardSync] Failed to get forward type."},
        {"on with an empty target", Forwarding("forwardImmediate", "true", "<forwardTo></forwardTo>"), 1, false, false, "",
         -1, "[ForwardSync] Unexpected empty number."},
        {"no status", Forwarding("forwardImmediate", "yes", "<forwardTo>4000</forwardTo>"), 1, false, false, "", -1,
         "[ForwardSync] Failed to get forward status."},
        {"a cut body", Forwarding("forwardImmediate", "true", "<forwardTo>4000</forwardTo>").substr(0, 150), 1, false,
         false, "", -1, nullptr},
    };
    // The rows share one store and run in order: "DND off" finds DND switched on by the row before
    // it, and "off with an empty target" finds busy switched on earlier.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        uint64_t mark = host::Mark();
        bool dndBefore = dnd_IsDNDOn(0);
        // Taken before the event, because a refused row is compared with this state and not with
        // fixed values. A DND row has no forward element to read, so it gets an empty one.
        FWDElem before = r.kind ? Elem(r.kind) : FWDElem();
        Event(0, r.body);
        if (r.warning) {
            EXPECT_EQ(1, CountSeen(std::string("log 22 4 \"") + r.warning + "\"", mark)) << Transcript(mark);
        }
        if (!r.applied) {
            // Refused: nothing written, nothing changed.
            EXPECT_EQ(0, CountSeen("config *", mark)) << Transcript(mark);
            EXPECT_EQ(dndBefore, dnd_IsDNDOn(0));
            if (r.kind) {
                EXPECT_EQ(before.enabled, Elem(r.kind).enabled);
                EXPECT_EQ(before.target, Elem(r.kind).target);
            }
            continue;
        }
        if (r.kind == 0) {
            EXPECT_EQ(r.on, dnd_IsDNDOn(0));
            continue;
        }
        EXPECT_EQ(r.on, Elem(r.kind).enabled != 0);
        // The rows that switch off bring no target, so the target and the mark for server data are
        // checked only for on.
        if (r.on) {
            EXPECT_EQ(r.target, Elem(r.kind).target);
            EXPECT_TRUE(fwd_IsForwardSync(0, (ForwardType)r.kind));
        }
        // The ring count belongs to no answer. The always row even sends a ringCount of 9, but its
        // delay is not compared.
        if (r.rings >= 0 && r.kind == 4) {
            EXPECT_EQ(r.rings, Elem(4).delay);
        }
        // A server state goes back to nobody as a request.
        EXPECT_EQ(0, CountSeen("post * SIP_MSG_CSTA_SYNC *", mark));
    }
    // Counted over the whole test: only the body cut to 150 characters, which loses its closing
    // tags, is not well-formed. The other refused bodies parse and fail on their content, each
    // with its own warning.
    EXPECT_EQ(1, CountSeen("log 22 4 \"[ForwardSync] Sync XML Data is not well-formed, ignored.\"")) << Transcript();
}

TEST_F(FeatureSyncTest, TwoEventsOfOneBodyApplyInOrderAndOthersAreIgnored) {
    uint64_t mark = host::Mark();
    // Three elements stand side by side without a common root. The unknown one in the middle is
    // passed over and does not keep the forward behind it from being applied.
    Event(0, Dnd("true") + "<Unknown/>" +
                 Forwarding("forwardImmediate", "true", "<forwardTo>5000</forwardTo>"));
    EXPECT_TRUE(dnd_IsDNDOn(0));
    EXPECT_EQ("5000", Elem(1).target);
    // The order of the action URLs shows the order in which the events were applied: e18 has to go
    // out before e20.
    EXPECT_TRUE(autest::SentInOrder({"http GET url=\"http://au.test/e18?*\" *", "http GET url=\"http://au.test/e20?*\" *"},
                            mark))
        << Transcript(mark);

    // A body without its NUL is read within its size; an empty one is refused.
    Event(0, Dnd("false"), false);
    EXPECT_FALSE(dnd_IsDNDOn(0));
    mark = host::Mark();
    Event(0, "", false);
    EXPECT_EQ(1, CountSeen("log 22 4 \"[ForwardSync] Ignore empty sync data.\"", mark));
    // Accounts the event cannot be for: not existing, not registered.
    Event(4, Dnd("true"));
    Event(1, Dnd("true"));
    // DND was switched off further up, so an event wrongly applied to account 0 would show here as
    // on.
    EXPECT_FALSE(dnd_IsDNDOn(0));
    // No parse line since the mark means that both events were dropped before their bodies were
    // read.
    EXPECT_EQ(0, CountSeen("log 22 6 \"[ForwardSync] Parse Sync XML Data: *\"", mark));
}

TEST_F(FeatureSyncTest, AgentEventsGoToTheGui) {
    struct Row {
        std::string body;
        int state;
        // The explicit lengths take in the literal's terminator: 6 for "Lunch", 8 for "Wrap Up",
        // and 1 for an empty reason, which is a lone NUL byte.
        std::string reason;  // with its NUL
    } rows[] = {
        {"<AgentReadyEvent" + kNs + "><agentID>a</agentID></AgentReadyEvent>", 1, std::string("", 1)},
        {"<AgentWorkingAfterCallEvent" + kNs + "/>", 3, std::string("Wrap Up", 8)},
        {"<AgentLoggedOffEvent/>", 0, std::string("", 1)},
        {"<AgentNotReadyEvent><extensions><privateData><private><pri:AgentNotReadyReasonValue>Lunch"
         "</pri:AgentNotReadyReasonValue></private></privateData></extensions></AgentNotReadyEvent>",
         2, std::string("Lunch", 6)},
        {"<AgentNotReadyEvent><extensions><privateData><pri:AgentNotReadyReasonValue>Lunch"
         "</pri:AgentNotReadyReasonValue></privateData></extensions></AgentNotReadyEvent>",
         2, std::string("", 1)},
    };
    // The reason is taken from a private element inside privateData. The last row leaves that
    // level out: state 2 is still announced, but with an empty reason.
    for (const Row& r : rows) {
        uint64_t mark = host::Mark();
        Event(0, r.body);
        EXPECT_EQ(1u, Find(EventMatch::Notified(ACD_MSG_AGENT_STATE).W(0).L(r.state).Extra(r.reason), mark).size())
            << r.body << Transcript(mark);
    }
    uint64_t mark = host::Mark();
    Event(0, "<AgentLoggedOnEvent/>");
    // Logging on takes another way than the states above: it calls ACD_ProcessAfterLogin and sends
    // no notification.
    EXPECT_EQ(1, CountSeen("gui ACD_ProcessAfterLogin ret=1", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("notify *", mark));
}

TEST_F(FeatureSyncTest, TheSwitchSurvivesARestart) {
    EXPECT_EQ(1, configParser_SetConfigInt("BroadsoftFeatureKeySync", 0));
    // Writing 0 first makes this a real change, so the test cannot pass on a 1 that was there
    // before.
    EXPECT_EQ(1, configParser_SetConfigInt("BroadsoftFeatureKeySync", 1));
    // Drops the values held in memory, as a restart would, so the next read has to come from what
    // was stored.
    hostcfg::Reset();
    EXPECT_EQ(1, configParser_GetConfigInt("BroadsoftFeatureKeySync"));
    // The fallback of -1 keeps a missing key from passing as 1.
    EXPECT_EQ(1, rirGetRegistryInt("/config/system/system.ini", "BroadSoft", "BroadsoftFeatureKeySync", -1));
}

}  // namespace
}  // namespace fwdtest
