/*
 * Checks the CommonAPI helpers for trimming, splitting, replacing and formatting text, listing
 * folders, and computing ids and index ranges. The folder tests first create their entries with
 * WriteFile in a tree that already holds seed files, so expected lists mix both. Results gathered
 * in a std::list are compared in order, which makes that order part of the contract. For bad input
 * the helpers return false, -1 or an unchanged text, and the tests pin down which.
 */
#include "gui/common_api.h"

#include <list>
#include <string>

#include "host_test.h"

using host::testkit::HostTest;

namespace {

class GuiCommonApiTest : public HostTest {};

TEST_F(GuiCommonApiTest, TrimRemovesTheGivenCharactersAtTheChosenEnds) {
    EXPECT_EQ("Bob", CommonAPI_TrimString("\"Bob\"", "\"", TRIM_BOTH));
    EXPECT_EQ("a\tb", CommonAPI_TrimString("\t\ta\tb\t", "\t", TRIM_BOTH));
    EXPECT_EQ("1001+", CommonAPI_TrimString("++1001+", "+", TRIM_LEFT));
    EXPECT_EQ("++1001", CommonAPI_TrimString("++1001+", "+", TRIM_RIGHT));
    EXPECT_EQ("", CommonAPI_TrimString("  ", " ", TRIM_BOTH));
    // An empty character set trims nothing, so the blanks stay.
    EXPECT_EQ(" x ", CommonAPI_TrimString(" x ", "", TRIM_BOTH));
    // The second argument is a set, not a sequence: the tail here is a lone "\n", yet it goes.
    EXPECT_EQ("x", CommonAPI_TrimString(" \t\r\nx\n", " \t\r\n", TRIM_BOTH));
}

TEST_F(GuiCommonApiTest, ConvertAndTestModePrefix) {
    EXPECT_EQ("default", CommonAPI_StringConvert("DeFault", STRING_CONVERT_TO_LOWER));
    EXPECT_EQ("RING1.WAV", CommonAPI_StringConvert("Ring1.wav", STRING_CONVERT_TO_UPPER));

    // Accepted are the non-empty beginnings of "*#6", itself included; one character more, as in
    // "*#66", is refused.
    for (const char* yes : {"*", "*#", "*#6"}) EXPECT_TRUE(CommonAPI_IsTestModePrefix(yes, nullptr)) << yes;
    for (const char* no : {"", "#", "*6", "*#66", "1"})
        EXPECT_FALSE(CommonAPI_IsTestModePrefix(no, nullptr)) << no;
}

TEST_F(GuiCommonApiTest, ParseBySeparatorAppendsEveryPieceEmptyOnesIncluded) {
    // The entry already in the list shows that pieces are appended and nothing is cleared.
    std::list<std::string> out{"kept"};
    // Four commas make five pieces: the blank before 119 stays, and the comma at the end yields a
    // last empty piece.
    CommonAPI_ParseStringBySeparator("110, 119,,999,", ',', out);
    EXPECT_EQ((std::list<std::string>{"kept", "110", " 119", "", "999", ""}), out);
    std::list<std::string> none;
    // An empty text adds no piece at all, unlike the empty piece between two commas.
    CommonAPI_ParseStringBySeparator("", ',', none);
    EXPECT_TRUE(none.empty());
    CommonAPI_ParseStringBySeparator("112", ',', none);
    EXPECT_EQ((std::list<std::string>{"112"}), none);
}

TEST_F(GuiCommonApiTest, FindFilesListsTheMatchingFilesOfOneFolder) {
    WriteFile("/phone/resource/sysdata/sound/Ring2.wav", "b");
    // Differs from the seed's Ring1.wav in case alone, so both exist only on a case-sensitive file
    // system.
    WriteFile("/phone/resource/sysdata/sound/Ring1.WAV", "a");
    WriteFile("/phone/resource/sysdata/sound/notes.txt", "c");
    WriteFile("/phone/resource/sysdata/sound/sub.wav/inner.wav", "d");  // a folder, not a file

    std::list<std::string> names;
    // The filter holds several endings separated by commas. With the fourth argument false the
    // list gets bare names, with true full paths.
    ASSERT_TRUE(
        CommonAPI_FindFilesInDirectory(names, "/phone/resource/sysdata/sound/", ".wav,.WAV", false, false));
    // Ring1.wav is the seed's built-in ring.
    EXPECT_EQ((std::list<std::string>{"Ring1.WAV", "Ring1.wav", "Ring2.wav"}), names);

    std::list<std::string> paths;
    // An empty filter lets every file through, notes.txt too. The folder has no slash at its end
    // here, yet the paths come out joined with exactly one. Order is by byte value: "R" sorts
    // before "n", and ".WAV" before ".wav".
    ASSERT_TRUE(CommonAPI_FindFilesInDirectory(paths, "/phone/resource/sysdata/sound", "", true, false));
    EXPECT_EQ((std::list<std::string>{"/phone/resource/sysdata/sound/Ring1.WAV",
                                      "/phone/resource/sysdata/sound/Ring1.wav",
                                      "/phone/resource/sysdata/sound/Ring2.wav",
                                      "/phone/resource/sysdata/sound/notes.txt"}),
              paths);

    std::list<std::string> none;
    EXPECT_FALSE(CommonAPI_FindFilesInDirectory(none, "/phone/resource/missing/", "", false, false));
    EXPECT_TRUE(none.empty());
}

TEST_F(GuiCommonApiTest, FindDirectoriesListsTheSubFoldersOfOneFolder) {
    // The folders are never made on their own; the test relies on WriteFile creating them.
    WriteFile("/phone/resource/theme/red/a.ini", "");
    WriteFile("/phone/resource/theme/blue/a.ini", "");
    WriteFile("/phone/resource/theme/notes.txt", "");  // a file, not a folder
    std::list<std::string> full;
    ASSERT_TRUE(CommonAPI_FindDirectoryInDirectory(full, "/phone/resource/theme/", true));
    // "default" is the seed's theme.
    EXPECT_EQ((std::list<std::string>{"/phone/resource/theme/blue", "/phone/resource/theme/default",
                                      "/phone/resource/theme/red"}),
              full);
    std::list<std::string> names;
    ASSERT_TRUE(CommonAPI_FindDirectoryInDirectory(names, "/phone/resource/theme", false));
    EXPECT_EQ((std::list<std::string>{"blue", "default", "red"}), names);
    std::list<std::string> none;
    EXPECT_FALSE(CommonAPI_FindDirectoryInDirectory(none, "/phone/resource/missing/", true));
    EXPECT_TRUE(none.empty());
}

// The part of the pattern before its final "x" is looked up in the action, and the digits right
// after it are the id. For "a_b a_17" and "a_x", the first "a_" is followed by "b", so the search
// goes on to the second and gives 17. Reading stops at the first non-digit: "007x" gives 7. No id
// is -1.
TEST_F(GuiCommonApiTest, IdOfAClickAction) {
    const struct {
        const char* action;
        const char* pattern;
        int id;
    } rows[] = {
        {"local_contact_2", "local_contact_x", 2},
        {"OpenSubPage(account_2)", "account_x", 2},
        {"line_key_item_3", "line_x", -1},                // "line_" followed by no digit
        {"a_b a_17", "a_x", 17},                          // the first occurrence a digit follows
        {"local_contact_", "local_contact_x", -1},
        {"local_contact_2147483647", "local_contact_x", 2147483647},
        {"local_contact_2147483648", "local_contact_x", -1},  // overflow
        {"local_contact_007x", "local_contact_x", 7},
        {"", "x", -1},
        {"9", "x", 9},                                    // an empty prefix: the first digit
    };
    for (const auto& r : rows) EXPECT_EQ(r.id, CommonAPI_ParseIdByClickAction(r.action, r.pattern)) << r.action;
}

TEST_F(GuiCommonApiTest, PageWindowAndReplaceAll) {
    // The window is half-open: from is the first index, to is one past the last. Both are compared
    // only in rows where page is true.
    struct Row {
        int begin, count, total;
        bool page;
        int from, to;
    };
    // The end is cut to total: begin 4 and count 3 would reach 7, so to is 6. A begin equal to
    // total is refused. In the last row begin + count does not fit an int, so the cut must not
    // depend on that sum.
    const Row rows[] = {
        {0, 3, 6, true, 0, 3},   {4, 3, 6, true, 4, 6},  {5, 1, 6, true, 5, 6},         {6, 1, 6, false, 0, 0},
        {-1, 3, 6, false, 0, 0}, {0, 0, 6, false, 0, 0}, {0, 3, 0, false, 0, 0},
        {1, 2147483647, 6, true, 1, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.begin << " " << r.count << " " << r.total);
        // No row expects -7, so an output left unset by a successful call shows up.
        int from = -7, to = -7;
        EXPECT_EQ(r.page, CommonAPI_GetFromAndToIndex(&from, &to, r.begin, r.count, r.total));
        if (r.page) {
            EXPECT_EQ(std::make_pair(r.from, r.to), std::make_pair(from, to));
        }
    }
    int one = 0;
    // The window itself is valid here; the null output alone causes the refusal.
    EXPECT_FALSE(CommonAPI_GetFromAndToIndex(nullptr, &one, 0, 1, 1));

    EXPECT_EQ("/a/x-/a/x", CommonAPI_TranslateString("C:x-C:x", "C:", "/a/"));
    EXPECT_EQ("aaaa", CommonAPI_TranslateString("aa", "a", "aa"));  // the replacement is not searched again
    // Matches do not overlap: four letters are two pairs, each replaced once.
    EXPECT_EQ("bb", CommonAPI_TranslateString("aaaa", "aa", "b"));
    // An empty search text matches nowhere, and the text comes back as it was.
    EXPECT_EQ("text", CommonAPI_TranslateString("text", "", "x"));
}

TEST_F(GuiCommonApiTest, FormatStringGrowsToTheWholeText) {
    EXPECT_EQ("id=7 name=Bob", CommonAPI_FormatString("id=%d name=%s", 7, "Bob"));
    // The result is 1004 characters long, 1 + 1000 + 1 + 2, to go past a small fixed buffer.
    const std::string longName(1000, 'x');
    const std::string out = CommonAPI_FormatString("<%s>%d", longName.c_str(), 42);
    EXPECT_EQ("<" + longName + ">42", out);
    EXPECT_EQ("", CommonAPI_FormatString("%s", ""));
}

}  // namespace
