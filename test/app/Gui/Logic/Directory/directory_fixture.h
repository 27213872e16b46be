// The directory tests' fixture: the model and the task-action pool it starts
// go before the platform does; the groups most tests load.
#pragma once

#include "Directory/ContactGeneralModel.h"
#include "TaskAction/TaskActionThread.h"
#include "host_test.h"

namespace dirtest {

const char* const kGroups =
    "<root_group>"
    "<group id_name=\"0\" display_name=\"All Contacts\" read_only=\"1\"/>"
    "<group id_name=\"2\" display_name=\"Work\" ring=\"/tmp/work.wav\"/>"
    "<group id_name=\"3\" display_name=\"Family\"/>"
    "<group id_name=\"1\" display_name=\"Blacklist\" read_only=\"1\"/>"
    "</root_group>";

class DirectoryTest : public host::testkit::HostTest {
protected:
    void TearDown() override {
        NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
        // Its workers end with the platform.
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        host::testkit::HostTest::TearDown();
    }
};

}  // namespace dirtest
