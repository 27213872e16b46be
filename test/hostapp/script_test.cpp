// The scenario script interpreter: what it refuses, how it reads numbers,
// names and line ends.
#include <climits>
#include <sstream>

#include "host_test.h"
#include "logic_start.h"
#include "script.h"

using host::testkit::HostTest;

namespace {

class ScriptTest : public HostTest {
protected:
    // Runs the text as a script named "t"; the printed output stays in out_.
    int Run(const std::string& text) {
        out_.str("");
        hostapp::Script s(out_);
        hostapp::DefinePlatformModuleCommands(s);
        std::istringstream in(text);
        s.Run(in, "t");
        passed_ = s.passed();
        return s.failed();
    }
    std::ostringstream out_;
    int passed_ = 0;
};

TEST_F(ScriptTest, MalformedLinesAreRefusedByLineBeforeTheyRun) {
    struct Row {
        const char* line;
        const char* error;
    } rows[] = {
        {"post vaServer 0x70008 W=1", "unknown field W= (w= l= text= hex= from= are known)"},
        {"advance 10 W=1", "unknown field W= (takes none"},
        {"advance 10 20", "too many words from \"20\" on (at most 1)"},
        {"peer add vaServer extra more", "too many words from \"extra\" on (at most 2)"},
        {"bogus x=1", "unknown command \"bogus\""},
        {"post vaServer 0x100000000", "ID must be a message name or a number from 0 to 0xFFFFFFFF"},
        {"post vaServer -1", "ID must be a message name"},
        {"post vaServer VPM_MSG_NO_SUCH", "ID must be a message name"},
        {"broadcast 0x2001 w=0x10000000000000000", "w= must be a number from"},
        {"send vaServer 1 l=-9223372036854775809", "l= must be a number from"},
        {"advance 0x", "MS must be a number from 0 to"},
        {"advance -5", "MS must be a number from 0 to"},
        {"timer set 1 0x80000000", "MS must be a number from 0 to 2147483647"},
        {"post vaServer 0x70008 text=\"open", "a quote is not closed"},
        {"expect post \"open *", "a quote is not closed"},
        {"note it said \"hi\\\"", "a quote is not closed"},
        {"mark now", "mark takes no words"},
        {"config-change 3 l=0x80000000", "config-change AREA [l=N]"},
        {"sip CALL_INCOME w=1 pary", "sip ID|NAME"},
        {"gui top idle now", "gui top WINDOW"},
        {"expect-reply 0x", "N must be a number"},
    };
    for (const Row& r : rows) {
        uint64_t before = host::Mark();
        EXPECT_EQ(1, Run("# a comment\n" + std::string(r.line) + "\n")) << r.line;
        std::string want = "FAILED (t:2): " + std::string(r.line) + "  -- ";
        EXPECT_NE(std::string::npos, out_.str().find(want)) << out_.str();
        EXPECT_NE(std::string::npos, out_.str().find(r.error)) << r.line << "\n" << out_.str();
        EXPECT_TRUE(host::EventsSince(before).empty()) << r.line << "\n" << host::testkit::Transcript(before);
    }
}

TEST_F(ScriptTest, HereDocumentOfARefusedLineIsNotRunAsCommands) {
    EXPECT_EQ(1, Run("file /tmp/a.txt W=1 <<END\nbogus line\nEND\nnote after\n")) << out_.str();
    EXPECT_NE(std::string::npos, out_.str().find("FAILED (t:1): file /tmp/a.txt W=1 <<END  -- unknown field W="))
        << out_.str();
    EXPECT_FALSE(plat_fs::Exists("/tmp/a.txt"));
    EXPECT_SEEN("stimulus after");
}

TEST(ParseNumber, DecimalOrHexWithinItsRange) {
    struct Row {
        const char* word;
        long long lo, hi;
        bool ok;
        long long value;
    } rows[] = {
        {"010", LLONG_MIN, LLONG_MAX, true, 10},  // decimal, not octal
        {"0x10", LLONG_MIN, LLONG_MAX, true, 16},
        {"-0x10", LLONG_MIN, LLONG_MAX, true, -16},
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN, LLONG_MAX, true, LLONG_MIN},
        {"9223372036854775808", LLONG_MIN, LLONG_MAX, false, 0},
        {"0xFFFFFFFFFFFFFFFF", LLONG_MIN, LLONG_MAX, false, 0},
        {"0xFFFFFFFF", 0, 0xFFFFFFFF, true, 0xFFFFFFFF},
        {"0x100000000", 0, 0xFFFFFFFF, false, 0},
        {"-1", 0, 0xFFFFFFFF, false, 0},
        {"", LLONG_MIN, LLONG_MAX, false, 0},
        {"-", LLONG_MIN, LLONG_MAX, false, 0},
        {"0x", LLONG_MIN, LLONG_MAX, false, 0},
        {"+1", LLONG_MIN, LLONG_MAX, false, 0},
        {" 1", LLONG_MIN, LLONG_MAX, false, 0},
        {"1e3", LLONG_MIN, LLONG_MAX, false, 0},
        {"0x1g", LLONG_MIN, LLONG_MAX, false, 0},
        {"12abc", LLONG_MIN, LLONG_MAX, false, 0},
    };
    for (const Row& r : rows) {
        long long v = 0;
        EXPECT_EQ(r.ok, hostapp::ParseNumber(r.word, v, r.lo, r.hi)) << r.word;
        if (r.ok) {
            EXPECT_EQ(r.value, v) << r.word;
        }
    }
}

