// The sound, language, contrast and resource pages.
#include "SoundLanguageControllers.h"
#include "VoiceChannel/voice_api.h"
#include "host/gui_state.h"
#include "config/config_parser.h"
#include "msgdefs/msgdefs.h"
#include "setting_test_support.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::SeenInOrder;
using host::testkit::Transcript;

namespace {

// Changes settings through the page controllers and checks the stored text, the notifications and
// the calls to the language helper or the voice module. Small helpers build the expected event
// lines, so tests can check their order as well as their number. The installed languages and the
// helper's failures are set in the host's GUI state. That has to happen before the language
// controller is first fetched, because creating it already compares the stored language with the
// list.
std::string Stored(const char* key) { return configParser_GetConfigString(key); }

const char* const kUninit = "gui CLanguageHelper::UninitializeLangHelper";
std::string Init(const std::string& name) { return "gui CLanguageHelper::InitializeLangHelper name=\"" + name + "\""; }
// The name travels with its terminating null, shown as \0 in the event line, and flag 0 marks the
// message sent before the reload.
std::string Changed(const std::string& name) {
    return "notify 0x652 SETTING_LANGUAGE_CHANGED flag=0 w=0 l=0 text=\"" + name + "\\0\"";
}
// Sent after a reload caused from outside; it has flag 1 and carries no name.
const char* const kReloaded = "notify 0x652 SETTING_LANGUAGE_CHANGED flag=1 w=0 l=0";

class SmallPagesTest : public settest::SettingTest {
protected:
    // Releases the pages before the settings module ends, so none of them is still there to react
    // to a later test's broadcasts.
    void TearDown() override {
        CSoundController::ReleaseInstance();
        CLanguageController::ReleaseInstance();
        CContrastController::ReleaseInstance();
        CResourceController::ReleaseInstance();
        settest::SettingTest::TearDown();
    }
    // Runs the host until idle, so handlers have finished before the test looks at the events.
    void ConfigChange(int area) {
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, (WPARAM)area, 0, "config");
        host::RunUntilIdle();
    }
};

TEST_F(SmallPagesTest, RingInAliasFormKeyToneStrictVolumeToTheCurrentChannel) {
    CSoundController* page = CSoundController::GetInstance();
    const std::string ring = "/phone/resource/sysdata/sound/Ring1.wav";
    uint64_t mark = host::Mark();
    page->SetCurrentRingPath(ring);
    // Config keeps a short form without any slash, and both getters turn it back into the full
    // path.
    EXPECT_NE(ring, Stored("CurrentRing"));
    EXPECT_EQ(std::string::npos, Stored("CurrentRing").find('/'));
    EXPECT_EQ(ring, page->GetCurrentRingPath());
    EXPECT_EQ(ring, Setting_GetCurrentRing());
    EXPECT_EQ(0, CountSeen("notify *", mark));

    // Only 1 counts as on. The field is preset to true below, so the getter has to clear it
    // actively.
    configParser_SetConfigInt("VolumeButtonSoundOn", 2);
    SoundGeneralData general;
    general.m_bKeypressSoundOn = true;
    ASSERT_TRUE(page->GetGeneralData(&general));
    EXPECT_FALSE(general.m_bKeypressSoundOn);
    general.m_bKeypressSoundOn = true;
    page->SetGeneralData(general);
    EXPECT_EQ("1", Stored("VolumeButtonSoundOn"));
    EXPECT_FALSE(page->GetGeneralData(nullptr));

    // The current channel's volume goes to the voice module and is not saved.
    int saved = voice_GetVolume(VT_AUTO);
    VolumeData volume;
    // Picks a volume that differs from the saved one, 6 if that is 5 and otherwise 5, so the
    // posted value cannot be mistaken for it.
    volume.m_nVolume = saved == 5 ? 6 : 5;
    mark = host::Mark();
    page->SetVolumeData(volume);
    EXPECT_EQ(1, CountSeen("post *->vaServer 0x70014 VPM_MSG_VOLUME * l=" + std::to_string(volume.m_nVolume) + " *", mark))
        << Transcript(mark);
    VolumeData back;
    ASSERT_TRUE(page->GetVolumeData(&back));
    // The page still reads the saved volume, since the new one only went out as a message.
    EXPECT_EQ(saved, back.m_nVolume);
}

TEST_F(SmallPagesTest, StartReplacesAnUninstalledLanguage) {
    struct Row {
        std::vector<std::string> installed;
        const char* stored;
        bool listFails;
        const char* after;  // null: unchanged, nothing sent
    };
    // English is preferred when installed, otherwise the first entry is taken, here Deutsch. An
    // empty stored name counts as not installed. With an empty list or a failing one there is
    // nothing to choose from, so "Klingon" stays. The literal with the cedilla is split because
    // the "a" after \xA7 would be read as part of the hex escape.
    const Row rows[] = {
        {{"Deutsch", "English"}, "Klingon", false, "English"},
        {{"Deutsch", "English"}, "", false, "English"},
        {{"Deutsch", "Fran\xC3\xA7" "ais"}, "Klingon", false, "Deutsch"},
        {{}, "Klingon", false, nullptr},
        {{"Deutsch", "English"}, "Klingon", true, nullptr},
        {{"Deutsch", "English"}, "Deutsch", false, nullptr},
    };
    for (const Row& r : rows) {
        // The check runs when the controller is created, so the old instance must go before the
        // row's state is set.
        CLanguageController::ReleaseInstance();
        host::gui::state().languages = r.installed;
        host::gui::state().languageListFails = r.listFails;
        configParser_SetConfigString("LanguageGuiLang", r.stored);
        uint64_t mark = host::Mark();
        CLanguageController* page = CLanguageController::GetInstance();
        if (r.after == nullptr) {
            EXPECT_EQ(r.stored, page->GetCurrentLanguage());
            EXPECT_EQ(0, CountSeen("notify *", mark) + CountSeen("gui *", mark)) << r.stored << Transcript(mark);
            continue;
        }
        EXPECT_EQ(r.after, page->GetCurrentLanguage());
        EXPECT_EQ(1, CountSeen("notify *", mark)) << r.stored << Transcript(mark);
        // The new name is stored and told before the helper is torn down and started again with
        // it.
        EXPECT_TRUE(SeenInOrder({"config LanguageGuiLang=* changed=1", Changed(r.after), kUninit, Init(r.after)}, mark))
            << r.stored << Transcript(mark);
    }
}

