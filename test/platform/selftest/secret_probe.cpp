// Fails on purpose, with passwords in its assertions: the printed failures
// must show them masked (selftest.failure_messages_mask_secrets).
#include <cstdio>

#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host_test.h"

namespace {

class SecretProbe : public host::testkit::HostTest {
protected:
    void TearDown() override {
        HostTest::TearDown();
        // A failed test keeps its root; the self-test removes it.
        std::printf("root: %s\n", root_.c_str());
    }
};

TEST_F(SecretProbe, AssertionsOnPasswordsFail) {
    hostcfg::Set("AccountPassword@0", "Pw-9f3kQ\"x");
    hostcfg::Set("AccountPassword@1", "4711");
    EXPECT_EQ(configParser_GetConfigString("AccountPassword@0"), "something else");
    EXPECT_EQ(configParser_GetConfigString("AccountPassword@1"), "");
    {
        SCOPED_TRACE("trace " + configParser_GetConfigString("AccountPassword@0"));
        ADD_FAILURE() << "streamed " << configParser_GetConfigString("AccountPassword@0");
    }
}

}  // namespace
