// The browser with its downloads, parses and image scalings on real worker
// threads: two image downloads held in flight together, then both scalings,
// which never run at once (they share one output file).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TaskActionThread.h"
#include "XmlBrowserManager.h"
#include "XmlElements.h"
#include "host/download.h"
#include "host_test.h"
#include "plat/plat_fs.h"
#include "plat/plat_proc.h"
#include "xmlbrowser_api.h"

namespace {

std::string ImageScreen(const std::string& image) {
    return "<TavrionIPPhoneImageScreen><Image>" + image + "</Image></TavrionIPPhoneImageScreen>";
}

class BrowserThreaded : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        xmlbrowser_Init();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        host::download::Release("http://srv/img");
        host::WaitIdle(10000);
        CElementManager::GetInstance()->DeleteAllElement();
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    static int ImageState() {
        XMLLogicToUIData d;
        if (!xmlbrowser_GetData(d) || d.m_eType != XMT_IMAGESCREEN) return -1;
        auto* img = static_cast<XBImageScreenData*>(d.m_pData);
        return img->m_listImage.size() ? img->m_listImage.begin()->value->m_eLoadState : -1;
    }
};

TEST_F(BrowserThreaded, TwoImageLoadsRunTogetherAndTheirScalingsOneAfterTheOther) {
    host::download::Reply png;
    png.body = "PNGDATA";
    host::download::Route("http://srv/one.xml", {0, 0, "", ImageScreen("http://srv/img1.png"), ""});
    host::download::Route("http://srv/two.xml", {0, 0, "", ImageScreen("http://srv/img2.png"), ""});
    host::download::Route("http://srv/img", png);
    host::download::Hold("http://srv/img");

    std::atomic<int> running{0}, most{0}, runs{0};
    host::SetSpawnOutcome([&](const std::vector<std::string>&, int) {
        const int now = ++running;
        if (now > most) most = now;
        ++runs;
        // Long enough for a second run to overlap if the lock let it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        plat_fs::WriteFileAtomic("/tmp/imageScale.out", "1");
        --running;
        return plat_proc::SpawnResult{true, 0, false};
    });

    xmlbrowser_Enter("http://srv/one.xml", true);
    xmlbrowser_Enter("http://srv/two.xml", false);
    // The GUI thread runs its queue while both image downloads wait on workers.
    for (int i = 0; i < 1000 * host::TimeFactor() && host::download::Held() < 2; ++i) {
        if (!host::PumpOne()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(2, host::download::Held()) << host::testkit::Transcript();
    EXPECT_EQ(0, runs.load());

    host::download::Release("http://srv/img");
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(2, runs.load());
    EXPECT_EQ(1, most.load());
    // Both screens got their scaled image.
    EXPECT_EQ(4, ImageState()) << host::testkit::Transcript();
    XMLLogicToUIData top;
    ASSERT_TRUE(xmlbrowser_GetData(top));
    EXPECT_TRUE(xmlbrowser_OnAction(top.m_nID, XB_ACTION_EXIT, nullptr));
    ASSERT_TRUE(host::WaitIdle(10000));
    EXPECT_EQ(4, ImageState());
}

}  // namespace
