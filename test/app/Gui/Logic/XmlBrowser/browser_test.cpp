// The browser end to end on the scripted download backend: objects fetched,
// pushed and carried by NOTIFY, the element stack, the URI commands and the
// window-less objects.
#include <sys/stat.h>

#include <map>

#include "CommonUnits/common_units_api.h"
#include "TaskActionThread.h"
#include "XmlBrowserManager.h"
#include "XmlElements.h"
#include "config/config_parser.h"
#include "host/download.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "plat/plat_proc.h"
#include "xml_test_support.h"
#include "xmlbrowser_api.h"
#include "Directory/directory_api.h"
#include "directory_seed.h"
#include "host/gui_state.h"

using host::testkit::CountSeen;
using host::testkit::Seen;
using host::testkit::SeenInOrder;

using xbtest::Repeat;
using xbtest::TopId;
using xbtest::TopType;

namespace {

const std::string kMenu =
    "<TavrionIPPhoneTextMenu><Title>M</Title>"
    "<MenuItem><Prompt>A</Prompt><URI>http://srv/a.xml</URI><Selection>s1</Selection></MenuItem>"
    "<MenuItem><Prompt>B</Prompt><URI>Dial:100</URI><Dial>200</Dial></MenuItem>"
    "</TavrionIPPhoneTextMenu>";
const std::string kScreen = "<TavrionIPPhoneTextScreen><Title>T</Title><Text>hello</Text></TavrionIPPhoneTextScreen>";

std::string Execute(const std::vector<std::string>& uris, bool beep = false) {
    std::string doc = std::string("<TavrionIPPhoneExecute Beep=\"") + (beep ? "yes" : "no") + "\">";
    for (const auto& u : uris) doc += "<ExecuteItem URI=\"" + u + "\"/>";
    return doc + "</TavrionIPPhoneExecute>";
}

class Browser : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::download::UseScripted(true);
        NS_TA::CTaskActionThreadManager::GetInstance();
        xmlbrowser_Init();
    }
    void TearDown() override {
        xmlbrowser_CancelDownload();
        CElementManager::GetInstance()->DeleteAllElement();
        CElementStatus::ReleaseStatusList();
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    static void Serve(const std::string& body) { host::download::Push({0, 0, "", body, ""}); }
    static void Enter(const std::string& url) {
        xmlbrowser_Enter(url.c_str(), true);
        host::RunUntilIdle();
    }
    static void Push(const std::string& doc) {
        ASSERT_TRUE(plat_fs::WriteFileAtomic("/tmp/XmlBrowserFile.xml", doc));
        host::Post("app_Dalmor", PHONE_MSG_XML_PUSH, 0, 0, nullptr, 0, "xmlpush");
        host::RunUntilIdle();
    }
    static int Notify(const std::string& doc) {
        int reply = host::Send("app_Dalmor", PHONE_MSG_XML_SIP_NOTIFY, 0, 0, doc.data(), (int)doc.size(), "sip").value;
        host::RunUntilIdle();
        return reply;
    }
    static void Run(const std::string& doc) {
        configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);
        Push(doc);
    }
};

TEST_F(Browser, EnterShowsAFetchedMenuAndASelectionLoadsTheNextOnTop) {
    Serve(kMenu);
    Enter("http://srv/m.xml");
    EXPECT_SEEN_IN_ORDER("gui UIManager_ReturnToIdle *", "gui XmlBrowserUI_ShowMessage tip=1 ms=0",
                         "gui XmlBrowserUI_DestroyMessage", "gui XmlBrowserUI_UpdateWnd");
    EXPECT_SEEN("log 38 6 \"CVPMMSGHandlerSIP::PlayTone(4)\"");
    EXPECT_EQ(1, CountSeen("http GET url=\"http://srv/m.xml\" *"));
    ASSERT_EQ(XMT_TEXTMENU, TopType());
    int first = TopId();

    Serve(kScreen);
    int index = 0;
    EXPECT_TRUE(xmlbrowser_OnAction(first, XB_ACTION_SELECT, &index));
    host::RunUntilIdle();
    EXPECT_SEEN("http GET url=\"http://srv/a.xml?selection=s1\" *");
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    EXPECT_TRUE(xmlbrowser_OnAction(TopId(), XB_ACTION_EXIT, nullptr));
    EXPECT_EQ(first, TopId());

    // A non-HTTP item is refused.
    index = 1;
    EXPECT_TRUE(xmlbrowser_OnAction(first, XB_ACTION_SELECT, &index));
    EXPECT_SEEN("gui XmlBrowserUI_ShowMessage tip=8 ms=2000");
    // The downloaded files are gone once parsed.
    EXPECT_FALSE(plat_fs::Exists("/tmp/XmlBrowserFile1.xml"));
}

