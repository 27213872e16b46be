// The settings library's entry points and its shared message handler.
#include <cstdio>
#include <ctime>
#include <map>

#include "AnonymousCallController.h"
#include "CallFeatureControllers.h"
#include "DateAndTimeController.h"
#include "DisplayController.h"
#include "NetworkController.h"
#include "ProvisionControllers.h"
#include "SoundLanguageControllers.h"
#include "TextMessageController.h"
#include "UserModeController.h"
#include "VoiceMailController.h"
#include "config/config_parser.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_time.h"
#include "setting_api.h"
#include "setting_common.h"
#include "setting_log.h"

using namespace NS_SETTING;

namespace {

// A static inside the function is built on first use, so an icon can be set during start-up
// without depending on the initialisation order of other files.
std::map<int, std::string>& DefaultIcons() {
    static std::map<int, std::string> icons;
    return icons;
}

// Answers 1 when a message was acted on and 0 otherwise. A network change with a call in progress
// also counts as acted on, since its reboot is then scheduled.
int OnSettingMessage(msgObject& msg) {
    switch (msg.message) {
        case BROAD_MSG_CONFIG_CHANGE:
            return CNetworkController::OnConfigureMessage(msg);
        case BROAD_MSG_TIMEZONE_UPDATE:
            return CDateAndTimeController::GetInstance()->ReloadTimeZoneList() ? 1 : 0;
        case BROAD_MSG_REBOOT:
            // A wParam of 0 becomes mode 1, while another value such as 2 is passed on as the
            // mode. A reboot refused because of talk gives 0.
            return CResetAndRebootController::GetInstance()->RebootNow(msg.wParam == 0 ? 1 : (int)msg.wParam) ? 1
                                                                                                                : 0;
        default:
            return 0;
    }
}

// Registering and unregistering both walk this list, which keeps them in step. A new case in
// OnSettingMessage needs its id here too, or this registration will not deliver it.
const UINT kHandledIds[] = {BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_TIMEZONE_UPDATE, BROAD_MSG_REBOOT};

}  // namespace

// GetInstance is called for its side effect: it creates the page and runs its MyInit. Other pages
// come into being when first asked for.
void Setting_Init() {
    // Pages whose handlers must run from the start.
    CVoiceMailController::GetInstance();
    CTextMessageController::GetInstance();
    CAutoAnswerController::GetInstance();
    CAnonymousCallController::GetInstance();
    CNetworkController::GetInstance();
}

// Releases the five pages made by Setting_Init. Handlers should be unregistered before this,
// because a message arriving later would go through GetInstance and create a page again. Releasing
// the network page also cancels a reboot waiting for a call to end.
void Setting_Final() {
    CTextMessageController::ReleaseInstance();
    CVoiceMailController::ReleaseInstance();
    CAutoAnswerController::ReleaseInstance();
    CAnonymousCallController::ReleaseInstance();
    CNetworkController::ReleaseInstance();
}

extern "C" void Setting_RegisterMessage() {
    for (UINT id : kHandledIds) RirMsgHandler_RegisterMsgHandle(id, id, OnSettingMessage);
}

// Has to pass the same function as the registration, so that the entry can be matched.
extern "C" void Setting_UnRegisterMessage() {
    for (UINT id : kHandledIds) RirMsgHandler_UnregisterMsgHandle(id, id, OnSettingMessage);
}

void Setting_SetUserMode(UserMode mode) { CUserModeController::GetInstance()->SetUserMode(mode); }
UserMode Setting_GetUserMode() { return CUserModeController::GetInstance()->GetUserMode(); }
bool Setting_ShouldMenuShow(std::string menu) { return CUserModeController::GetInstance()->ShouldMenuShow(menu); }
bool Setting_ShouldConfigItemShow(std::string key) {
    return CUserModeController::GetInstance()->ShouldConfigItemShow(key);
}
bool Setting_ISConfigReadOnly(std::string key) { return CUserModeController::GetInstance()->ISConfigReadOnly(key); }

// The cast lets a value outside the known modes reach the default, which gives an empty name. The
// three names are the ones Setting_GetUserDisplayName recognises.
std::string Setting_GetUserNameByUserMode(UserMode mode) {
    switch ((int)mode) {
        case 0:
            return "user";
        case 1:
            return "var";
        case 2:
            return "admin";
        default:
            return std::string();
    }
}

// The configured name wins when it is not empty: "admin" with nothing under UserNameAdmin stays
// "admin". A name other than the three known ones comes back unchanged.
std::string Setting_GetUserDisplayName(std::string name) {
    const char* key = name == "admin" ? "UserNameAdmin" : name == "var" ? "UserNameVar" : name == "user" ? "UserNameUser" : nullptr;
    if (key == nullptr) return name;
    std::string shown = configParser_GetConfigString(key);
    return shown.empty() ? name : shown;
}

// Setting the same type again replaces the earlier path.
void Setting_SetDefaultIcon(ESettingDefaultIconType type, const std::string& path) { DefaultIcons()[type] = path; }

std::string Setting_GetDefaultIcon(ESettingDefaultIconType type) {
    // Uses find because the map's [] would insert an empty entry for a type that was merely asked
    // about.
    auto it = DefaultIcons().find(type);
    return it == DefaultIcons().end() ? std::string() : it->second;
}

