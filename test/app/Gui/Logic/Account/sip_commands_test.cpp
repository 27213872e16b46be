// Commands of an account to its SIP client thread: the exact message posted.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Account.h"
#include "account_test_support.h"
#include "config/hostcfg.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"

using accounttest::AccountTest;
using host::testkit::CountSeen;
using host::testkit::EventMatch;

namespace {

// Appends one explicit NUL, because the expected extra data is compared with its terminator:
// "200@pbx" stands for 8 bytes and an empty text for 1 byte, which differs from no extra data at
// all.
std::string Nul(const std::string& s) { return s + std::string(1, '\0'); }

// The message id, its two parameters and its extra data. The extra is a std::string used as a byte
// buffer, so it may hold NULs anywhere.
struct Expected {
    UINT id;
    long w;
    long l;
    std::string extra;
};

class AccountSipCommandTest : public AccountTest {
protected:
    // The account file must be written before it is loaded. The load passes -1 as its second
    // argument, and the tests still expect this account's commands at app_sipClient0.
    void SetUp() override {
        AccountTest::SetUp();
        WriteEnabled(0, "100", "pbx");
        ASSERT_TRUE(sip_.LoadAccountFromConfig(AccountFile(0).c_str(), -1));
        ASSERT_TRUE(pstn_.LoadAccountFromPSTN());
    }

    // Runs the command and checks that exactly this one message reached the thread.
    void ExpectPost(const std::string& what, const std::function<bool()>& command, const std::string& thread,
                    const Expected& e) {
        // Taken before the command runs, so posts made by the setup or by an earlier command don't
        // count.
        uint64_t mark = host::Mark();
        EXPECT_TRUE(command()) << what;
        // The match covers the target thread, the sender, both parameters and the extra bytes.
        EventMatch m = EventMatch::PostedTo(thread, e.id).From("app_Dalmor").W(e.w).L(e.l).Extra(e.extra);
        EXPECT_EQ(1u, host::testkit::Find(m, mark).size()) << what << ": " << m.Describe() << "\n"
                                                          << host::testkit::Transcript(mark);
        // The match above would still pass if a second, different message went out as well;
        // counting posts of whatever kind rules that out.
        EXPECT_EQ(1, CountSeen("post *", mark)) << what;
    }