TEST_F(ScriptTest, MessagesByNameOrNumber) {
    EXPECT_EQ(0, Run("post vaServer VPM_MSG_RING w=010\n"
                     "expect post outside->vaServer 0x70008 VPM_MSG_RING w=10 l=0\n"
                     "broadcast BROAD_MSG_CONFIG_CHANGE w=3\n"
                     "expect broadcast outside 0x10007 BROAD_MSG_CONFIG_CHANGE w=3 l=0\n"
                     "send app_Dalmor PHONE_MSG_GET_ACCOUNT_STATE l=-1\n"
                     "expect send outside->app_Dalmor 0x30006 PHONE_MSG_GET_ACCOUNT_STATE w=0 l=-1\n"
                     "sip CALL_RINGBACK w=0x7\n"
                     "expect send sip->app_Dalmor 0xA0005 PHONE_MSG_CALL_RINGBACK w=7 l=0\n"))
        << out_.str();
    EXPECT_EQ(4, passed_);
}

// Every name of the message list is found by the script and shown in the
// transcript on a thread of its scope: no name twice, no id hidden by another.
TEST(MessageList, NamesFindTheirIdsAndShowOnTheirThreads) {
    struct Row {
        const char* thread;
        UINT id;
        const char* name;
    };
    const char *Any = "app_Dalmor", *Gui = "app_Dalmor", *SipStack = "*", *SipClient = "app_sipClient0",
               *SipOrPstn = "app_PSTN", *Voice = "vaServer", *Autop = "autoServer",
               *Bluetooth = "bluetooththread";
    const Row rows[] = {
#define MSG_ID(scope, name, id) {scope, id, #name},
#define MSG_NAME(scope, name, id) {scope, id, #name},
#include "msgdefs/msgids.def"
#undef MSG_ID
#undef MSG_NAME
    };
    for (const Row& r : rows) {
        UINT id = 0;
        EXPECT_TRUE(hostapp::ParseMessageId(r.name, id) && id == r.id) << r.name;
        EXPECT_STREQ(r.name, host::MessageName(r.thread, r.id)) << r.thread;
    }
}

TEST_F(ScriptTest, CrlfLineEndsHereDocumentsIncluded) {
    EXPECT_EQ(0, Run("# crlf\r\nfile /tmp/crlf.txt <<END\r\nhello\r\nEND\r\n"
                     "expect-file /tmp/crlf.txt contains \"hello\"\r\nshutdown\r\nbogus\r\n"))
        << out_.str();
    EXPECT_EQ(1, passed_);
    std::string data;
    ASSERT_TRUE(plat_fs::ReadFile("/tmp/crlf.txt", data));
    EXPECT_EQ("hello\n", data);
}

}  // namespace
