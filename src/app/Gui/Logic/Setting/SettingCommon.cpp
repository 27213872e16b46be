/*
 * Free helpers that the settings code shares: menu lookups by click action, a value normaliser, an
 * XML sibling walk, and day, month and time texts. They keep no state of their own; the menu
 * lookups ask the menu controller and the time text asks for the current time format. Unusable
 * input gives an empty text, null or false.
 */
#include <cstdio>

#include "gui/common_api.h"
#include "rir/rir_xml.h"
#include "setting_api.h"
#include "setting_common.h"
#include "setting_log.h"

namespace NS_SETTING {

std::string GetTitleByClickAction(const std::string& action) {
    if (action.empty()) return std::string();
    NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
    return menu == nullptr ? std::string() : menu->GetTitleByClickAction(action);
}

// The caller's list is written only on success, so after false it still holds what it held before.
// Only an action whose parsed kind is OpenPage is looked up.
bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) {
    if (list == nullptr || action.empty()) return false;
    std::string kind, argument;
    if (!CommonAPI_ParseActionInfo(&kind, &argument, action) || kind != "OpenPage") return false;
    MenuItemListData found;
    NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
    if (menu != nullptr) found = menu->GetMenuListByClickAction(action);
    if (!found.IsValid()) return false;
    *list = found;
    return true;
}

// Folds a value into three states: 0 and 1 stay, anything else becomes 2, so -1 and 7 both give 2.
int StrictCheck(int value) { return value == 0 ? 0 : value == 1 ? 1 : 2; }

RIR_FileHelper::xmlBaseNode* xmlGetNextElement(RIR_FileHelper::xmlBaseNode* node) {
    if (node == nullptr) return nullptr;
    // The search starts after the node itself and skips siblings that are not elements, such as
    // text between tags.
    for (RIR_FileHelper::xmlBaseNode* n = node->next; n != nullptr; n = n->next) {
        if (n->nodeType == RIR_FileHelper::XML_NODE_ELEMENT) return n;
    }
    return nullptr;
}

}  // namespace NS_SETTING

namespace {
const char* const kWeek[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kWeekFull[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonth[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

const char* GetWeeday(const int& day) { return day >= 0 && day <= 6 ? kWeek[day] : ""; }
// "" rather than null outside the week: callers print it.
const char* GetWeedayFull(int day) { return day >= 0 && day <= 6 ? kWeekFull[day] : ""; }
// Months count from 1 while the table counts from 0: 1 gives "Jan", 12 gives "Dec", and 0 or 13
// gives "".
const char* GetMonth(const int& month) { return month >= 1 && month <= 12 ? kMonth[month - 1] : ""; }

std::string GetHourMinute(int hour, int minute) {
    const char* suffix = nullptr;
    int shown = hour;
    // Format type 0 is the 12-hour clock: 0:05 becomes "12:05 AM", 12:05 becomes "12:05 PM" and
    // 13:05 becomes "01:05 PM". An hour outside 0 to 23 matches no branch and is printed unchanged
    // without a suffix.
    if (Setting_GetCurTimeFormatType() == 0) {
        if (hour >= 13 && hour <= 23) {
            shown = hour - 12;
            suffix = "PM";
        } else if (hour >= 1 && hour <= 11) {
            suffix = "AM";
        } else if (hour == 12) {
            suffix = "PM";
        } else if (hour == 0) {
            shown = 12;
            suffix = "AM";
        }
    } else {
        SETTING_WARN("Setting_CallLogTime2String Invalid format!\n");
    }
    char buf[261] = {0};
    if (suffix) {
        snprintf(buf, sizeof buf, "%02d:%02d %s", shown, minute, suffix);
    } else {
        snprintf(buf, sizeof buf, "%02d:%02d", shown, minute);
    }
    buf[sizeof buf - 1] = 0;
    return buf;
}