TEST_F(Browser, DownloadAndParseFailuresShowTheirBoxes) {
    struct {
        host::download::Reply reply;
        const char* box;
    } cases[] = {
        {{-1, 404, "not found", "", ""}, "tip=3 ms=3000"},
        {{-1, -6, "file too large", "", ""}, "tip=9 ms=3000"},
        {{0, 0, "", "<TavrionIPPhoneTextScreen><Text>x</Text>", ""}, "tip=6 ms=3000"},
        {{0, 0, "", std::string(1048577, ' '), ""}, "tip=9 ms=3000"},
        // One item past the menu's limit of 30.
        {{0, 0, "", "<TavrionIPPhoneTextMenu>" + Repeat("<MenuItem><Prompt>P</Prompt><URI>http://srv/p</URI></MenuItem>", 31) +
                        "</TavrionIPPhoneTextMenu>", ""},
         "tip=6 ms=3000"},
    };
    Serve(kScreen);
    Enter("http://srv/first.xml");
    int first = TopId();
    for (const auto& c : cases) {
        const uint64_t mark = host::Mark();
        host::download::Push(c.reply);
        xmlbrowser_Enter("http://srv/x.xml", false);
        host::RunUntilIdle();
        EXPECT_TRUE(Seen(std::string("gui XmlBrowserUI_ShowMessage ") + c.box, mark)) << c.box;
        EXPECT_EQ(first, TopId()) << c.box;
    }
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("XmlBrowserFile")) << n;
}

TEST_F(Browser, TwoEntersOfOneUrlMakeOneElementAndLoadNamesComeRoundAfter200) {
    Serve(kScreen);
    Serve(kScreen);
    const uint64_t mark = host::Mark();
    xmlbrowser_Enter("http://srv/same.xml", true);
    xmlbrowser_Enter("http://srv/same.xml", false);
    host::RunUntilIdle();
    EXPECT_EQ(2, CountSeen("http GET url=\"http://srv/same.xml\" *", mark));
    ASSERT_EQ(XMT_TEXTSCREEN, TopType());
    EXPECT_TRUE(xmlbrowser_OnAction(TopId(), XB_ACTION_EXIT, nullptr));
    EXPECT_EQ(-1, TopType()) << host::testkit::Transcript(mark);

    // The names run from 1 to 200, then start again at 1.
    int calls = 0;
    while (xGetUniqueLoadName() != "/tmp/XmlBrowserFile1.xml" && calls < 200) ++calls;
    for (int i = 2; i <= 200; ++i) ASSERT_EQ("/tmp/XmlBrowserFile" + std::to_string(i) + ".xml", xGetUniqueLoadName());
    EXPECT_EQ("/tmp/XmlBrowserFile1.xml", xGetUniqueLoadName());
}

