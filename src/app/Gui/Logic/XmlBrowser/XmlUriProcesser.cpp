// The commands XML objects carry, and the adapters they reach the phone by.
#include <cstdio>
#include <cstring>
#include <string>

#include "ContactGeneralModel.h"
#include "ProvisionControllers.h"
#include "XbUriGrammar.h"
#include "XmlBrowserManager.h"
#include "XmlObjectParse.h"
#include "device/device.h"
#include "dsskey_api.h"
#include "gui/app_hooks.h"
#include "gui/calllog.h"
#include "gui/directory_ui.h"
#include "gui/keyguard.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_misc.h"
#include "rir/rir_msg.h"
#include "talklogic_api.h"
#include "voice_api.h"

namespace {
// Carries out the URIs that XML objects hold: opening a page, dialling, setting lamps, pressing
// keys and running phone commands. ProcessURI has the grammar split the text, then passes the
// pieces to one handler per kind. The handlers check names and numbers against the tables here,
// turn counts from 1 into indexes from 0, and call the device, voice or browser functions. Input
// they do not recognise is dropped, at most with a log line, and no result reaches the caller. The
// adapters at the end wrap phone models and controllers in plain functions, some of which the
// command handler uses.
struct KeyRow {
    const char* name;
    int code;
};
const KeyRow kKeys[] = {
    {"OFF_HOOK", 0x2000081},  {"ON_HOOK", 0x2000080},    {"OK", 0x1000004},       {"CANCEL", 0x100003C},
    {"UP", 0x1000013},        {"DOWN", 0x1000015},       {"LEFT", 0x1000012},     {"RIGHT", 0x1000014},
    {"INCREASE", 0x100003E},  {"DECREASE", 0x100003D},   {"REDIAL", 0x1000038},   {"HOLD", 0x1000043},
    {"CAMERA", 0x1000034},    {"MUTE", 0x1000036},       {"CONFERENCE", 0x1000044}, {"TRANSFER", 0x1000037},
    {"SMS", 0x100003F},       {"HEADSET", 0x1000040},    {"PHONEBOOK", 0x1000035}, {"HANDFREE", 0x1000039},
    {"HOTKEY1", 0x1000030},   {"HOTKEY2", 0x1000031},    {"HOTKEY3", 0x1000032},  {"HOTKEY4", 0x1000033},
    {"KEY_0", 0x30},          {"KEY_1", 0x31},           {"KEY_2", 0x32},         {"KEY_3", 0x33},
    {"KEY_4", 0x34},          {"KEY_5", 0x35},           {"KEY_6", 0x36},         {"KEY_7", 0x37},
    {"KEY_8", 0x38},          {"KEY_9", 0x39},           {"STAR", 0x2A},          {"POUND", 0x23},
};
// Must equal the code of the PHONEBOOK row, because SendKey recognises that key by its code.
const int kPhonebook = 0x1000035;

struct LampRow {
    const char* name;
    ledlamp::LAMP_EVENTTYPE lamp;
};
const LampRow kLamps[] = {{"HEADSET", ledlamp::LAMP_EVENTTYPE_HEADSET},
                          {"HANDFREE", ledlamp::LAMP_EVENTTYPE_HANDFREE},
                          {"POWER", ledlamp::LAMP_EVENTTYPE_POWER}};

// The result is the column in GetLightType's table; -1 marks an unknown word. Only upper case
// matches.
int GetLightColor(const std::string& w) {
    if (w == "RED") return 0;
    if (w == "GREEN") return 1;
    if (w == "ORANGE") return 2;
    return -1;
}

// Numbers from 1 to 4 select a row in GetLightType, and 0 marks an unknown word. Only lower case
// matches.
int GetLightStatus(const std::string& w) {
    if (w == "off") return 1;
    if (w == "on") return 2;
    if (w == "slowflash") return 3;
    if (w == "fastflash") return 4;
    return 0;
}

// Joins colour and state into one light number, with rows by status and columns by colour. RED
// with "fastflash" is colour 0 and status 4, so table[3][0] gives 5. An unknown colour or status
// gives 255.
int GetLightType(int color, int status) {
    static const int table[4][3] = {{0, 0, 0}, {2, 1, 3}, {7, 11, 15}, {5, 9, 13}};
    // Tested before the range check, so switching off works even when the colour is unknown (-1).
    if (status == 1) return 0;
    if (status < 1 || status > 4 || color < 0 || color > 2) return 255;
    return table[status - 1][color];
}

// A whole-text number of at most 9 digits; -1 otherwise.
int Number(const std::string& s) {
    // Nine digits stay within a 32-bit int, so atoi cannot overflow. A sign or a space is refused
    // as well.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return atoi(s.c_str());
}

// "LINE<n>" or "MEMO<n>_<colour>" with n >= 1.
bool GetDsskeyLightInfo(const std::string& name, int& index, int& color) {
    if (name.compare(0, 4, "LINE") == 0) {
        int n = Number(name.substr(4));
        if (n < 1) return false;
        index = n - 1;
        // The LINE form names no colour, so green, column 1, is used.
        color = 1;
        return true;
    }
    if (name.compare(0, 4, "MEMO") == 0) {
        size_t us = name.find('_', 4);
        if (us == std::string::npos) return false;
        int n = Number(name.substr(4, us - 4));
        if (n < 1) return false;
        index = n - 1;
        // An unknown colour does not fail here: color becomes -1 and GetLightType decides.
        // "MEMO3_RED" gives index 2 and colour 0.
        color = GetLightColor(name.substr(us + 1));
        return true;
    }
    return false;
}

void ProcessExpLed(const std::string& name, const std::string& state) {
    // "Ravo-<m>-<k>-<colour>"
    int m = -1, k = -1;
    std::string colour;
    // Each search runs only if the one before found a dash. Adding 1 to npos would wrap to 0 and
    // start again at the front. In "Ravo-2-15-GREEN" the dashes are at 4, 6 and 9, giving module
    // 2, key 15 and "GREEN".
    size_t a = name.find('-'), b = a == std::string::npos ? a : name.find('-', a + 1),
           c = b == std::string::npos ? b : name.find('-', b + 1);
    if (c != std::string::npos && name.compare(0, a, "Ravo") == 0) {
        m = Number(name.substr(a + 1, b - a - 1));
        k = Number(name.substr(b + 1, c - b - 1));
        colour = name.substr(c + 1);
    }
    int col = colour.size() <= XB_COLOR_MAX ? GetLightColor(colour) : -1;
    // A name of the wrong shape is caught here as well, since m and k then still hold -1.
    if (m < 1 || m > 6 || k < 1 || k > 40 || col < 0) {
        app_log(XB_LOG_MODULE, 4, "error! invalid ravo led index.\n");
        return;
    }
    int light = GetLightType(col, GetLightStatus(state));
    app_log(XB_LOG_MODULE, 6, "ravo light ctrl [%d][%d][%d]\n", m - 1, k - 1, light);
    dsskey_RavoLightCtrl(m - 1, k - 1, light);
}

// Tries the name as an expansion key, then as a line or memory key, then as a fixed lamp. A name
// starting with "Ravo" never reaches the later steps, even when it is malformed.
void ProcessLed(const std::string& name, const std::string& state) {
    if (name.compare(0, 4, "Ravo") == 0) {
        ProcessExpLed(name, state);
        return;
    }
    int status = GetLightStatus(state);
    int index = -1, color = -1;
    if (GetDsskeyLightInfo(name, index, color)) {
        dsskey_LightCtrl(index, GetLightType(color, status));
        return;
    }
    for (const LampRow& row : kLamps) {
        if (name != row.name) continue;
        app_log(XB_LOG_MODULE, 6, "ledlampPostEvent: lightIndex[%d] status[%d]\n", (int)row.lamp, status);
        // These lamps are only switched on or off. The two flashing states are recognised but send
        // no event, and only an unknown state is logged.
        if (status == 1)
            ledlamp::ledlamp_PostEvent(row.lamp, false);
        else if (status == 2)
            ledlamp::ledlamp_PostEvent(row.lamp, true);
        else if (status != 3 && status != 4)
            app_log(XB_LOG_MODULE, 4, "can't parse light status\n");
        return;
    }
    app_log(XB_LOG_MODULE, 4, "Unknown light index.\n");
}

// Table names are compared whole and come first; only then are the numbered LINE and Ravo forms
// tried. A name that fits none of them does nothing.
void SendKey(const std::string& name) {
    for (const KeyRow& row : kKeys) {
        if (name != row.name) continue;
        app_log(XB_LOG_MODULE, 6, "xmlbrowser Send key (%d)\n", row.code);
        // The phonebook key opens the remote directory directly instead of being sent as a key.
        if (row.code == kPhonebook) {
            app_log(XB_LOG_MODULE, 7, "Enter Remote Directory!\n");
            DM_EnterRemoteDir(0, 0, true);
        } else {
            // A press must be followed by its release, so both are sent for one key name.
            inputHook_SendKey(row.code, true);
            inputHook_SendKey(row.code, false);
        }
        return;
    }
    if (name.compare(0, 4, "LINE") == 0) {
        int n = Number(name.substr(4));
        // Number gives -1 for bad text, so that and "LINE0" are both refused here; "LINE1" clicks
        // index 0.
        if (n > 0) dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, n - 1, -1));
        return;
    }
    if (name.compare(0, 5, "Ravo-") == 0) {
        // The search starts behind the first dash, at 4. "Ravo-2-7" finds the second at 6 and
        // clicks key index 6 on module index 1.
        size_t dash = name.find('-', 5);
        if (dash == std::string::npos) return;
        int m = Number(name.substr(5, dash - 5)), k = Number(name.substr(dash + 1));
        if (m >= 1 && m <= 6 && k >= 1) dsskey_OnDssKeyClick(DSSKEYINFO(DMT_RAVO40_MODULE, k - 1, m - 1));
    }
}

