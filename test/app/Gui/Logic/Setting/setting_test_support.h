// Fixture of the settings tests: a fresh platform, settings started as the
// GUI starts them, no call.
#pragma once

#include "config/hostcfg.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "host_test.h"
#include "setting_api.h"
#include "talk_sessions.h"

namespace settest {

class SettingTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Setting_Init();
        Setting_RegisterMessage();
    }
    void TearDown() override {
        talktest::EndAllCalls();
        Setting_UnRegisterMessage();
        Setting_Final();
        HostTest::TearDown();
    }
};

}  // namespace settest
