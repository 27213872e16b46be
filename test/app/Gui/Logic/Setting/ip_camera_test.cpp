// The IP camera list: its file read and written, the page's look-ups, and
// a file it cannot read or write left whole.
#include <sys/stat.h>

#include <cstring>

#include <string>
#include <vector>

#include "IpCameraList.h"
#include "host_test.h"
#include "plat/plat_fs.h"
#include "raw_events.h"

using host::testkit::HostTest;
using namespace NS_SETTING;
using settest::InAnyEvent;

namespace {

// Writes camera XML to disk, drives the page through its click-action calls, then compares the
// records it returns and the bytes left in the file. Releasing the controller between a write and
// a look-up forces a new instance, so what comes back has to come from the file. The last test
// skips the page and hands raw text to the reader, to tell text that is no list from a list
// without items.
const char* kFile = "/config/data/ipcameradata.xml";

class IpCameraTest : public HostTest {
protected:
    // The controller outlives a test body, so it is dropped while the host is still up; otherwise
    // the next test would start with the list loaded here.
    void TearDown() override {
        CIPCameraController::ReleaseInstance();
        HostTest::TearDown();
    }
    static CIPCameraController* Page() { return CIPCameraController::GetInstance(); }
    // The number selects the entry: Action(1) gives "OpenPage(setting_1)", which the page matches
    // with id_name "IPCamera1".
    static std::string Action(int i) { return "OpenPage(setting_" + std::to_string(i) + ")"; }
};

// The ampersand and quotes in the display name check escaping on the way out and unescaping on the
// way back.
TEST_F(IpCameraTest, AllMembersRoundTripInTheFilesOrder) {
    WriteFile(kFile, "<?xml version=\"1.0\"?><IPCamera><item id_name=\"IPCamera0\" /><item id_name=\"IPCamera1\" /></IPCamera>");
    IPCameraData c;
    c.m_strIdName = "IPCamera1";
    c.m_nDeviceModel = 7;
    c.m_strDisplayName = "Door & \"gate\"";
    c.m_strPhoneNumber = "5001";
    c.m_nAccount = 2;
    c.m_strAccessPin = "4826";
    c.m_bFullScreen = true;
    // The two "not send" switches get opposite values, so swapped attributes would show.
    c.m_bNotSendVideo = false;
    c.m_bNotSendAudio = true;
    Page()->SetIPCameraDataByClickAction(c, Action(1));
    const std::string text = ReadFile(kFile);
    EXPECT_NE(std::string::npos,
              text.find("<item id_name=\"IPCamera1\" device_model=\"7\" display_name=\"Door &amp; &quot;gate&quot;\" "
                        "phone_number=\"5001\" account=\"2\" access_pin=\"4826\" not_send_audio=\"1\" "
                        "not_send_video=\"0\" full_screen=\"1\" />"))
        << text;
    // Offset 0 proves that the whole file was rewritten: the header now carries an encoding, which
    // the input lacked.
    EXPECT_EQ(0, text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<IPCamera>\n\t<item")) << text;
    struct stat st;
    ASSERT_EQ(0, stat(HostPath(kFile).c_str(), &st));
    // Owner access only, because the access pin is stored as plain text.
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    // Drops the list held in memory, so the comparison below tests the parser and not the record
    // just saved.
    CIPCameraController::ReleaseInstance();
    IPCameraData back;
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&back, Action(1)));
    EXPECT_TRUE(back == c);
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&back, Action(0)));
    EXPECT_EQ(0, back.m_nDeviceModel);  // missing reads 0, not the reset -1
    EXPECT_FALSE(InAnyEvent("4826"));
}

// The number is matched against id_name and is no position: IPCamera2 is the second item, yet
// index 1 finds nothing.
TEST_F(IpCameraTest, LookUps) {
    WriteFile(kFile,
              "<IPCamera><item id_name=\"IPCamera0\" display_name=\"a\" full_screen=\"2\" />"
              "<item id_name=\"IPCamera2\" display_name=\"b\" full_screen=\"1\" />"
              "<item id_name=\"IPCamera2\" display_name=\"dup\" />"
              "<other id_name=\"IPCamera3\" display_name=\"foreign\" /></IPCamera>");
    IPCameraData d;
    EXPECT_FALSE(Page()->GetIPCameraDataByClickAction(&d, Action(1)));
    EXPECT_FALSE(Page()->GetIPCameraDataByClickAction(&d, "OpenPage(nothing)"));
    EXPECT_FALSE(Page()->GetIPCameraDataByClickAction(nullptr, Action(0)));
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(0)));
    // A switch is on only for a stored 1; the 2 in this item reads as off.
    EXPECT_FALSE(d.m_bFullScreen);
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(2)));
    EXPECT_EQ("b", d.m_strDisplayName);
    EXPECT_TRUE(d.m_bFullScreen);
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(3)));
    EXPECT_EQ("foreign", d.m_strDisplayName);

    // A rename moves the entry to its new index; the duplicate shows then.
    d.m_strIdName = "IPCamera5";
    d.m_strDisplayName = "renamed";
    // The action still names the old entry while the record already carries the new id, so the two
    // must be handled separately.
    Page()->SetIPCameraDataByClickAction(d, Action(2));
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(5)));
    EXPECT_EQ("renamed", d.m_strDisplayName);
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(2)));
    EXPECT_EQ("dup", d.m_strDisplayName);
}

// A list cut off in the middle gives no camera, and the release must not replace it with an empty
// one.
TEST_F(IpCameraTest, AFileItCannotReadOrWriteStaysWhole) {
    const std::string broken = "<IPCamera><item id_name=\"IPCamera0\"";
    WriteFile(kFile, broken);
    IPCameraData d;
    EXPECT_FALSE(Page()->GetIPCameraDataByClickAction(&d, Action(0)));
    CIPCameraController::ReleaseInstance();
    EXPECT_EQ(broken, ReadFile(kFile));

    // A release with nothing changed writes nothing.
    const std::string good = "<IPCamera><item id_name=\"IPCamera0\" access_pin=\"9911\" /></IPCamera>";
    WriteFile(kFile, good);
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(0)));
    CIPCameraController::ReleaseInstance();
    EXPECT_EQ(good, ReadFile(kFile));

    // A failing write: logged, the old file whole.
    uint64_t mark = host::Mark();
    ASSERT_TRUE(Page()->GetIPCameraDataByClickAction(&d, Action(0)));
    d.m_strDisplayName = "new";
    // Armed after the look-up has loaded the list, so the fault is left for the save.
    hostfs::FailNext(hostfs::Fault::Write, "ipcameradata");
    Page()->SetIPCameraDataByClickAction(d, Action(0));
    EXPECT_EQ(good, ReadFile(kFile));
    EXPECT_TRUE(host::testkit::Seen("log 8 3 \"ip camera file not saved\"", mark)) << host::testkit::Transcript(mark);
    EXPECT_FALSE(InAnyEvent("9911"));
}

TEST(IpCameraFileTest, NoCamerasOutOfWhatIsNoList) {
    std::vector<IPCameraData> out;
    const char* notList[] = {"", "<x/>", "<IPCamera", "garbage"};
    for (const char* t : notList) EXPECT_EQ(IPCAMERA_NOT_A_LIST, ReadIPCameraFile(t, strlen(t), out)) << t;
    // 11 is the length of "<IPCamera/>" without its terminator.
    EXPECT_EQ(IPCAMERA_NO_ITEM, ReadIPCameraFile("<IPCamera/>", 11, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