// Command names are case-sensitive, and an unknown one is only logged. Reset and Reboot are
// refused while a call session exists; the other commands run at any time.
void ProcessCommand(const std::string& command) {
    app_log(XB_LOG_MODULE, 6, "[XB_Logic] CURIProcesser::ProcessCommand = %s\n", command.c_str());
    auto* mng = CXMLBrowserManager::GetInstance();
    if (command == "Reset") {
        if (talklogic_SessionExist()) {
            app_log(XB_LOG_MODULE, 4, "Ignore reset request on talking !\n");
            return;
        }
        // The notice is requested before the reset starts, as it would be of no use afterwards.
        mng->ShowMessageBox(XB_TIP_RESETTING, 0);
        commonAPI_ResetFactory();
    } else if (command == "Reboot") {
        if (talklogic_SessionExist()) {
            app_log(XB_LOG_MODULE, 4, "Ignore reboot request on talking !\n");
            return;
        }
        mng->ShowMessageBox(XB_TIP_REBOOTING, 0);
        xmlBrowser_Reboot();
    } else if (command == "Lock") {
        keyPadLock_LockAndNotify();
    } else if (command == "Unlock") {
        keyPadLock_UnLock();
    } else if (command == "ClearCallersList") {
        xmlBrowser_RemoveAllHistory();
    } else if (command == "ClearRedialList") {
        xmlBrowser_RemoveDailHistory();
    } else if (command == "ClearDirectory") {
        xmlBrowser_ClearDirectory();
    }
}
}  // namespace

