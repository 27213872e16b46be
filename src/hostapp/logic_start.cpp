#include "logic_start.h"

#include "call_table.h"
#include "gui/app_hooks.h"
#include "host/clock.h"
#include "host/host.h"

#ifdef HAVE_ACCOUNT
#include "AccountManager.h"
#endif
#ifdef HAVE_TASK_ACTION
#include "taskaction_commands.h"
#endif
#ifdef HAVE_VOICE_CHANNEL
#include "voice_api.h"
#endif
#ifdef HAVE_TALK_LOGIC
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "talk_snapshot.h"
#endif
#ifdef HAVE_DSSKEY_LOGIC
#include "DssKey/dsskey_api.h"
#include "dsskey_snapshot.h"
#endif
#ifdef HAVE_SCA_LOGIC
#include "BroadSoftSCA/sca_api.h"
#include "sca_snapshot.h"
#endif
#ifdef HAVE_COMMON_UNITS
#include "CommonUnits/common_units_api.h"
#endif
#ifdef HAVE_DIRECTORY_LOGIC
#include "Directory/directory_api.h"
#endif
#ifdef HAVE_SETTING_LOGIC
#include "Setting/setting_api.h"
#endif
#ifdef HAVE_CALL_PARK
#include "CallPark/callpark_api.h"
#endif
#ifdef HAVE_XML_BROWSER
#include "XmlBrowser/xmlbrowser_api.h"
#endif

#ifdef HAVE_ACTION_URL
#include "ActionUR/action_url_api.h"
#endif

namespace hostapp {

namespace {
bool g_started = false;
}

void DefineLogicCommands(Script& s) {
    DefinePlatformModuleCommands(s);
#ifdef HAVE_TASK_ACTION
    DefineTaskActionCommands(s);
    DefineHttpCommands(s);
#endif
    DefineVoiceCommands(s);
#ifdef HAVE_TALK_LOGIC
    DefineTalkCommands(s);
#endif
#ifdef HAVE_DSSKEY_LOGIC
    DefineDsskeyCommands(s);
#endif
#ifdef HAVE_SCA_LOGIC
    DefineScaCommands(s);
#endif
#ifdef HAVE_COMMON_UNITS
    DefineCommonUnitsCommands(s);
    DefineBluetoothCommands(s);
#endif
#ifdef HAVE_FORWARD_DND
    DefineForwardDndCommands(s);
#endif
#ifdef HAVE_DIRECTORY_LOGIC
    DefineDirectoryCommands(s);
    DefineRemotePhonebookCommands(s);
#endif
#ifdef HAVE_SETTING_LOGIC
    DefineSettingCommands(s);
#endif
#ifdef HAVE_CALL_PARK
    DefineCallParkCommands(s);
#endif
#if defined(HAVE_BW_CALL_CONTROL) && defined(HAVE_ANYWHERE)
    DefineBWCallControlCommands(s);
#endif
#ifdef HAVE_XML_BROWSER
    DefineXmlBrowserCommands(s);
#endif
#ifdef HAVE_ZERO_TOUCH
    DefineZeroCommands(s);
#endif
#ifdef HAVE_ACTION_URL
    DefineActionUrlCommands(s);
#endif
#ifdef HAVE_CONFIG_TRANSLATE
    DefineToolCommands(s);
#endif
    if (!CallTable().empty()) DefineCallCommand(s);
    s.Define("start", 1, {}, [](Args& a, std::string& error) {
        if (!a.words.empty() && a.words[0] != "not-ready") {
            error = "start [not-ready]";
            return false;
        }
        if (g_started) {
            error = "already started";
            return false;
        }
        bool ready = a.words.empty();
        // The GUI is not ready while it starts the libraries.
        g_bAfterInit = 0;
#ifdef HAVE_ACCOUNT
        CAccountManager::GetInstance()->InitializeObject();
#endif
#ifdef HAVE_VOICE_CHANNEL
        voice_Init();
#endif
#ifdef HAVE_TALK_LOGIC
        talktest::InstallTalkSnapshots();
        CTalklogicManager::GetInstance()->Init();
#endif
#ifdef HAVE_DSSKEY_LOGIC
        dsskeytest::InstallDsskeySnapshot();
        dsskey_Init();
#endif
        // The DSS keys and shared call appearance start before the common
        // units, the Bluetooth headset after them.
#ifdef HAVE_SCA_LOGIC
        scatest::InstallScaSnapshot();
        bsSCA_Init();
#endif
#ifdef HAVE_COMMON_UNITS
        CommonUnits_Init();
        Bluetooth_Init();
#endif
#ifdef HAVE_DIRECTORY_LOGIC
        Directory_RegisterMessage();
        Directory_PreLoadConfigureFile();
#endif
        // The settings start after the directory, before the XML browser.
#ifdef HAVE_SETTING_LOGIC
        Setting_Init();
        Setting_RegisterMessage();
#endif
#ifdef HAVE_ACTION_URL
        ActionUr_Init();
#endif
#ifdef HAVE_CALL_PARK
        callPark_Init();
#endif
#ifdef HAVE_XML_BROWSER
        xmlbrowser_Init();
#endif
        g_started = true;
        host::RunUntilIdle();
        g_bAfterInit = ready ? 1 : 0;
        return true;
    });
    s.Define("ready", 0, {}, [](Args&, std::string&) {
        g_bAfterInit = 1;
        return true;
    });
}

void StopLogic() {
#ifdef HAVE_CALL_PARK
    StopCallPark();
#endif
#ifdef HAVE_ZERO_TOUCH
    // Called by the GUI's entry points, started or not.
    StopZero();
#endif
#ifdef HAVE_TALK_LOGIC
    // Call control's final function deletes no call session: the calls a
    // script left alive end here, and their routines go on the next tick.
    if (g_started) {
        CSessionManager::GetInstance()->ExitAllSession(nullptr);
        host::Advance(2);
    }
#endif
#ifdef HAVE_TASK_ACTION
    // The pool runs whenever a script used it, started or not.
    StopTaskAction();
    StopHttp();
#endif
    if (!g_started) return;
        // The final functions of the libraries go here, in reverse order of the start-up.
#ifdef HAVE_ACTION_URL
    ActionUr_Final();
#endif
#ifdef HAVE_SETTING_LOGIC
    Setting_UnRegisterMessage();
    Setting_Final();
#endif
#ifdef HAVE_DIRECTORY_LOGIC
    Directory_UnInit();
#endif
#ifdef HAVE_COMMON_UNITS
    CommonUnits_Final();
#endif
#ifdef HAVE_TALK_LOGIC
    CTalklogicManager::GetInstance()->Uninit();
#endif
    g_started = false;
}

}  // namespace hostapp
