// The regular expressions used from several threads at once: each thread
// keeps its own compiled patterns and match data.
#include <string>
#include <thread>
#include <vector>

#include "gui/regexp.h"
#include "host_test.h"

namespace {

class GuiRegExpThreadsTest : public host::testkit::HostTest {};

TEST_F(GuiRegExpThreadsTest, ThreadsMatchAndReplaceAtTheSameTime) {
    // Counts wrong answers instead of asserting inside the thread. For n = "123" the pattern
    // "123(.)" matches "1237", and group 1 turns "0$1" into "07".
    auto work = [](int offset, int* wrong) {
        char buf[64];
        for (int i = 0; i < 3000; ++i) {
            // Offsets 100 apart let the threads work through the same 500 patterns at different
            // points.
            const std::string n = std::to_string((i + offset) % 500);
            const std::string pattern = n + "(.)", text = n + "7";
            if (regExp_IsMatchedExact(pattern.c_str(), text.c_str()) != 0) ++*wrong;
            if (regExp_Replace(pattern.c_str(), text.c_str(), "0$1", buf, sizeof buf) != 0 ||
                std::string(buf) != "07")
                ++*wrong;
        }
    };
    // Each thread writes its own element, read only after the joins, so no lock is needed.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work, t * 100, &wrong[t]);
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(0, wrong[t]) << "thread " << t;
}

}  // namespace
