// The BroadSoft phonebook against the XSI server on loopback: the server with
// user u0 as account 0's XSI service, and its directories.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "broadsoft_fixture.h"
#include "daemons.h"

namespace dirtest {

using BroadSoftEntries = std::vector<std::pair<std::string, std::string>>;

class BroadSoftXsiTest : public BroadSoftTest {
protected:
    void SetUp() override {
        BroadSoftTest::SetUp();
        ASSERT_TRUE(xsi_.Start());
        ASSERT_TRUE(xsi_.AddUser("u0", "pw0"));
        SetXsi("http", "127.0.0.1", std::to_string(xsi_.Port()), "u0", "pw0");
    }
    void TearDown() override {
        xsi_.Release();
        xsi_.Stop();
        BroadSoftTest::TearDown();
    }
    // The entries of one directory of user; extra adds fields to the command.
    bool Directory(const std::string& kind, const BroadSoftEntries& entries, const std::string& extra = "",
                   const std::string& user = "u0") {
        using host::peers::XsiServer;
        std::string list;
        for (const auto& e : entries)
            list += std::string(list.empty() ? "" : ",") + "[" + XsiServer::Quote(e.first) + "," +
                    XsiServer::Quote(e.second) + "]";
        return xsi_.Control("{\"op\":\"directory\",\"user\":" + XsiServer::Quote(user) + ",\"kind\":" +
                            XsiServer::Quote(kind) + ",\"entries\":[" + list + "]" + extra + "}")
                   .find("\"ok\"") != std::string::npos;
    }
    std::string Base() const {
        return "http://127.0.0.1:" + std::to_string(xsi_.Port()) + "/com.broadsoft.xsi-actions/v2.0/user/u0/directories/";
    }
    host::peers::XsiServer xsi_;
};

}  // namespace dirtest
