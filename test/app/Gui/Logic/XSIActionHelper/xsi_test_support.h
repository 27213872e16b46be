// A command with a settable method, suffix and body that records what the
// request layer hands it, and the fixture setting an account's XSI keys.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "XSIActionHelper.h"
#include "config/config_parser.h"
#include "plat/plat_fs.h"
#include "TaskActionThread.h"
#include "host_test.h"

namespace xsitest {

// Records what the request layer does with a command and gives the tests their common fixture.
// TestCmd supplies method, suffix and body, and writes each callback and its own deletion into a
// CmdLog held by shared pointer, since the layer deletes the command before the test looks.
// XsiTest writes the account's keys with SetAccount and submits commands with Do.
struct CmdLog {
    std::vector<int> errors;
    std::vector<std::string> answers;  // content of the file handed back
    int calls = 0;
    int deleted = 0;
};

class TestCmd : public CXSIActionCmdBase {
public:
    // A null body is not the same as an empty one: null makes SaveRequestCmdToFile fail, empty
    // makes it succeed without writing a file.
    TestCmd(EActionMethod method, std::string suffix, std::shared_ptr<CmdLog> log, const char* body = "")
        : CXSIActionCmdBase(method), suffix_(std::move(suffix)), log_(std::move(log)), fails_(!body),
          body_(body ? body : "") {}
    // Counts deletions, so a leak shows as 0 and a dropped command as a deletion without a call.
    // The log must not be null.
    ~TestCmd() override { ++log_->deleted; }
    RIR_StringHelper::chReferenceStringT<char> GetURISuffix() override { return suffix_.c_str(); }
    bool SaveRequestCmdToFile(const char* path) override {
        if (fails_) return false;
        if (body_.empty()) return true;
        return plat_fs::WriteFile(path, body_.data(), body_.size());
    }
    void OnRequestError(NS_TA::TaskActionErrorType error) override {
        ++log_->calls;
        log_->errors.push_back(error);
    }
    void OnXSIActionResponse(const char* path) override {
        ++log_->calls;
        std::string content;
        // Read inside the callback, because the file is temporary and the tests expect it gone
        // once the requests are done.
        plat_fs::ReadFile(path, content);
        log_->answers.push_back(content);
    }

private:
    std::string suffix_;
    std::shared_ptr<CmdLog> log_;
    bool fails_;
    std::string body_;
};

class XsiTest : public host::testkit::HostTest {
protected:
    // The pool goes before the platform is reset.
    void TearDown() override {
        // Removing the pool here also gives the next test a new one.
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    static void SetAccount(int id, const std::string& type, const std::string& host, const std::string& port,
                           const std::string& user, const std::string& password) {
        auto set = [id](const char* key, const std::string& value) {
            configParser_SetConfigString(configParser_GetAccountConfigName(key, id).c_str(), value.c_str());
        };
        set("AccountBroadsoftXSIServerType", type);
        set("AccountBroadsoftXSIHostAddr", host);
        set("AccountBroadsoftXSIPort", port);
        set("AccountBroadsoftXSIUserID", user);
        set("AccountBroadsoftXSIPassword", password);
    }
    static int Do(CXSIActionCmdBase* cmd, const char* group = "", int line = 0) {
        // The id is discarded; tests that cancel by id call XSIActionHelper_DoAction themselves.
        int id = -1;
        return XSIActionHelper_DoAction(cmd, group, id, line);
    }
};

}  // namespace xsitest
