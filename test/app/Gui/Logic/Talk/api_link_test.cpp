// The entry points the GUI and the other libraries call resolve from a
// library that only knows their declarations.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "api_probe.h"

TEST(TalkApiLinkTest, EveryEntryPointResolvesWithItsExactTypeFromAnotherLibrary) {
    std::vector<ApiEntry> entries = ProbeTalkApi();
    std::set<std::string> names;
    std::set<void (*)()> functions;
    for (const ApiEntry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(nullptr, e.function);
        EXPECT_TRUE(names.insert(e.name).second) << "listed twice";
        EXPECT_TRUE(functions.insert(e.function).second) << "two entries resolve to one function";
    }
}
