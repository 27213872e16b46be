// Helpers every settings page shares.
#pragma once

#include <string>

#include "gui/menu.h"

namespace RIR_FileHelper {
struct xmlBaseNode;
}

namespace NS_SETTING {

// The page title of a click action; "" for an empty action or without menus.
std::string GetTitleByClickAction(const std::string& action);
// The item list of an "OpenPage(...)" action; false (list untouched) otherwise.
bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action);
// A stored switch: 0 off, 1 on, 2 anything else.
int StrictCheck(int value);
// The next element sibling of node; null when there is none.
RIR_FileHelper::xmlBaseNode* xmlGetNextElement(RIR_FileHelper::xmlBaseNode* node);

}  // namespace NS_SETTING

// Short names of weekdays (0 Sunday) and months (1 January); "" outside.
const char* GetWeeday(const int& day);
const char* GetWeedayFull(int day);
const char* GetMonth(const int& month);
// The clock text of an hour and minute in the configured time format.
std::string GetHourMinute(int hour, int minute);