int Setting_GetAccountUnRead(int accountId) { return CTextMessageController::GetInstance()->GetAccountUnRead(accountId); }
int Setting_GetTotalUnReadMessage() { return CTextMessageController::GetInstance()->GetTotalUnRead(); }
bool Setting_OnMsgKeyPress() { return CVoiceMailController::GetInstance()->OnMsgKeyPress(); }

extern "C" bool Setting_GetVoiceMailList(VoiceMailInfoListData* list) {
    // The null test comes first, so a missing list does not create the voice mail page.
    return list != nullptr && CVoiceMailController::GetInstance()->GetInfoList(list);
}

// Gives -1 when the format cannot be read, which stays apart from the valid type 0.
extern "C" int Setting_GetCurDateFormatType() {
    DateAndTimeFormatData d;
    return CDateAndTimeController::GetInstance()->GetDateAndTimeFormat(&d) ? d.m_nDateFormatType : -1;
}

extern "C" int Setting_GetCurTimeFormatType() {
    DateAndTimeFormatData d;
    return CDateAndTimeController::GetInstance()->GetDateAndTimeFormat(&d) ? d.m_nTimeFormatType : -1;
}

// A failed read gives 0, so the caller cannot tell it from a stored level of 0.
int Setting_GetCurrentBacklightLevel() {
    DisplayGeneralData d;
    return CDisplayController::GetInstance()->GetGeneralData(&d) ? d.m_nActiveLevel : 0;
}

int Setting_GetCurrentContrastLevel() { return CContrastController::GetInstance()->GetCurrentContrastLevel(); }
std::string Setting_GetCurrentRing() { return CSoundController::GetInstance()->GetCurrentRingPath(); }
std::string Setting_GetCurrentTheme() { return CDisplayController::GetInstance()->GetCurrentTheme(); }
std::string Setting_GetCurrentWallpaper() { return CDisplayController::GetInstance()->GetCurrentWallpaper(); }

// Turns a call's time into text relative to today: a day word or weekday with hour and minute for
// recent calls, the date alone for the rest. The second argument is not used.
std::string Setting_CallLogTime2String(long time, const std::string&) {
    time_t when = (time_t)time;
    struct tm local;
    if (plat_time::LocalTime(&when, &local) == nullptr) {
        SETTING_WARN("Setting_CallLogTime2String tmLocal == NULL\n");
        return "XXXX-XX-XX XX:XX:XX";
    }
    // Days are counted from local midnight of today, so an early call in a
    // zone east of UTC is still "Today".
    time_t now = plat_time::Time(nullptr);
    struct tm today;
    if (plat_time::LocalTime(&now, &today) == nullptr) return "XXXX-XX-XX XX:XX:XX";
    // Subtracts the local time of day from now. With now at 1000000 and a local time of 10:30:00,
    // 37800 seconds come off and today starts at 962200.
    long long day = (long long)now - (today.tm_hour * 3600LL + today.tm_min * 60LL + today.tm_sec);
    long long t = time;
    // The lower bound is included and the upper one is not, so midnight belongs to the day it
    // begins. In the example today runs from 962200 to 1048599; a later time falls through to the
    // date formats.
    if (t >= day && t < day + 86400) return "Today " + GetHourMinute(local.tm_hour, local.tm_min);
    if (t >= day - 86400 && t < day) return "Yesterday " + GetHourMinute(local.tm_hour, local.tm_min);
    // Covers the six days before yesterday, 357400 to 875799 in the example. The earliest of them
    // has the same weekday as today, so its name then means a week ago.
    if (t >= day - 604800 && t < day - 86400) {
        return std::string(GetWeedayFull(local.tm_wday)) + " " + GetHourMinute(local.tm_hour, local.tm_min);
    }
    // Zeroed so that the default case, which writes nothing, returns an empty text; a date type of
    // -1 ends there.
    char buf[261] = {0};
    // struct tm counts months from 0 and years from 1900: March 2024 arrives as 2 and 124 and
    // becomes 3 and 2024. GetMonth is given the month counted from 1.
    int month = local.tm_mon + 1;
    int year = local.tm_year + 1900;
    // For 5 March 2024, type 2 gives 2024-03-05, type 3 gives 05/03/2024 and type 4 gives
    // 03/05/24. Types 0 and 6 leave the year out.
    switch (Setting_GetCurDateFormatType()) {
        case 0:
            snprintf(buf, sizeof buf, "%s %s %02d", GetWeeday(local.tm_wday), GetMonth(month), local.tm_mday);
            break;
        case 1:
            snprintf(buf, sizeof buf, "%02d-%s-%d", local.tm_mday, GetMonth(month), year);
            break;
        case 2:
            snprintf(buf, sizeof buf, "%d-%02d-%02d", year, month, local.tm_mday);
            break;
        case 3:
            snprintf(buf, sizeof buf, "%02d/%02d/%d", local.tm_mday, month, year);
            break;
        case 4:
            // Two digits: 2009 reads 09, not 9.
            snprintf(buf, sizeof buf, "%02d/%02d/%02d", month, local.tm_mday, year % 100);
            break;
        case 5:
            snprintf(buf, sizeof buf, "%02d %s %d", local.tm_mday, GetMonth(month), year);
            break;
        case 6:
            snprintf(buf, sizeof buf, "%s %02d %s", GetWeeday(local.tm_wday), local.tm_mday, GetMonth(month));
            break;
        default:
            break;
    }
    buf[sizeof buf - 1] = 0;
    return buf;
}