TEST_F(SmallPagesTest, SettingALanguageWritesTellsAndReloadsOnChangeOnly) {
    host::gui::state().languages = {"Deutsch", "English"};
    configParser_SetConfigString("LanguageGuiLang", "English");
    CLanguageController* page = CLanguageController::GetInstance();
    uint64_t mark = host::Mark();
    // Choosing the current language again must cost nothing: no write, no message and no reload.
    page->SetCurrentLanguage("English");
    EXPECT_EQ(0, CountSeen("config *", mark) + CountSeen("notify *", mark) + CountSeen("gui *", mark));
    page->SetCurrentLanguage("Deutsch");
    EXPECT_TRUE(SeenInOrder({Changed("Deutsch"), kUninit, Init("Deutsch")}, mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("notify *", mark));

    LanguageItemListData list;
    ASSERT_TRUE(page->GetLanguageList(&list));
    ASSERT_EQ(2u, list.m_listLanguage.size());
    EXPECT_EQ("Deutsch", list.m_listLanguage.front().m_strName);
    EXPECT_FALSE(page->GetLanguageList(nullptr));
    host::gui::state().languageListFails = true;
    EXPECT_FALSE(page->GetLanguageList(&list));

    // Without a helper the page still stores and tells.
    host::gui::state().languageHelper = false;
    mark = host::Mark();
    // The language list is still set to fail here, so storing the name cannot depend on it either.
    page->SetCurrentLanguage("English");
    EXPECT_EQ("English", page->GetCurrentLanguage());
    EXPECT_EQ(1, CountSeen(Changed("English"), mark));
    EXPECT_EQ(0, CountSeen("gui *", mark));
}

TEST_F(SmallPagesTest, LanguageChangedOutsideTellsTwiceAroundTheReload) {
    host::gui::state().languages = {"Deutsch", "English"};
    configParser_SetConfigString("LanguageGuiLang", "Deutsch");
    // Fetching the controller is what makes it listen. Deutsch is installed, so creation leaves
    // the setting as it is.
    CLanguageController::GetInstance();
    uint64_t mark = host::Mark();
    ConfigChange(ST_LANGUAGE);
    // The first message comes before the reload with the name, the second after it with flag 1.
    EXPECT_TRUE(SeenInOrder({Changed("Deutsch"), kUninit, Init("Deutsch"), kReloaded}, mark)) << Transcript(mark);
    EXPECT_EQ(2, CountSeen("notify *", mark));

    mark = host::Mark();
    ConfigChange(15);
    EXPECT_EQ(0, CountSeen("notify *", mark) + CountSeen("gui *", mark));

    // Once released, the page must no longer be called for a change; a handler left behind would
    // reach a destroyed object.
    CLanguageController::ReleaseInstance();
    mark = host::Mark();
    ConfigChange(ST_LANGUAGE);
    EXPECT_EQ(0, CountSeen("notify *", mark) + CountSeen("gui *", mark)) << Transcript(mark);

    CLanguageController::GetInstance();
    mark = host::Mark();
    ConfigChange(ST_LANGUAGE);
    // One message and not two shows that releasing and creating the page again does not pile up
    // handlers.
    EXPECT_EQ(1, CountSeen(kReloaded, mark)) << Transcript(mark);
}

TEST_F(SmallPagesTest, ContrastWrittenAlwaysResourcePagesLeaveTheirRecords) {
    // The second pass writes the same level, so it is recorded with changed=0 instead of being
    // skipped.
    for (const char* changed : {"1", "0"}) {
        uint64_t mark = host::Mark();
        CContrastController::GetInstance()->SetCurrentContrastLevel(3);
        EXPECT_EQ(1, CountSeen(std::string("config ContrastLevel=\"3\" changed=") + changed, mark));
        EXPECT_EQ(0, CountSeen("notify *", mark));
    }
    EXPECT_EQ(3, Setting_GetCurrentContrastLevel());

    UsbFileListData usb;
    // The entry put in beforehand shows that the getter reports success without clearing or
    // filling the list.
    usb.m_listFile = {"keep"};
    SdFileListData sd;
    EXPECT_TRUE(CResourceController::GetInstance()->GetUsbFileListData(&usb));
    EXPECT_TRUE(CResourceController::GetInstance()->GetSdFileListData(&sd));
    EXPECT_EQ(std::list<std::string>{"keep"}, usb.m_listFile);
    EXPECT_TRUE(sd.m_listFile.empty());
}

}  // namespace