TEST_F(Browser, AnImageResultAfterItsElementClosedReachesNoElement) {
    Serve("<TavrionIPPhoneImageScreen><Image>http://srv/late.png</Image></TavrionIPPhoneImageScreen>");
    Serve("PNGDATA");
    xmlbrowser_Enter("http://srv/img.xml", true);
    // Run until the image's download is back in the queue, not yet handled.
    for (int i = 0; i < 1000 && CountSeen("http GET url=\"http://srv/late.png\" *") == 0; ++i) host::PumpOne();
    ASSERT_EQ(1, CountSeen("http GET url=\"http://srv/late.png\" *"));
    ASSERT_EQ(XMT_IMAGESCREEN, TopType());
    xmlbrowser_Exit();
    Serve(kScreen);
    const uint64_t mark = host::Mark();
    Enter("http://srv/next.xml");
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    EXPECT_FALSE(Seen("spawn *", mark)) << host::testkit::Transcript(mark);
    EXPECT_TRUE(Seen("log 39 4 \"Cant find element !\"", mark)) << host::testkit::Transcript(mark);
    // The late image's file goes with it.
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("XmlBrowserFile")) << n;
}

TEST_F(Browser, ShowingFollowsTheAllowRule) {
    Serve(kScreen);
    Enter("http://srv/s.xml");
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    configParser_SetConfigInt("PushXMLBlockInCalling", 1);
    // No call: still allowed.
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
}

TEST_F(Browser, CancelBeforeTheDownloadRunsShowsNothing) {
    Serve(kScreen);
    xmlbrowser_Enter("http://srv/s.xml", true);
    const uint64_t mark = host::Mark();
    xmlbrowser_CancelDownload();
    host::RunUntilIdle();
    EXPECT_EQ(-1, TopType());
    EXPECT_FALSE(Seen("gui XmlBrowserUI_UpdateWnd", mark));
    EXPECT_TRUE(Seen("log 39 6 \"abandon download result [http://srv/s.xml]\"", mark));
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("XmlBrowserFile")) << n;
}

TEST_F(Browser, StackTopExitAndWindowlessObjectsNeverStacked) {
    Serve(kMenu);
    Enter("http://srv/m.xml");
    Serve(kScreen);
    xmlbrowser_Enter("http://srv/s.xml", false);
    host::RunUntilIdle();
    int second = TopId();
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    Serve(Execute({}));
    xmlbrowser_Enter("http://srv/e.xml", false);
    host::RunUntilIdle();
    EXPECT_EQ(second, TopId());
    int focus = 3;
    EXPECT_TRUE(xmlbrowser_OnAction(second, XB_ACTION_FOCUS, nullptr));
    EXPECT_TRUE(xmlbrowser_OnAction(second, XB_ACTION_FOCUS, &focus));
    EXPECT_FALSE(xmlbrowser_OnAction(second, XB_ACTION_URI, nullptr));
    EXPECT_FALSE(xmlbrowser_OnAction(second, (XB_ACTION_TYPE)55, nullptr));
    EXPECT_FALSE(xmlbrowser_OnAction(12345, XB_ACTION_EXIT, nullptr));
    const uint64_t mark = host::Mark();
    EXPECT_TRUE(xmlbrowser_OnAction(-7, XB_ACTION_EXIT_ALL, nullptr));
    EXPECT_TRUE(host::testkit::SeenInOrder({"gui XmlBrowserUI_ExitXBDlg id=" + std::to_string(second) + " *",
                                            "gui XmlBrowserUI_ExitXBDlg *", "gui XmlBrowserUI_UpdateWnd"},
                                           mark));
    EXPECT_EQ(-1, TopType());
}

TEST_F(Browser, PushesPassTheGateAndUseNumberedFiles) {
    // A fresh phone asks first: nothing is closed or parsed, the file stays.
    Push(kScreen);
    EXPECT_SEEN("gui IdleScreenUI_PopupRemoteControlMessage");
    EXPECT_NOT_SEEN("device backlight_Reset");
    EXPECT_TRUE(plat_fs::Exists("/tmp/XmlBrowserFile.xml"));
    EXPECT_EQ(-1, TopType());
    accessCtr_SetPermissions(true);
    host::RunUntilIdle();
    EXPECT_SEEN("device backlight_Reset");
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    EXPECT_FALSE(plat_fs::Exists("/tmp/XmlBrowserFile.xml"));
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("XmlBrowserFile")) << n;

    // A missing push file: box 6, nothing parsed.
    const uint64_t mark = host::Mark();
    host::Post("app_Dalmor", PHONE_MSG_XML_PUSH, 0, 0, nullptr, 0, "xmlpush");
    host::RunUntilIdle();
    EXPECT_TRUE(Seen("gui XmlBrowserUI_ShowMessage tip=6 ms=3000", mark));
    // Over the size limit: box 9.
    Push(std::string(1048577, ' '));
    EXPECT_SEEN("gui XmlBrowserUI_ShowMessage tip=9 ms=3000");
}

