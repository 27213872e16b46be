// Local file actions on the test's root.
#include <filesystem>

#include "host/download.h"
#include "taskaction_test_support.h"

using namespace tatest;

namespace {

class LocalFileTest : public TaskActionTest {
protected:
    // No temporary file of the path is left in its folder.
    void ExpectNoTemporaryOf(const std::string& folder, const std::string& name) {
        std::vector<std::string> names;
        ASSERT_TRUE(plat_fs::ListDir(folder.c_str(), names));
        for (const std::string& n : names) EXPECT_NE(0u, n.rfind(name + ".", 0)) << "left behind: " << n;
    }
};

TEST_F(LocalFileTest, ReadAndWriteAnswerTheirErrorTypes) {
    WriteFile("/config/data/book.xml", "<book/>");
    WriteFile("/config/data/empty.xml", "");
    WriteFile("/config/data/zero.bin", std::string("ab\0cd", 5));
    struct Row {
        const char* path;
        bool read;
        const char* content;  // written, or preset before a read
        bool ok;
        NS_TA::TaskActionErrorType error;
        const char* after;  // the action's content afterwards
    } rows[] = {
        {"/config/data/book.xml", true, "", true, NS_TA::TA_OK, "<book/>"},
        {"/config/data/zero.bin", true, "", true, NS_TA::TA_OK, "ab"},
        {"/config/data/empty.xml", true, "kept", false, NS_TA::TA_FILE_EMPTY, "kept"},
        {"/config/data/missing.xml", true, "", false, NS_TA::TA_FILE_OPEN_FAILED, ""},
        {"", true, "", false, NS_TA::TA_FILE_INVALID_PATH, ""},
        {"config/data/book.xml", true, "", false, NS_TA::TA_FILE_OPEN_FAILED, ""},
        {"/config/../../etc/passwd", true, "", false, NS_TA::TA_FILE_OPEN_FAILED, ""},
        {"/etc/passwd", true, "", false, NS_TA::TA_FILE_OPEN_FAILED, ""},
        {"/config/data/new.xml", false, "<new/>", true, NS_TA::TA_OK, "<new/>"},
        {"/config/data/book.xml", false, "<b2/>", true, NS_TA::TA_OK, "<b2/>"},
        {"/config/data/empty.xml", false, "", false, NS_TA::TA_FILE_CONTENT_EMPTY, ""},
        {"/config/data/nofolder/x.xml", false, "x", false, NS_TA::TA_FILE_OPEN_FAILED, "x"},
        {"", false, "x", false, NS_TA::TA_FILE_INVALID_PATH, "x"},
        {"tmp/rel.txt", false, "x", false, NS_TA::TA_FILE_OPEN_FAILED, "x"},
        {"/tmp/../../outside.txt", false, "x", false, NS_TA::TA_FILE_OPEN_FAILED, "x"},
        {"/usr/outside.txt", false, "x", false, NS_TA::TA_FILE_OPEN_FAILED, "x"},
    };
    for (const Row& r : rows) {
        NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction(r.path);
        ASSERT_NE(nullptr, a);
        a->SetRead(r.read);
        a->SetFileContent(r.content);
        std::string what = std::string(r.read ? "read " : "write ") + r.path;
        EXPECT_EQ(r.ok, TaskAction_ExecAction(a)) << what;
        EXPECT_EQ(r.error, a->GetTaskActionErrorType()) << what;
        EXPECT_EQ(r.after, a->GetFileContent()) << what;
        if (!r.read && r.ok) {
            EXPECT_EQ(r.content, ReadFile(r.path)) << what;
        }
        EXPECT_EQ(0, TaskAction_DestroyLocalFileAction(a));
    }
    // An empty write neither creates nor truncates; refused paths touch nothing outside.
    EXPECT_EQ("", ReadFile("/config/data/empty.xml"));
    EXPECT_FALSE(plat_fs::Exists("/config/data/nofolder"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/../outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/usr"));
    bool logged = false;
    for (const host::Event& e : host::Events())
        logged |= e.kind == host::EvKind::Log && e.name == "hostfs" && e.text.find("/etc/passwd") != std::string::npos;
    EXPECT_TRUE(logged) << host::testkit::Transcript();
    ExpectNoTemporaryOf("/config/data", "new.xml");
    ExpectNoTemporaryOf("/config/data", "book.xml");
}

TEST_F(LocalFileTest, AFailedWriteStepKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    struct {
        hostfs::Fault kind;
        long okBytes;
    } faults[] = {{hostfs::Fault::Write, 4}, {hostfs::Fault::Write, 0}, {hostfs::Fault::Close, 0},
                  {hostfs::Fault::Rename, 0}, {hostfs::Fault::Open, 0}};
    const std::string old = "<book>old and whole</book>";
    WriteFile("/config/data/book.xml", old);
    for (auto& f : faults) {
        hostfs::FailNext(f.kind, "book.xml", f.okBytes);
        NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction("/config/data/book.xml");
        a->SetRead(false);
        a->SetFileContent(std::string(64 * 1024, 'n'));  // more than one stream buffer
        EXPECT_FALSE(TaskAction_ExecAction(a)) << (int)f.kind;
        EXPECT_EQ(NS_TA::TA_FILE_OPEN_FAILED, a->GetTaskActionErrorType()) << (int)f.kind;
        EXPECT_EQ(old, ReadFile("/config/data/book.xml")) << (int)f.kind;
        ExpectNoTemporaryOf("/config/data", "book.xml");
        TaskAction_DestroyLocalFileAction(a);
    }
    hostfs::ClearFaults();
}

TEST_F(LocalFileTest, ASynchronousWriteCallsItsReceiverOnceBeforeReturning) {
    Receiver r;
    NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction("/tmp/out.txt");
    a->SetRead(false);
    a->SetFileContent("data");
    a->SetCallback(&r);
    int refsInCallback = 0;
    r.onCallback = [&](NS_TA::CTaskAction* got) { refsInCallback = got->GetReferCount(); };
    EXPECT_TRUE(TaskAction_ExecAction(a));
    EXPECT_EQ(1, r.calls);
    EXPECT_EQ(3, refsInCallback);  // the requester's, the run's and the call's
    host::RunUntilIdle();
    EXPECT_EQ(1, r.calls);
    // A synchronous read calls nothing back.
    a->SetRead(true);
    EXPECT_TRUE(TaskAction_ExecAction(a));
    host::RunUntilIdle();
    EXPECT_EQ(1, r.calls);
    EXPECT_EQ(0, TaskAction_DestroyLocalFileAction(a));
}

TEST_F(LocalFileTest, AnAsynchronousReadComesBackWithItsContent) {
    WriteFile("/config/data/book.xml", "<book/>");
    Receiver r;
    std::string content;
    r.onCallback = [&](NS_TA::CTaskAction* got) {
        auto* f = dynamic_cast<NS_TA::CLocalFileAction*>(got);
        ASSERT_NE(nullptr, f);
        content = f->GetFileContent();
        TaskAction_DestroyLocalFileAction(f);
    };
    NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction("/config/data/book.xml");
    a->SetSync(false);
    a->SetCallback(&r);
    ASSERT_TRUE(TaskAction_ExecAction(a));
    EXPECT_EQ(0, r.calls);
    host::RunUntilIdle();
    EXPECT_EQ(1, r.calls);
    EXPECT_EQ("<book/>", content);
}

TEST_F(LocalFileTest, AFailedNetworkTransferInEitherDirectionLeavesNoFile) {
    host::download::UseScripted(true);
    for (bool read : {true, false}) {
        host::download::Push({-1, 404, "not found", "", ""});
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/tmp/x", "http://127.0.0.1/x");
        a->SetRead(read);
        EXPECT_FALSE(TaskAction_ExecAction(a));
        EXPECT_EQ(404, a->GetTaskActionErrorType());
        EXPECT_EQ("", a->GetUserName());
        EXPECT_EQ(0, TaskAction_DestroyNetworkFileAction(a));
    }
    EXPECT_FALSE(plat_fs::Exists("/tmp/x"));
}

}  // namespace
