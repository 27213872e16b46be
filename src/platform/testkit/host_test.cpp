#include "host_test.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/hostcfg.h"
#include "host/stimulus.h"

namespace host {
namespace testkit {

void HostTest::SetUp() {
    SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "platform: " << ScrubRendered(what); });
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string(LOGIC_TEST_ROOTS) + "/" + info->test_suite_name();
    root_ = hostfs::MakeRoot(base, LOGIC_SEED_DIR);
    ASSERT_FALSE(root_.empty()) << "cannot make a test root under " << base;
    hostfs::SetRoot(root_);
    ResetPlatform();
    // A key missing from the table fails the test (hostcfg::ExpectUnknownKey).
    hostcfg::SetStrictKeys(true);
}

void HostTest::TearDown() {
    hostcfg::SetStrictKeys(false);
    ResetPlatform();
    SetFailureHandler(nullptr);
    if (!HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

std::string HostTest::HostPath(const std::string& logical) const { return hostfs::Map(logical); }

void HostTest::WriteFile(const std::string& logical, const std::string& content) {
    std::string p = hostfs::Map(logical);
    ASSERT_FALSE(p.empty()) << logical;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    NoteStimulus();
}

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

bool SeenInOrder(const std::vector<std::string>& patterns, uint64_t since) {
    size_t i = 0;
    for (const std::string& l : Lines(since))
        if (i < patterns.size() && LineMatches(patterns[i], l)) ++i;
    return i == patterns.size();
}

}  // namespace testkit
}  // namespace host
