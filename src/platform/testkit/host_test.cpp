/*
 * Gives each test its own file root and a freshly reset platform, and answers questions about the
 * recorded events by matching patterns against their text. SetUp wraps GoogleTest's printer, turns
 * platform failures into test failures and sets the new root before it resets the platform.
 * TearDown resets once more and deletes the root only after a pass. The event helpers all read the
 * lines that Lines renders, so a count, a single match and an ordered match judge the same text.
 */
#include "host_test.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "config/hostcfg.h"
#include "host/stimulus.h"

namespace host {
namespace testkit {

namespace {

// GoogleTest's printer behind a mask: every failure message reaches it with
// the recorder's secrets masked, so an assertion on a password never prints
// it ("Which is: ..."). Every other event passes through unchanged.
class ScrubbingPrinter : public ::testing::TestEventListener {
public:
    explicit ScrubbingPrinter(::testing::TestEventListener* inner) : inner_(inner) {}

    void OnTestPartResult(const ::testing::TestPartResult& r) override {
        // The result arrives const, so a new one with the same type, file and line carries the
        // masked text to the wrapped printer.
        const std::string message = ScrubRendered(r.message());
        inner_->OnTestPartResult(
            ::testing::TestPartResult(r.type(), r.file_name(), r.line_number(), message.c_str()));
    }

    void OnTestProgramStart(const ::testing::UnitTest& u) override { inner_->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest& u, int i) override {
        inner_->OnTestIterationStart(u, i);
    }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& u) override {
        inner_->OnEnvironmentsSetUpStart(u);
    }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const ::testing::TestSuite& t) override { inner_->OnTestSuiteStart(t); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseStart(const ::testing::TestCase& t) override { inner_->OnTestCaseStart(t); }
#endif
    void OnTestStart(const ::testing::TestInfo& t) override { inner_->OnTestStart(t); }
    void OnTestDisabled(const ::testing::TestInfo& t) override { inner_->OnTestDisabled(t); }
    void OnTestEnd(const ::testing::TestInfo& t) override { inner_->OnTestEnd(t); }
    void OnTestSuiteEnd(const ::testing::TestSuite& t) override { inner_->OnTestSuiteEnd(t); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseEnd(const ::testing::TestCase& t) override { inner_->OnTestCaseEnd(t); }
#endif
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& u) override {
        inner_->OnEnvironmentsTearDownStart(u);
    }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& u) override {
        inner_->OnEnvironmentsTearDownEnd(u);
    }
    void OnTestIterationEnd(const ::testing::UnitTest& u, int i) override {
        inner_->OnTestIterationEnd(u, i);
    }
    void OnTestProgramEnd(const ::testing::UnitTest& u) override { inner_->OnTestProgramEnd(u); }

private:
    // Owned here, because Release on GoogleTest's listener list hands the printer to the caller.
    std::unique_ptr<::testing::TestEventListener> inner_;
};

// Once per program, when the first test of the fixture starts (the flags are
// parsed by then, so the printer they chose is the one wrapped).
void ScrubPrintedFailures() {
    // SetUp calls this for every test; the flag keeps the printer from being wrapped a second
    // time.
    static bool done = false;
    if (done) return;
    done = true;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    // Release returns null when no default printer is installed, and then nothing is appended.
    // Append passes ownership of the wrapper to GoogleTest.
    if (printer) listeners.Append(new ScrubbingPrinter(printer));
}

}  // namespace

void HostTest::SetUp() {
    ScrubPrintedFailures();
    // ADD_FAILURE is not fatal, so the handler returns to the platform code that called it and the
    // test goes on, marked as failed.
    SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "platform: " << ScrubRendered(what); });
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string(LOGIC_TEST_ROOTS) + "/" + info->test_suite_name();
    root_ = hostfs::MakeRoot(base, LOGIC_SEED_DIR);
    // On failure this returns from SetUp. GoogleTest then skips the test body but still runs
    // TearDown, where HasFailure keeps remove_all away from the empty root_.
    ASSERT_FALSE(root_.empty()) << "cannot make a test root under " << base;
    hostfs::SetRoot(root_);
    ResetPlatform();
    // A key missing from the table fails the test (hostcfg::ExpectUnknownKey).
    hostcfg::SetStrictKeys(true);
}

void HostTest::TearDown() {
    // The failure handler stays installed until the reset is over, so a failure raised during the
    // reset still counts against this test and keeps its root.
    hostcfg::SetStrictKeys(false);
    ResetPlatform();
    SetFailureHandler(nullptr);
    // A failed test leaves its files on disk for inspection. The error_code overload keeps a
    // failed removal from throwing.
    if (!HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

std::string HostTest::HostPath(const std::string& logical) const { return hostfs::Map(logical); }

void HostTest::WriteFile(const std::string& logical, const std::string& content) {
    std::string p = hostfs::Map(logical);
    // ASSERT leaves only this helper; the calling test continues, marked as failed.
    ASSERT_FALSE(p.empty()) << logical;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before NoteStimulus runs. An existing file is replaced.
    std::ofstream(p, std::ios::binary) << content;
    NoteStimulus();
}

// A file that can't be opened reads as "", the same as an empty one.
std::string HostTest::ReadFile(const std::string& logical) const {
    std::ifstream in(hostfs::Map(logical), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Lines(uint64_t since) {
    std::vector<std::string> out;
    for (const Event& e : EventsSince(since)) out.push_back(e.Render());
    return out;
}

std::string Transcript(uint64_t since) {
    std::string s = "transcript:\n";
    for (const Event& e : EventsSince(since)) s += "  " + e.Line() + "\n";
    return s;
}

bool Seen(const std::string& pattern, uint64_t since) { return CountSeen(pattern, since) > 0; }

int CountSeen(const std::string& pattern, uint64_t since) {
    int n = 0;
    for (const std::string& l : Lines(since))
        if (LineMatches(pattern, l)) ++n;
    return n;
}

// Walks the events once, and each event can satisfy at most one pattern. With patterns A, B the
// events B, A, C, B move i through 0, 1, 1, 2 and succeed, while B, A stop at 1 and fail. A
// pattern listed twice needs two events, and an empty list succeeds.
bool SeenInOrder(const std::vector<std::string>& patterns, uint64_t since) {
    size_t i = 0;
    for (const std::string& l : Lines(since))
        if (i < patterns.size() && LineMatches(patterns[i], l)) ++i;
    return i == patterns.size();
}

}  // namespace testkit
}  // namespace host