    CAccount sip_, pstn_;
};

// The account is an argument of run, so one table serves both the test with a running thread and
// the test without one.
struct Command {
    const char* what;
    std::function<bool(CAccount&)> run;
    Expected expect;
};

std::vector<Command> AllCommands(const std::string& info) {
    // The conference data is a raw array of ints. It contains zero bytes, so the string is built
    // from pointer and size, not as a C string.
    int ids[2] = {3, 4};
    std::string conf(reinterpret_cast<const char*>(ids), sizeof ids);
    // How values are packed: an invite adds its type to the flags, so type 1 with 0x20 gives 0x21.
    // Hold uses bit 0 for the hold state and bit 1 for the flag, so unhold with flag is 2. Accept
    // sends 1 for types 0 and 2, and 0 for types 1 and 3. A text message carries both lengths, 2
    // and 11, and then body and address joined without a separator. The info row captures its
    // bytes by value, since the argument may be a temporary that is gone when the command runs.
    return {
        {"refresh", [](CAccount& a) { return a.RefreshAccountState(); }, {SIP_MSG_REFRESH_REGISTER, 0, 0, ""}},
        {"invite", [](CAccount& a) { return a.CallInvite(5, CALL_AV_TYPE_1, 0x20, "200@pbx"); },
         {SIP_MSG_INVITE, 5, 0x21, Nul("200@pbx")}},
        {"invite empty target", [](CAccount& a) { return a.CallInvite(5, CALL_AV_TYPE_0, 0, ""); },
         {SIP_MSG_INVITE, 5, 0, Nul("")}},
        {"hang up", [](CAccount& a) { return a.CallHangUp(5); }, {SIP_MSG_HANGUP, 5, 0, ""}},
        {"dtmf", [](CAccount& a) { return a.SendDTMF(5, '#'); }, {SIP_MSG_DTMF, 5, 11, ""}},
        {"i-frame without data", [](CAccount& a) { return a.SendIFrameRequest(5); }, {SIP_MSG_DTMF, 5, 20, ""}},
        {"hold with flag", [](CAccount& a) { return a.SetHold(5, true, true); }, {SIP_MSG_HOLD, 5, 3, ""}},
        {"hold", [](CAccount& a) { return a.SetHold(5, true, false); }, {SIP_MSG_HOLD, 5, 1, ""}},
        {"unhold with flag", [](CAccount& a) { return a.SetHold(5, false, true); }, {SIP_MSG_HOLD, 5, 2, ""}},
        {"unhold", [](CAccount& a) { return a.SetHold(5, false, false); }, {SIP_MSG_HOLD, 5, 0, ""}},
        {"accept type 0", [](CAccount& a) { return a.AcceptCall(5, CALL_AV_TYPE_0); }, {SIP_MSG_ACCEPT, 5, 1, ""}},
        {"accept type 1", [](CAccount& a) { return a.AcceptCall(5, CALL_AV_TYPE_1); }, {SIP_MSG_ACCEPT, 5, 0, ""}},
        {"accept type 2", [](CAccount& a) { return a.AcceptCall(5, CALL_AV_TYPE_2); }, {SIP_MSG_ACCEPT, 5, 1, ""}},
        {"accept type 3", [](CAccount& a) { return a.AcceptCall(5, CALL_AV_PSTN); }, {SIP_MSG_ACCEPT, 5, 0, ""}},
        {"refuse", [](CAccount& a) { return a.RefuseCall(5); }, {SIP_MSG_REFUSE, 5, 0, ""}},
        {"forward", [](CAccount& a) { return a.RequestForward(5, "300@pbx"); }, {SIP_MSG_FORWARD, 5, 0, Nul("300@pbx")}},
        {"transfer", [](CAccount& a) { return a.RequestTransfer(5, 2, "400@pbx"); },
         {SIP_MSG_TRANSFER, 5, 2, Nul("400@pbx")}},
        {"text message", [](CAccount& a) { return a.SendTextMessage("sip:200@pbx", "hi"); },
         {SIP_MSG_TEXT_MESSAGE, 2, 11, Nul("hisip:200@pbx")}},
        {"video type", [](CAccount& a) { return a.ControlVideoType(5, 3); }, {SIP_MSG_VIDEO_TYPE, 5, 3, ""}},
        {"ad on", [](CAccount& a) { return a.ControlAD(5, true); }, {SIP_MSG_CONTROL_AD, 5, 1, ""}},
        {"ad off", [](CAccount& a) { return a.ControlAD(5, false); }, {SIP_MSG_CONTROL_AD, 5, 0, ""}},
        {"flash", [](CAccount& a) { return a.SendOEMFlash(5); }, {SIP_MSG_OEM_FLASH, 5, 0, ""}},
        {"info", [info](CAccount& a) { return a.SendInfoRequest(5, (int)info.size(), info.data()); },
         {SIP_MSG_INFO, 5, 0, info}},
        {"network conference", [conf](CAccount& a) {
             return a.PostSIPClientThreadMsgEx(SIP_MSG_NETWORK_CONF, 9, 2, (int)conf.size(), conf.data());
         },
         {SIP_MSG_NETWORK_CONF, 9, 2, conf}},
        {"add to conference", [](CAccount& a) { return a.PostSIPClientThreadMsg(SIP_MSG_ADD_TO_CONF, 9, 4); },
         {SIP_MSG_ADD_TO_CONF, 9, 4, ""}},
    };
}

std::string InfoBody() {
    std::string info(512, '\0');
    // Since 7 is odd, the values run through all 256 bytes twice. Bytes 0 and 256 are NUL, so code
    // that treated the body as a C string would send nothing of it.
    for (size_t i = 0; i < info.size(); ++i) info[i] = (char)(i * 7);
    return info;
}

}  // namespace

TEST_F(AccountSipCommandTest, EveryCommandPostsItsMessageToTheAccountsThread) {
    for (const Command& c : AllCommands(InfoBody())) {
        CAccount& a = sip_;
        // Capturing by reference is fine here: ExpectPost runs the command before it returns.
        ExpectPost(c.what, [&] { return c.run(a); }, "app_sipClient0", c.expect);
    }
    // The PSTN account's commands go to the analogue line.
    ExpectPost("pstn hang up", [&] { return pstn_.CallHangUp(8); }, "app_PSTN", {SIP_MSG_HANGUP, 8, 0, ""});
}