TEST_F(Browser, NotifyObjectsNeedTheSwitchAndTheGate) {
    EXPECT_EQ(-1, Notify(kScreen));
    EXPECT_NOT_SEEN("gui IdleScreenUI_PopupRemoteControlMessage");
    configParser_SetConfigInt("EnableSIPNotifyPushXML", 1);
    EXPECT_EQ(-1, Notify(""));
    // The gate asks: refused now, shown after the allow.
    EXPECT_EQ(-1, Notify(kScreen));
    EXPECT_SEEN("gui IdleScreenUI_PopupRemoteControlMessage");
    EXPECT_EQ(-1, TopType());
    accessCtr_SetPermissions(true);
    host::RunUntilIdle();
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    // Allowed from now on.
    EXPECT_EQ(1, Notify(kMenu));
    EXPECT_EQ(XMT_TEXTMENU, TopType());
}

TEST_F(Browser, HostileObjectsByEveryRoadExpandAndFetchNothing) {
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><TavrionIPPhoneTextScreen><Text>&c;</Text></TavrionIPPhoneTextScreen>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///config/user/user.ini\">]>"
        "<TavrionIPPhoneConfiguration><Item>&x;</Item></TavrionIPPhoneConfiguration>";
    configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);
    configParser_SetConfigInt("EnableSIPNotifyPushXML", 1);
    for (const std::string& doc : {laughs, external, std::string("<TavrionIPPhoneTextScreen><Text>")}) {
        const uint64_t mark = host::Mark();
        Serve(doc);
        Enter("http://srv/h.xml");
        Push(doc);
        Notify(doc);
        XMLLogicToUIData d;
        if (xmlbrowser_GetData(d) && d.m_eType == XMT_TEXTSCREEN) {
            auto* s = static_cast<XBTextScreenData*>(d.m_pData);
            EXPECT_EQ(std::string::npos, s->m_strText.find("aaaaaaaaaa"));
        }
        EXPECT_EQ(1, CountSeen("http GET url=* *", mark));
    }
    if (plat_fs::Exists("/tmp/xml_browser_config.cfg")) {
        std::string cfg;
        plat_fs::ReadFile("/tmp/xml_browser_config.cfg", cfg);
        EXPECT_EQ(std::string::npos, cfg.find("XmlBrowser")) << cfg;
    }
}

TEST_F(Browser, InputScreenSubmitsTypedTextAsOneValueEach) {
    const std::string input =
        "<TavrionIPPhoneInputScreen><URL>http://srv/form?x=1</URL>"
        "<InputField><Parameter>name</Parameter></InputField>"
        "<InputField type=\"string\" password=\"yes\"><Parameter>pw</Parameter><Selection>sel</Selection></InputField>"
        "</TavrionIPPhoneInputScreen>";
    Serve(input);
    Enter("http://srv/i.xml");
    int id = TopId();
    ASSERT_EQ(XMT_INPUT, TopType());
    int focus = 1;
    xmlbrowser_OnAction(id, XB_ACTION_FOCUS, &focus);
    std::map<int, std::string> typed{{0, "a b&c"}, {1, "s3cr3tPw"}};
    Serve(kScreen);
    EXPECT_FALSE(xmlbrowser_OnAction(id, XB_ACTION_OK, &typed));
    host::RunUntilIdle();
    EXPECT_SEEN("http GET url=\"http://srv/form?x=1&name=a%20b%26c&pw=***&selection=sel\" *");
    EXPECT_EQ(std::string::npos, host::testkit::Transcript().find("s3cr3tPw"));
}