// The one shared object is built on first use and lives until the program ends; callers must not
// delete it.
CURIProcesser* GetURIProcesserInstance() {
    static CURIProcesser processer;
    return &processer;
}

void CURIProcesser::ProcessURI(const std::string& uri) {
    XbUri u = XbParseUri(uri.data(), uri.size());
    if (u.kind == XB_URI_NONE) return;
    // The grammar returns positions within uri, not copies, so the pieces are cut from the same
    // string. substr throws if a position lies past its end.
    const std::string arg = uri.substr(u.arg.pos, u.arg.len);
    switch (u.kind) {
        case XB_URI_HTTP:
            ProcessHttp(uri);
            break;
        case XB_URI_DIAL:
            if (!arg.empty()) ProcessDial(arg.c_str());
            break;
        case XB_URI_LED:
            // The beep stops for every LED URI, even when its name or state turns out invalid. The
            // KEY case does the same with an empty argument.
            CXMLBrowserManager::GetInstance()->StopBeep();
            if (u.ledValid)
                ProcessLed(uri.substr(u.ledName.pos, u.ledName.len), uri.substr(u.ledState.pos, u.ledState.len));
            break;
        case XB_URI_KEY:
            CXMLBrowserManager::GetInstance()->StopBeep();
            if (!arg.empty()) SendKey(arg);
            break;
        case XB_URI_COMMAND:
            if (!arg.empty()) ProcessCommand(arg);
            break;
        default:
            break;
    }
}

