// The parse action through the worker pool on real OS threads: the test's
// thread stays "app_Dalmor" and runs its queue in host::WaitIdle.
#include <map>

#include "TaskActionThread.h"
#include "XmlBrowserAction.h"
#include "host_test.h"
#include "taskaction_api.h"
#include "xml_test_support.h"

using namespace xbtest;

namespace {

class Receiver : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        auto* parse = dynamic_cast<CXMLParseAction*>(action);
        ASSERT_NE(nullptr, parse);
        threads.push_back(host::CurrentThreadName());
        XMLParseData* data = parse->TakeoutData();
        items[*parse->GetFileName()] = data ? Record<XBTextMenuData>(Parsed(data))->m_listItem.size() : -1;
        parse->Release();
    }
    std::vector<std::string> threads;
    std::map<std::string, int> items;
};

class ThreadedParse : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
};

TEST_F(ThreadedParse, ParsesRunOnWorkersAndEachResultComesBackOnTheGuiThread) {
    const int count = 12;
    for (int i = 1; i <= count; ++i)
        WriteFile("/tmp/obj" + std::to_string(i) + ".xml",
                  "<OtherTextMenu>" + Repeat("<MenuItem><Prompt>P</Prompt></MenuItem>", i) + "</OtherTextMenu>");
    Receiver r;
    const uint64_t mark = host::Mark();
    for (int i = 1; i <= count; ++i) {
        auto* action = new CXMLParseAction(("/tmp/obj" + std::to_string(i) + ".xml").c_str());
        action->AddRef();
        action->SetCreatFlag(true);
        action->SetSync(false);
        action->SetCallback(&r);
        ASSERT_TRUE(TaskAction_ExecAction(action));
    }
    ASSERT_TRUE(host::WaitIdle(20000));
    ASSERT_EQ((size_t)count, r.items.size());
    for (int i = 1; i <= count; ++i) EXPECT_EQ(i, r.items["/tmp/obj" + std::to_string(i) + ".xml"]) << i;
    for (const std::string& t : r.threads) EXPECT_EQ("app_Dalmor", t);
    // The warning of each root is logged by the parse itself, on its worker.
    int warnings = 0;
    for (const host::Event& e : host::EventsSince(mark)) {
        if (e.kind != host::EvKind::Log || e.text.find("other provider object") == std::string::npos) continue;
        ++warnings;
        EXPECT_EQ(0u, e.thread.rfind("RandThread_", 0)) << e.thread;
    }
    EXPECT_EQ(count, warnings);
}

}  // namespace