TEST_F(Browser, ImageCycleFollowsDownloadAndScaling) {
    const std::string image =
        "<TavrionIPPhoneImageScreen><Image>http://srv/pic.png</Image></TavrionIPPhoneImageScreen>";
    struct {
        const char* out;
        plat_proc::SpawnResult run;
        bool fail;
        int state;
    } cases[] = {
        {"1", {true, 0, false}, false, 4},  {"2", {true, 0, false}, false, 3},
        {"1", {true, 1, false}, false, 3},  {"", {true, 0, false}, true, 2},
        // Output left by the run does not count when the time ran out or the program never started.
        {"1", {true, -1, true}, false, 3},  {"1", {false, -1, false}, false, 3},
    };
    for (const auto& c : cases) {
        host::SetSpawnOutcome([&](const std::vector<std::string>& argv, int timeoutMs) {
            EXPECT_EQ("/phone/scripts/imageScale.sh", argv.at(0));
            EXPECT_EQ(6u, argv.size());
            EXPECT_EQ(30000, timeoutMs);
            plat_fs::WriteFileAtomic("/tmp/imageScale.out", c.out);
            return c.run;
        });
        Serve(image);
        if (c.fail) {
            host::download::Push({-1, 404, "", "", ""});
        } else {
            Serve("PNGDATA");
        }
        const uint64_t mark = host::Mark();
        Enter("http://srv/img.xml");
        XMLLogicToUIData d;
        ASSERT_TRUE(xmlbrowser_GetData(d));
        auto* img = static_cast<XBImageScreenData*>(d.m_pData);
        ASSERT_GT(img->m_listImage.size(), 0);
        EXPECT_EQ(c.state, img->m_listImage.begin()->value->m_eLoadState)
            << c.out << c.run.exitCode << host::testkit::Transcript(mark);
        const int spawns = host::testkit::CountSeen("spawn \"/phone/scripts/imageScale.sh *\" timeout=30000", mark);
        EXPECT_EQ(c.fail ? 0 : 1, spawns);
        const int killed = host::testkit::CountSeen("log proc 3 \"*still running after 30000 ms*\"", mark);
        EXPECT_EQ(c.run.timedOut ? 1 : 0, killed);
        std::string local = img->m_listImage.begin()->value->m_strLocalPath;
        xmlbrowser_Exit();
        EXPECT_FALSE(plat_fs::Exists(local.c_str()));
    }
}

TEST_F(Browser, ExecuteCommandsActOnThePhone) {
    struct {
        const char* uri;
        const char* event;  // null: nothing of the kind
    } cases[] = {
        {"Led:HEADSET=on", "device ledlamp_PostEvent lamp=32 on=1"},
        {"Led:POWER=slowflash", nullptr},
        {"Led:LINE0=on", nullptr},
        {"Key:OK", "gui inputHook_SendKey key=0x1000004 down=1"},
        {"Key:PHONEBOOK", "gui DM_EnterRemoteDir group=0 mode=0 idle=1 ret=1"},
        {"Command:Lock", "gui keyGuard_Lock lock=1"},
        {"Command:ClearCallersList", "gui CCallLogModel::RemoveAllLogsByClickAction action=\"OpenSubPage(call_log_1)\""},
    };
    for (const auto& c : cases) {
        const uint64_t mark = host::Mark();
        Run(Execute({c.uri}));
        if (c.event) {
            EXPECT_TRUE(Seen(c.event, mark)) << c.uri << host::testkit::Transcript(mark);
        }
        EXPECT_FALSE(Seen("device ledlamp_PostEvent lamp=30*", mark)) << c.uri;
    }
    // Longer than 1024 characters: nothing.
    const uint64_t mark = host::Mark();
    Run(Execute({"Key:OK" + std::string(1020, ' ')}));
    EXPECT_FALSE(Seen("gui inputHook_SendKey*", mark));
}