TEST_F(AccountSipCommandTest, TypeMinusOneTakesTheDefaultCallMode) {
    // Flags as the call-out builds them: appearance 16, BLF 0x20, local number 0x80, parameter flag 1 << 2.
    const int flags = 0x80 | 0x20 | 0x10 | (1 << 2);
    // The flags are 0xB4, whose two low bits are clear, so adding the type can't disturb them:
    // mode 2 gives 0xB6. The PSTN account takes type 3 whatever the configured mode, hence 0xB7
    // although the mode is 2.
    struct Case {
        const char* what;
        int mode;
        bool pstn;
        long accept;
        long invite;
    } cases[] = {
        {"mode -1 reads as 1", -1, false, 0, flags + 1},
        {"mode 0", 0, false, 1, flags},
        {"mode 2", 2, false, 1, flags + 2},
        {"pstn", 2, true, 0, flags + 3},
    };
    for (const Case& c : cases) {
        // The accounts were loaded in SetUp, so the expected values hold only if the mode is read
        // when the command runs, not when the account is loaded.
        hostcfg::Set("AccountCallMode@0", c.mode);
        CAccount& a = c.pstn ? pstn_ : sip_;
        const char* thread = c.pstn ? "app_PSTN" : "app_sipClient0";
        ExpectPost(std::string("accept, ") + c.what, [&] { return a.AcceptCall(5, CALL_AV_DEFAULT); }, thread,
                   {SIP_MSG_ACCEPT, 5, c.accept, ""});
        ExpectPost(std::string("invite, ") + c.what, [&] { return a.CallInvite(6, CALL_AV_DEFAULT, flags, "200@pbx"); },
                   thread, {SIP_MSG_INVITE, 6, c.invite, Nul("200@pbx")});
    }
}

TEST_F(AccountSipCommandTest, IFrameRequestCarriesTheConfiguredData) {
    // Unlike the target texts, this data is expected without a trailing NUL.
    hostcfg::Set("IFrameData", "<media_control/>");
    ExpectPost("i-frame with data", [&] { return sip_.SendIFrameRequest(5); }, "app_sipClient0",
               {SIP_MSG_DTMF, 5, 20, "<media_control/>"});
}

TEST_F(AccountSipCommandTest, IPv6HostsAreBracketedInNewText) {
    // Brackets are added only if everything after the first "@" is plain IPv6 text. A zone suffix,
    // existing brackets or a missing "@" leave the text as it is. In "a@b@fe80::1" the host would
    // be "b@fe80::1", which isn't an address.
    struct Case {
        const char* target;
        const char* sent;
    } cases[] = {
        {"100@fe80::1", "100@[fe80::1]"},
        {"sip:100@2001:db8::5", "sip:100@[2001:db8::5]"},
        {"100@::1", "100@[::1]"},
        {"100@pbx.example.com", "100@pbx.example.com"},
        {"100@10.0.0.1", "100@10.0.0.1"},
        {"100@[fe80::1]", "100@[fe80::1]"},
        {"100@fe80::1:5060", "100@[fe80::1:5060]"},  // all of it is IPv6 text
        {"100@fe80::1%eth0", "100@fe80::1%eth0"},
        {"a@b@fe80::1", "a@b@fe80::1"},             // only the first "@" counts
        {"fe80::1", "fe80::1"},
        {"100@", "100@"},
    };
    for (const Case& c : cases) {
        // A buffer of exactly the text's size: the address sanitizer sees any write past it.
        std::vector<char> buffer(c.target, c.target + strlen(c.target) + 1);
        const char* target = buffer.data();
        // Invite, forward and transfer each take a target, so each must apply the same bracketing.
        ExpectPost(std::string("invite ") + c.target, [&] { return sip_.CallInvite(1, CALL_AV_TYPE_1, 0, target); },
                   "app_sipClient0", {SIP_MSG_INVITE, 1, 1, Nul(c.sent)});
        ExpectPost(std::string("forward ") + c.target, [&] { return sip_.RequestForward(2, target); },
                   "app_sipClient0", {SIP_MSG_FORWARD, 2, 0, Nul(c.sent)});
        ExpectPost(std::string("transfer ") + c.target, [&] { return sip_.RequestTransfer(3, 1, target); },
                   "app_sipClient0", {SIP_MSG_TRANSFER, 3, 1, Nul(c.sent)});
        // Bracketing needs a copy: "100@fe80::1" fills its 12-byte buffer completely, and the sent
        // text is two characters longer.
        EXPECT_STREQ(c.target, buffer.data()) << "the caller's text is left alone";
    }
}

