// GoogleTest fixture and helpers over the host platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_match.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"

namespace host {
namespace testkit {

// A fresh platform for every test: a new root seeded from the sample tree,
// an empty recorder, the virtual clock at 0, the standard peers, and platform
// failures (storms, time-outs) turned into test failures.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of a logical path under this test's root.
    std::string HostPath(const std::string& logical) const;
    // Writes a file under the root (folders created).
    void WriteFile(const std::string& logical, const std::string& content);
    std::string ReadFile(const std::string& logical) const;
    // Lets the transcript, the patterns and the event matches see the calls
    // that only ask (left out by default); each test starts without them.
    void ShowQueries(bool show = true) { host::ShowQueries(show); }

    std::string root_;
};

// Rendered lines of the events (without time), optionally only since a mark.
std::vector<std::string> Lines(uint64_t since = 0);
// The whole transcript, one line per event (for failure messages).
std::string Transcript(uint64_t since = 0);

// True when some event since `since` matches the pattern (see LineMatches).
bool Seen(const std::string& pattern, uint64_t since = 0);
// Number of events matching.
int CountSeen(const std::string& pattern, uint64_t since = 0);
// True when the patterns match events in this order (a subsequence).
bool SeenInOrder(const std::vector<std::string>& patterns, uint64_t since = 0);

}  // namespace testkit
}  // namespace host

// Assertions with the transcript in the failure message (secrets masked).
#define EXPECT_SEEN(pattern)                                                                       \
    EXPECT_TRUE(::host::testkit::Seen(pattern)) << "no event matches: " << ::host::ScrubRendered(pattern) << "\n" \
                                                << ::host::testkit::Transcript()
#define EXPECT_NOT_SEEN(pattern)                                                                     \
    EXPECT_FALSE(::host::testkit::Seen(pattern)) << "unexpected event: " << ::host::ScrubRendered(pattern) << "\n" \
                                                 << ::host::testkit::Transcript()
#define EXPECT_SEEN_IN_ORDER(...)                                                          \
    EXPECT_TRUE(::host::testkit::SeenInOrder(std::vector<std::string>{__VA_ARGS__})) \
        << "events not in this order\n" << ::host::testkit::Transcript()