TEST_F(Browser, UriLengthBoundAndModuleLampNames) {
    struct {
        std::string uri;
        const char* log;  // the browser's line for the row, null: none of the two
    } cases[] = {
        {"Led:Ravo-2-5-ORANGE=slowflash", "ravo light ctrl [1][4]*"},
        {"Led:Ravo-7-5-RED=on", "error! invalid ravo led index."},
        {"Led:Ravo-1-41-RED=on", "error! invalid ravo led index."},
        {"Led:Ravo-1-1-" + std::string(30, 'R') + "=on", "error! invalid ravo led index."},
        // 1024 characters in all are read, 1025 are not.
        {"Led:Ravo-1-2-RED=on" + std::string(1024 - 19, ' '), "ravo light ctrl [0][1]*"},
        {"Led:Ravo-1-2-RED=on" + std::string(1025 - 19, ' '), nullptr},
    };
    for (const auto& c : cases) {
        const uint64_t mark = host::Mark();
        Run(Execute({c.uri}));
        const int ravo = CountSeen("log 39 * \"ravo light ctrl *\"", mark) +
                         CountSeen("log 39 * \"error! invalid ravo led index.\"", mark);
        EXPECT_EQ(c.log ? 1 : 0, ravo) << c.uri.size() << " " << c.uri.substr(0, 40);
        if (c.log) {
            EXPECT_TRUE(Seen(std::string("log 39 * \"") + c.log + "\"", mark))
                << c.uri.substr(0, 40) << host::testkit::Transcript(mark);
        }
    }
}

TEST_F(Browser, ClearDirectoryEmptiesTheLocalContacts) {
    dirtest::SeedContact({"Ann", "2001", "", "", "", "", 0});
    dirtest::SeedBlackContact("2666");
    ASSERT_EQ("Ann", Directory_GetContactNameByNumber("2001"));
    ASSERT_TRUE(Directory_IsBlackContact("2666"));
    const uint64_t mark = host::Mark();
    Run(Execute({"Command:ClearDirectory"}));
    EXPECT_EQ("", Directory_GetContactNameByNumber("2001")) << host::testkit::Transcript(mark);
    EXPECT_FALSE(Directory_IsBlackContact("2666"));
    EXPECT_TRUE(Seen("send app_Dalmor->app_Dalmor 0x6B8 *", mark)) << host::testkit::Transcript(mark);
}

TEST_F(Browser, AKeyWhoseGuiReactionReentersTheBrowserClosesItSafely) {
    Serve(kScreen);
    Enter("http://srv/t.xml");
    const int screen = TopId();
    ASSERT_EQ(XMT_TEXTSCREEN, TopType());
    // The GUI handles the injected OK by closing the top object, inside the injection.
    int reentered = 0;
    host::gui::state().sendKey = [&](int key, bool down) {
        if (key != 0x1000004 || !down) return;
        ++reentered;
        EXPECT_TRUE(xmlbrowser_OnAction(TopId(), XB_ACTION_EXIT, nullptr));
    };
    // Entered by the user on top of the screen: nothing is closed before it runs.
    Serve(Execute({"Key:OK"}));
    xmlbrowser_Enter("http://srv/x.xml", false);
    host::RunUntilIdle();
    EXPECT_EQ(1, reentered);
    EXPECT_NE(screen, TopId());
    EXPECT_EQ(-1, TopType());
    host::gui::state().sendKey = nullptr;
}