TEST_F(AccountSipCommandTest, DtmfKeyCodes) {
    // For SIP, digits become 0 to 9, '*' 10, '#' 11 and 'A' to 'D' 12 to 15. Other codes pass
    // unchanged, including lower-case 'd'. The PSTN line gets the key code as given.
    struct Case {
        int key;
        long sip;
        long pstn;
    } cases[] = {
        {'0', 0, '0'}, {'5', 5, '5'}, {'9', 9, '9'}, {'*', 10, '*'}, {'#', 11, '#'}, {'A', 12, 'A'},
        {'B', 13, 'B'}, {'D', 15, 'D'}, {'d', 'd', 'd'}, {'E', 'E', 'E'}, {20, 20, 20},
    };
    for (const Case& c : cases) {
        std::string what = std::string("key ") + (char)c.key;
        ExpectPost(what, [&] { return sip_.SendDTMF(4, c.key); }, "app_sipClient0", {SIP_MSG_DTMF, 4, c.sip, ""});
        ExpectPost(what + " pstn", [&] { return pstn_.SendDTMF(4, c.key); }, "app_PSTN", {SIP_MSG_DTMF, 4, c.pstn, ""});
    }
}

TEST_F(AccountSipCommandTest, NothingIsPostedWithoutTheThreadOrTheText) {
    // With the thread gone each command must report failure to its caller, not just drop the
    // message.
    host::RemovePeer("app_sipClient0");
    uint64_t mark = host::Mark();
    for (const Command& c : AllCommands(InfoBody())) EXPECT_FALSE(c.run(sip_)) << c.what;
    EXPECT_EQ(0, CountSeen("post *", mark)) << host::testkit::Transcript(mark);

    // The thread is back, so the failures below can come only from the arguments.
    host::AddPeer("app_sipClient0");
    mark = host::Mark();
    // A null target is refused, whereas the empty target in the command table is still posted.
    EXPECT_FALSE(sip_.CallInvite(1, CALL_AV_TYPE_1, 0, nullptr));
    EXPECT_FALSE(sip_.RequestForward(1, nullptr));
    EXPECT_FALSE(sip_.RequestTransfer(1, 0, nullptr));
    EXPECT_FALSE(sip_.SendTextMessage(nullptr, "hi"));
    EXPECT_FALSE(sip_.SendTextMessage("200@pbx", nullptr));
    // A length without data and a negative length with data are both refused before anything is
    // posted.
    EXPECT_FALSE(sip_.SendInfoRequest(1, 8, nullptr));
    EXPECT_FALSE(sip_.SendInfoRequest(1, -1, "x"));
    EXPECT_EQ(0, CountSeen("post *", mark)) << host::testkit::Transcript(mark);
}

TEST_F(AccountSipCommandTest, ReRegisterOnlyWhatCanRegister) {
    // One mark covers all three accounts, so the single count at the end proves that none of them
    // posted.
    uint64_t mark = host::Mark();
    EXPECT_TRUE(pstn_.RefreshAccountState()) << "special accounts report success";
    // Set before the load of account 1. Such an account reports success without posting, so a true
    // result doesn't mean that a registration was sent.
    hostcfg::Set("AccountDirectIP@1", 1);
    CAccount direct;
    ASSERT_TRUE(direct.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
    EXPECT_TRUE(direct.RefreshAccountState());
    CAccount disabled;
    WriteAccount(2, "Enable=0\n");
    // Loading a disabled account succeeds; it is the refresh that fails.
    ASSERT_TRUE(disabled.LoadAccountFromConfig(AccountFile(2).c_str(), 2));
    EXPECT_FALSE(disabled.RefreshAccountState());
    EXPECT_EQ(0, CountSeen("post *", mark)) << host::testkit::Transcript(mark);
}