// Ringing is stopped before the call goes out. The second check also covers direct callers, as
// ProcessURI already filters empty numbers.
void CURIProcesser::ProcessDial(const char* number) {
    if (!number || !*number) return;
    voice_StopRingInMenu();
    talkLogic_CallOut(std::string(number), std::string(), -1, nullptr);
}

void CURIProcesser::ProcessHttp(const std::string& uri) { CXMLBrowserManager::GetInstance()->Enter(uri.c_str(), false); }

// ---- adapters ----

int dsskey_GetDsskeyType(int key, int) {
    CDssKey* dss = dsskey_GetDsskeyAction(key);
    // A key without an action reports 0, the same number TransformDsskeyType has for "N/A".
    return dss ? (int)dss->GetDsskeyType() : 0;
}

int dsskey_GetDsskeyLine(int key, int) {
    CDssKey* dss = dsskey_GetDsskeyAction(key);
    // dynamic_cast of a null pointer gives null, so a missing key needs no test of its own, and
    // dss is valid whenever bound is. The 15 is the number TransformDsskeyType has for "Line";
    // other key types report -1.
    auto* bound = dynamic_cast<CDssKeyBindSession*>(dss);
    return bound && (int)dss->GetDsskeyType() == 15 ? bound->GetRealAccount() : -1;
}

void xmlBrowser_ClearDirectory() {
    // Group 0 is every local contact; group 1 would be the blacklist alone.
    NS_DIRECTORY::CContactGeneralModel::GetInstance()->RemoveAllContactsByClickAction("OpenSubPage(local_contact_0)");
    // Posted after the removal call has returned, to announce the change to the thread of that
    // name.
    msgSendMsgToThread(msgGetThreadByName("app_Dalmor"), DIRECTORY_LOCAL_CHANGED, 0, 0);
}

// This and the next function differ only in the action string, which is what selects the list to
// clear; swapping the two would clear the wrong one.
void xmlBrowser_RemoveAllHistory() {
    NS_CALLLOG::CCallLogModel::GetInstance()->RemoveAllLogsByClickAction("OpenSubPage(call_log_1)");
}

void xmlBrowser_RemoveDailHistory() {
    NS_CALLLOG::CCallLogModel::GetInstance()->RemoveAllLogsByClickAction("OpenSubPage(call_log_2)");
}

void keyPadLock_LockAndNotify() { keyGuard_Lock(true); }

void keyPadLock_UnLock() { keyGuard_Lock(false); }

// Reboots without looking for a running call. That check is made in ProcessCommand, so a new
// caller has to make its own; the same holds for commonAPI_ResetFactory.
void xmlBrowser_Reboot() { NS_SETTING::CResetAndRebootController::GetInstance()->RebootNow(1); }

void commonAPI_ResetFactory() { NS_SETTING::CResetAndRebootController::GetInstance()->ResetNow(3); }
