// Ring file actions and the distinctive-ring table (scripted downloads).
#include <string>

#include "RingFileAction.h"
#include "host/download.h"
#include "taskaction_test_support.h"

using host::testkit::EventMatch;
using host::testkit::Find;
using NS_TA::CTaskActionThreadManager;

namespace {

// Each row is an edge case: row 0 has a ring but an empty text, rows 1 and 2 share one text so
// that their order decides, and the 260 of row 3 does not fit in a byte.
const char* const kUserIni =
    "[AlertInfo0]\nRinger=3\nText=\n"
    "[AlertInfo1]\nRinger=4\nText=Family\n"
    "[AlertInfo2]\nRinger=5\nText=Family\n"
    "[AlertInfo3]\nRinger=260\nText=Boss\n";

class RingActionTest : public tatest::TaskActionTest {
protected:
    void SetUp() override {
        TaskActionTest::SetUp();
        // The ini goes in before the manager is asked for, because the first test matches against
        // these rows without a reload of its own.
        WriteFile("/config/user/user.ini", kUserIni);
        host::download::UseScripted(true);
        CTaskActionThreadManager::GetInstance();
    }
    struct Outcome {
        bool ok;
        int error, index;
        std::string path;
    };
    // Error, index and path are copied into the Outcome before the destroy call, since the action
    // must not be read after it.
    static Outcome Run(const std::string& url, const std::string& text, bool read = true) {
        NS_TA::CRingFileAction* a = TaskAction_CreateRingFileAction(url.c_str());
        a->SetExtraInfo(text);
        a->SetRead(read);
        Outcome o;
        o.ok = TaskAction_ExecAction(a);
        o.error = a->GetTaskActionErrorType();
        o.index = a->GetRingIndex();
        o.path = a->GetLocalSavedPath();
        TaskAction_DestroyRingFileAction(a);
        return o;
    }
};

TEST_F(RingActionTest, TheAlertTextNamesABuiltInRingOrTheUrlIsFetchedIntoTheOneRingFile) {
    struct {
        std::string url;
        const char* text;
        bool fetches;
        bool ok;
        // The index is the Ringer of the matched row cut to its low byte, so 260 (0x104) gives 4;
        // -1 stands for no match.
        int error, index;
        const char* path;
    } cases[] = {
        // The first row with the text wins; nothing is fetched.
        {"http://h/r.wav", "Family", false, true, 0, 4, ""},
        {"", "Boss", false, true, 0, 260 & 0xff, ""},
        // An empty text never matches the rows that have none.
        {"http://h/r.wav", "", true, true, 0, -1, "/tmp/AlertInfoRing.wav"},
        {"https://h/r.wav", "family", true, true, 0, -1, "/tmp/AlertInfoRing.wav"},
        {"file:///config/r.wav", "Unknown", false, false, 80, -1, ""},
        {"ftp://u:p@h/r.wav", "", false, false, 80, -1, ""},
        {"", "", false, false, 80, -1, ""},
        // The longest URL the call takes; one more is refused, never cut into another file's.
        {"http://h/" + std::string(490, 'r'), "", true, true, 0, -1, "/tmp/AlertInfoRing.wav"},
        {"http://h/" + std::string(491, 'r'), "", false, false, 80, -1, ""},
    };
    for (const auto& c : cases) {
        // One answer is scripted per fetching row, and Pending() back at 0 shows that the row's
        // download used it up and left nothing for the next row.
        if (c.fetches) host::download::Push({0, 0, "", "RIFF", ""});
        Outcome o = Run(c.url, c.text);
        EXPECT_EQ(c.ok, o.ok) << c.url << " " << c.text;
        EXPECT_EQ(c.error, o.error) << c.url << " " << c.text;
        EXPECT_EQ(c.index, o.index) << c.url << " " << c.text;
        EXPECT_EQ(c.path, o.path) << c.url << " " << c.text;
        EXPECT_EQ(0, host::download::Pending()) << c.url;
        if (c.fetches) {
            EXPECT_EQ("RIFF", ReadFile("/tmp/AlertInfoRing.wav"));
        }
        // Nothing lands among the user's sounds.
        EXPECT_FALSE(plat_fs::Exists("/data/userdata/sound"));
    }
}

TEST_F(RingActionTest, AFailedFetchGivesNoPathAndKeepsTheLastRing) {
    // The old content is planted first, so that a fetch which emptied or removed the file before
    // failing would show.
    WriteFile("/tmp/AlertInfoRing.wav", "last");
    host::download::Push({-1, 404, "not found", "", ""});
    Outcome o = Run("http://h/r.wav", "Nobody");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(80, o.error);
    EXPECT_EQ(-1, o.index);
    EXPECT_EQ("", o.path);
    EXPECT_EQ("last", ReadFile("/tmp/AlertInfoRing.wav"));
}

TEST_F(RingActionTest, AnAbandonedRingFailsAndLeavesNoFileEvenWhenItArrived) {
    NS_TA::CRingFileAction* a = TaskAction_CreateRingFileAction("http://h/r.wav");
    a->SetSavePath("/tmp/AlertInfoRing-7.wav");
    // The scripted answer is a success, so the failure expected below can come from Abandon alone,
    // which is called before Exec and has to hold through it.
    host::download::Push({0, 0, "", "RIFF", ""});
    a->Abandon();  // as if the call ended while the file was being renamed into place
    EXPECT_FALSE(TaskAction_ExecAction(a));
    EXPECT_EQ(80, a->GetTaskActionErrorType());
    EXPECT_EQ("", a->GetLocalSavedPath());
    TaskAction_DestroyRingFileAction(a);
    EXPECT_FALSE(plat_fs::Exists("/tmp/AlertInfoRing-7.wav"));
}

TEST_F(RingActionTest, UploadingARingIsNotSupported) {
    Outcome o = Run("http://h/r.wav", "", false);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(46, o.error);
}

TEST_F(RingActionTest, TheTableIsReloadedOnlyOnTheDistinctiveRingChange) {
    // A reload is observed through the calls recorded since the mark, one for each table row.
    auto rows = [](uint64_t mark) { return Find(EventMatch::HttpCalled("option").Arg("id", 9), mark); };
    std::string longText(130, 'x');
    WriteFile("/config/user/user.ini", std::string(kUserIni) + "[AlertInfo9]\nRinger=2\nText=" + longText + "\n");
    uint64_t mark = host::Mark();
    host::Broadcast(0x10007, 56, 0);
    host::RunUntilIdle();
    EXPECT_TRUE(rows(mark).empty());
    host::Broadcast(0x10007, 57, 0);
    host::RunUntilIdle();
    auto found = rows(mark);
    // This is an ASSERT because the lines below index found[0] to found[9].
    ASSERT_EQ(10u, found.size());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(std::to_string(i), found[i].Arg("row"));
    EXPECT_EQ("3", found[0].Arg("ring"));
    EXPECT_EQ("\"\"", found[0].Arg("text"));
    EXPECT_EQ("4", found[3].Arg("ring"));  // 260 keeps its low 8 bits
    // The ini has no AlertInfo5 section, so this is the ring a row gets by default.
    EXPECT_EQ("1", found[5].Arg("ring"));
    // The text of 130 characters is held cut to 125, and the lookup below has to use that cut form
    // to match.
    EXPECT_EQ(host::Quote(std::string(125, 'x')), found[9].Arg("text"));
    // The table the library matches against is the reloaded one.
    EXPECT_EQ(2, Run("", std::string(125, 'x')).index);
}

}  // namespace