TEST_F(Browser, ConfigurationObjectsWriteTheFileAndPostIt) {
    const std::string item1 =
        "<ConfigurationItem><Path>/config/user/voip/sipAccount0.cfg</Path><Session>sip</Session>"
        "<Parameter>ServerA</Parameter><Value>a;$(reboot)`x`</Value></ConfigurationItem>";
    struct {
        const char* what;
        std::string body;     // inside the root
        std::string file;     // the bytes written
        const char* dropped;  // the key of a dropped item's log line, or null
    } cases[] = {
        {"ini entries: shell text stays text", item1,
         "[ sip ]\npath = /config/user/voip/sipAccount0.cfg\nServerA = a;$(reboot)`x`\n", nullptr},
        {"ini entries: a line break in a value drops its item",
         "<ConfigurationItem><Path>/p</Path><Session>sip</Session><Parameter>ServerB</Parameter>"
         "<Value>b&#10;[ evil ]</Value></ConfigurationItem>" + item1,
         "[ sip ]\npath = /config/user/voip/sipAccount0.cfg\nServerA = a;$(reboot)`x`\n", "[ServerB]"},
        {"ready lines", "<Item>a = 1</Item><Item>b = 2</Item>", "#!version:1.0.0.1\n\na = 1\nb = 2\n", nullptr},
        {"key-file lines: translated, a line break drops its item",
         "<Path config=\"memkey\"><Item>memory1.DKtype = BLF</Item><Item>memory2.Value = 200&#13;&#10;x = y</Item>"
         "<Item>linekey3.Label = Sales</Item></Path>",
         "#!version:1.0.0.1\n\nmemorykey.1.type = 16\nlinekey.3.label = Sales\n", "[memory2.Value]"},
    };
    for (const auto& c : cases) {
        const uint64_t mark = host::Mark();
        Run("<TavrionIPPhoneConfiguration>" + c.body + "</TavrionIPPhoneConfiguration>");
        std::string cfg;
        ASSERT_TRUE(plat_fs::ReadFile("/tmp/xml_browser_config.cfg", cfg)) << c.what;
        EXPECT_EQ(c.file, cfg) << c.what;
        struct stat st;
        ASSERT_EQ(0, stat(hostfs::Map("/tmp/xml_browser_config.cfg").c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777) << c.what;
        EXPECT_EQ(1, host::testkit::CountSeen(
                         "post app_Dalmor->autoServer 0xA0002 AUTOP_MSG_APPLY_CONFIG w=0 l=0 "
                         "text=\"/tmp/xml_browser_config.cfg\\0\"",
                         mark))
            << c.what;
        const int drops = host::testkit::CountSeen("log 39 4 \"drop config item with line break. *\"", mark);
        EXPECT_EQ(c.dropped ? 1 : 0, drops) << c.what << host::testkit::Transcript(mark);
        if (c.dropped) {
            EXPECT_TRUE(Seen(std::string("log 39 4 \"drop config item with line break. ") + c.dropped + "\"", mark))
                << c.what;
        }
        EXPECT_FALSE(Seen("system *", mark)) << c.what;
    }
    // Nothing to apply: the file is written whole all the same, and nothing is posted.
    const uint64_t mark = host::Mark();
    Run("<TavrionIPPhoneConfiguration><Item></Item></TavrionIPPhoneConfiguration>");
    std::string cfg;
    ASSERT_TRUE(plat_fs::ReadFile("/tmp/xml_browser_config.cfg", cfg));
    EXPECT_EQ("#!version:1.0.0.1\n\n", cfg);
    EXPECT_FALSE(Seen("post * AUTOP_MSG_APPLY_CONFIG *", mark));
}

TEST_F(Browser, StatusLinesLiveOnTheVirtualClock) {
    Run("<TavrionIPPhoneStatus SessionID=\"s1\" Timeout=\"10\"><Message>one</Message></TavrionIPPhoneStatus>");
    EXPECT_SEEN("gui IdleScreenUI_UpdateXMLBrowser count=1 line0=\"one\"");
    Run("<TavrionIPPhoneStatus SessionID=\"s2\" Timeout=\"0\"><Message>two</Message></TavrionIPPhoneStatus>");
    EXPECT_SEEN("gui IdleScreenUI_UpdateXMLBrowser count=2 *");
    const uint64_t mark = host::Mark();
    host::Advance(9999);
    host::RunUntilIdle();
    EXPECT_FALSE(Seen("gui IdleScreenUI_UpdateXMLBrowser *", mark));
    host::Advance(1);
    host::RunUntilIdle();
    EXPECT_TRUE(Seen("gui IdleScreenUI_UpdateXMLBrowser count=1 line0=\"two\"", mark)) << host::testkit::Transcript(mark);
    EXPECT_FALSE(CElementStatus::OnTimer(12345));
    Run("<TavrionIPPhoneStatus></TavrionIPPhoneStatus>");
    EXPECT_SEEN("gui IdleScreenUI_UpdateXMLBrowser count=0");
}

}  // namespace
