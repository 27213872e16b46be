// The XSI server with user u0 on accounts 0 and 3 (user u3 on account 3),
// and the control of its service state.
#pragma once

#include <string>

#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "daemons.h"
#include "host_test.h"

namespace bwtest {

class XsiServicesTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(xsi_.Start());
        ASSERT_TRUE(xsi_.AddUser("u0", "pw0"));
        ASSERT_TRUE(xsi_.AddUser("u3", "pw3"));
        SetAccount(0, "u0", "pw0");
        SetAccount(3, "u3", "pw3");
    }
    // The pool goes before the platform is reset.
    void TearDown() override {
        xsi_.Release();
        xsi_.Stop();
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    void SetAccount(int id, const std::string& user, const std::string& password) {
        auto set = [id](const char* key, const std::string& value) {
            configParser_SetConfigString(configParser_GetAccountConfigName(key, id).c_str(), value.c_str());
        };
        set("AccountBroadsoftXSIServerType", "http");
        set("AccountBroadsoftXSIHostAddr", "127.0.0.1");
        set("AccountBroadsoftXSIPort", std::to_string(xsi_.Port()));
        set("AccountBroadsoftXSIUserID", user);
        set("AccountBroadsoftXSIPassword", password);
    }
    // The server's state of a service (a JSON object of texts).
    bool SetService(const std::string& user, const std::string& name, const std::string& stateJson) {
        return !xsi_
                    .Control("{\"op\":\"service\",\"user\":" + Quote(user) + ",\"name\":" + Quote(name) +
                             ",\"state\":" + stateJson + "}")
                    .empty();
    }
    std::string Service(const std::string& user, const std::string& name) {
        return xsi_.Control("{\"op\":\"serviceState\",\"user\":" + Quote(user) + ",\"name\":" + Quote(name) + "}");
    }
    // The requests the server saw, as "METHOD below STATUS".
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        const int n = xsi_.RequestCount();
        for (int i = 0; i < n; ++i)
            out.push_back(xsi_.Field(i, "method") + " " + xsi_.Field(i, "below") + " " + xsi_.Field(i, "status"));
        return out;
    }
    static std::string Quote(const std::string& text) { return host::peers::XsiServer::Quote(text); }

    host::peers::XsiServer xsi_;
};

}  // namespace bwtest
