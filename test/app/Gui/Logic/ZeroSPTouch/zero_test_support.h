// Fixture of the zero-touch tests: the scripted download backend, and every
// test ending with the driver, the wizard and the pool gone.
#pragma once

#include <string>
#include <vector>

#include "AutopControl.h"
#include "TaskActionThread.h"
#include "ZeroController.h"
#include "config/hostcfg.h"
#include "host/download.h"
#include "host/gui_state.h"
#include "host_test.h"
#include "rir/rir_registry.h"
#include "zero_api.h"

namespace zerotest {

inline std::string Page(const std::string& page, bool modal) {
    return "gui ZeroSPTouch_OpenDlg page=\"" + page + "\" modal=" + (modal ? "1" : "0");
}

// The raw extra data of the posts of 0xB000A to "autoServer" since mark.
inline std::vector<std::string> StartUrls(uint64_t mark) {
    std::vector<std::string> out;
    for (const host::Event& e : host::EventsSince(mark))
        if (e.kind == host::EvKind::Post && e.to == "autoServer" && e.id == 0xB000A)
            out.emplace_back(e.extra.begin(), e.extra.end());
    return out;
}

inline int AutopNow() { return rirGetRegistryInt("/config/user/user.ini", "Zero", "bAutopNow", -1); }

class ZeroTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::download::UseScripted(true);
    }
    void TearDown() override {
        ExitAutop();
        if (CZeroController::Existing()) CZeroController::ReleaseInstance();
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    static void Idle() { host::RunUntilIdle(); }
};

}  // namespace zerotest
