// The call-info text of a shared line read into its appearances.
#include <string>
#include <vector>

#include "SCACallInfo.h"
#include "host_test.h"

using sca::CallInfoAppearance;
using sca::ReadCallInfo;

namespace {

// Feeds call-info texts to ReadCallInfo, which turns them into a list of appearances without any
// account or manager behind it. Commas separate the appearances and semicolons the parameters of
// one appearance. One test compares complete results row by row, the other checks how the given
// size, a NUL and a null pointer end the reading. The fixture adds nothing to the host environment
// it inherits.
class SCACallInfoTest : public host::testkit::HostTest {};

// Hands over the exact length, so the reader gets the text's end from the size and not from the
// terminating NUL.
std::vector<CallInfoAppearance> Read(const std::string& text) { return ReadCallInfo(text.data(), text.size()); }

struct Case {
    const char* what;
    std::string text;
    // index, status, display, uri of each appearance read, in order.
    std::vector<CallInfoAppearance> want;
};

TEST_F(SCACallInfoTest, ReadsAppearancesOfTheText) {
    // Both are longer than the reader keeps: the row that uses them expects 99 characters of the
    // display and 199 of the URI.
    const std::string longDisplay(300, 'd');
    const std::string longUri(300, 'u');
    // The rows fix these rules: an index outside 1 to 1000 drops that appearance alone, and its
    // neighbours survive; state names are case-sensitive, so "Active" is unknown; a URI in no
    // known quoting style leaves display and URI at "Unknown", whereas a known style without a
    // name gives an empty display. In the row with parameters in any order, the URI stands before
    // the index 9 it belongs to.
    const std::vector<Case> cases = {
        {"backslash style",
         "<sip:srv>;appearance-index=1;appearance-state=active;appearance-uri=\"\\\"Bob\\\"<sip:2001@srv>\"",
         {{1, CN_BLA_STATUS_ACTIVE, "Bob", "sip:2001@srv"}}},
        {"two quotes style", "appearance-index=2;appearance-state=held;appearance-uri=\"\"Ann\"<sip:2002@srv>\"",
         {{2, CN_BLA_STATUS_HELD, "Ann", "sip:2002@srv"}}},
        {"three quotes style", "appearance-index=3;appearance-state=alerting;appearance-uri=\"\"\"<sip:2003@srv>\"",
         {{3, CN_BLA_STATUS_ALERTING, "", "sip:2003@srv"}}},
        {"quote and angle style", "appearance-index=4;appearance-state=seized;appearance-uri=\"<sip:2004@srv> x\"",
         {{4, CN_BLA_STATUS_SEIZED, "", "sip:2004@srv"}}},
        {"no style keeps Unknown", "appearance-index=5;appearance-state=bridge-held;appearance-uri=sip:2005@srv",
         {{5, CN_BLA_STATUS_BRIDGE_HELD, "Unknown", "Unknown"}}},
        {"style with a field missing keeps Unknown", "appearance-index=5;appearance-uri=\"\\\"Bob<sip:x>\"",
         {{5, CN_BLA_STATUS_UNKOWN, "Unknown", "Unknown"}}},
        {"unknown and empty state names", "appearance-index=6;appearance-state=Active,appearance-index=7",
         {{6, CN_BLA_STATUS_UNKOWN, "Unknown", "Unknown"}, {7, CN_BLA_STATUS_UNKOWN, "Unknown", "Unknown"}}},
        {"parameters in any order, several appearances",
         "appearance-state=held-private;appearance-index=2,appearance-uri=\"<sip:a>\";appearance-state="
         "bridge-active;appearance-index=9",
         {{2, CN_BLA_STATUS_HELD_PRIVATE, "Unknown", "Unknown"}, {9, CN_BLA_STATUS_BRIDGE_ACTIVE, "", "sip:a"}}},
        {"index 0, missing, negative or no number skipped, the others kept",
         "appearance-index=0;appearance-state=active,appearance-state=active,appearance-index=-3,"
         "appearance-index=x1,appearance-index=1000;appearance-state=idle",
         {{1000, CN_BLA_STATUS_IDLE, "Unknown", "Unknown"}}},
        {"index above 1000 or past an int skipped",
         "appearance-index=1001;appearance-state=active,appearance-index=99999999999;appearance-state=active,"
         "appearance-index=8;appearance-state=progressing",
         {{8, CN_BLA_STATUS_PROGRESSING, "Unknown", "Unknown"}}},
        {"long display and URI cut at their bounds",
         "appearance-index=1;appearance-uri=\"\"" + longDisplay + "\"<" + longUri + ">\"",
         {{1, CN_BLA_STATUS_UNKOWN, std::string(99, 'd'), std::string(199, 'u')}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CallInfoAppearance> got = Read(c.text);
        // Fatal on purpose: the loop below indexes the wanted list by the size of the one read, so
        // the sizes have to agree first.
        ASSERT_EQ(c.want.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.want[i].index, got[i].index);
            EXPECT_EQ(c.want[i].status, got[i].status);
            EXPECT_EQ(c.want[i].display, got[i].display);
            EXPECT_EQ(c.want[i].uri, got[i].uri);
        }
    }
}

TEST_F(SCACallInfoTest, ReadsWithinItsSizeAndStopsAtNul) {
    // A heap copy without NUL: ASan sees any read past the end.
    const std::string text = "appearance-index=12;appearance-state=held";
    std::vector<char> bytes(text.begin(), text.end());
    std::vector<CallInfoAppearance> got = ReadCallInfo(bytes.data(), bytes.size());
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(12, got[0].index);
    EXPECT_EQ(CN_BLA_STATUS_HELD, got[0].status);

    // Two bytes less turn "held" into "he". The index is already complete, so the appearance is
    // kept with an unknown state.
    got = ReadCallInfo(bytes.data(), bytes.size() - 2);  // "he": no state name
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(CN_BLA_STATUS_UNKOWN, got[0].status);

    // The first 18 characters are the whole of "appearance-index=3". The size passed covers all 38
    // bytes, yet appearance 4 behind the NUL must not be read.
    const std::string withNul = std::string("appearance-index=3", 18) + '\0' + ",appearance-index=4";
    got = ReadCallInfo(withNul.data(), withNul.size());
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(3, got[0].index);
    // A null pointer gives an empty list even when the size claims 10 bytes.
    EXPECT_TRUE(ReadCallInfo(nullptr, 10).empty());
}

}  // namespace
