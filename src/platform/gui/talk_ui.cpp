// Talk screens, window manager, key screen and menu pages of the GUI stand-in.
#include "gui/talk_ui.h"

#include "gui/common_api.h"
#include "gui/dsskey_ui.h"
#include "gui/menu.h"
#include "gui/setting_ui.h"
#include "gui/ui_manager.h"
#include "gui_record.h"
#include "host/gui_state.h"

using namespace host::gui;

// Records what the logic asks of the talk screens, key lights and menu pages, and answers its
// questions from the shared state(). Calls that bring a data record pass its address to
// CallWithSnapshot, and plain ones list their arguments for Call. The window questions compare
// state().top, which UIManager_ReturnToIdle sets to idle, and the SCA menu functions share one
// open flag. The menu controller looks up pages, titles and lists in maps and falls back to a
// default when the key is missing.
void talkUI_UpdateWnd(void* data) { CallWithSnapshot("talkUI_UpdateWnd", data); }

void talkUI_UpdateErrorInfo(void* info) { CallWithSnapshot("talkUI_UpdateErrorInfo", info); }

void talkUI_ChangeUI(int sessionId) { Call("talkUI_ChangeUI", {{"session", Int(sessionId)}}); }

void talkUI_DestroyUI(int sessionId) { Call("talkUI_DestroyUI", {{"session", Int(sessionId)}}); }

std::string talkUI_GetTalkTimeBySessionId(int sessionId) {
    // Looked up with find so that a question does not add an entry; an unknown session gives an
    // empty text.
    auto it = state().talkTime.find(sessionId);
    std::string t = it == state().talkTime.end() ? std::string() : it->second;
    return Answer("talkUI_GetTalkTimeBySessionId", {{"session", Int(sessionId)}}, t, Text(t));
}

std::string talkUI_GetInputContent() {
    std::string t = state().input;
    return Answer("talkUI_GetInputContent", {}, t, Text(t));
}

// The ime is recorded but does not affect the result. An entry in inputChars wins; otherwise a
// printable ASCII key stands for itself, so 0x35 gives "5", while 0x0d or 0x7f gives an empty
// text.
std::string talkUI_GetInputChar(const std::string& ime, int key) {
    std::string t;
    auto it = state().inputChars.find(key);
    if (it != state().inputChars.end())
        t = it->second;
    else if (key >= 0x20 && key < 0x7f)
        t = std::string(1, (char)key);
    return Answer("talkUI_GetInputChar", {{"ime", Text(ime)}, {"key", host::Hex((unsigned)key)}}, t, Text(t));
}

void talkUI_UpdateChannelIcon() { Call("talkUI_UpdateChannelIcon"); }

void talkUI_EnterSCAMenu(void* data) {
    // Set before the call is recorded, so code reached from there already finds the menu open.
    state().scaMenuOpen = true;
    CallWithSnapshot("talkUI_EnterSCAMenu", data);
}

void talkUI_ExitSCAMenu() {
    state().scaMenuOpen = false;
    Call("talkUI_ExitSCAMenu");
}

bool talkUI_IsExistSCAMenu() {
    bool v = state().scaMenuOpen;
    return Answer("talkUI_IsExistSCAMenu", {}, v, Bool(v));
}

// The pickup menu has no record: a snapshot installed for these calls reads
// the entries back as the GUI does.
namespace {
// Supplies a distinct non-null address to pass along; its value is not used here.
const char kPickupMenu = 0;
}

void talkUI_EnterPickupMenu() { CallWithSnapshot("talkUI_EnterPickupMenu", &kPickupMenu); }

void talkUI_UpdatePickupMenu() { CallWithSnapshot("talkUI_UpdatePickupMenu", &kPickupMenu); }

void talkUI_ExitPickupMenu() { Call("talkUI_ExitPickupMenu"); }

void UIManager_ReturnToIdle(bool flag) {
    // Replaces whatever window was on top, so UIManager_IsInTalk turns false and
    // UIManager_IsInIdle true at once. The flag has no influence on this.
    state().top = Window::Idle;
    Call("UIManager_ReturnToIdle", {{"flag", Bool(flag)}});
}

bool UIManager_IsInTalk() {
    bool v = state().top == Window::Talk;
    return Answer("UIManager_IsInTalk", {}, v, Bool(v));
}

bool UIManager_IsInIdle() {
    bool v = state().top == Window::Idle;
    return Answer("UIManager_IsInIdle", {}, v, Bool(v));
}

bool LogicUIManager_IsTopWndIdle() {
    // The same test as in UIManager_IsInIdle, but recorded under its own name, so the record tells
    // which of the two was asked.
    bool v = state().top == Window::Idle;
    return Answer("LogicUIManager_IsTopWndIdle", {}, v, Bool(v));
}

bool LogicUIManager_IsTopWndXMLBrowser() {
    bool v = state().top == Window::XmlBrowser;
    return Answer("LogicUIManager_IsTopWndXMLBrowser", {}, v, Bool(v));
}

void dsskeyUI_TurnOnLight(int keyIndex, DSS_KEY_COLOR_TYPE colour, DSS_KEY_FLUSH_TYPE flash, int mode,
                          int ravoIndex) {
    Call("dsskeyUI_TurnOnLight", {{"key", Int(keyIndex)},
                                  {"colour", Int(colour)},
                                  {"flash", Int(flash)},
                                  {"mode", Int(mode)},
                                  {"module", Int(ravoIndex)}});
}

void dsskeyUI_TurnOffLight(int keyIndex, int ravoIndex) {
    Call("dsskeyUI_TurnOffLight", {{"key", Int(keyIndex)}, {"module", Int(ravoIndex)}});
}

// The page key follows every status change of a key: with recording off
// nothing is formatted.
void dsskeyUI_TurnOnPageBtnLight(int key, DSS_KEY_COLOR_TYPE colour, DSS_KEY_FLUSH_TYPE flash, int mode) {
    if (!host::RecordingOn()) return;
    Call("dsskeyUI_TurnOnPageBtnLight", {{"key", host::Hex((unsigned)key)},
                                         {"colour", Int(colour)},
                                         {"flash", Int(flash)},
                                         {"mode", Int(mode)}});
}

void dsskeyUI_TurnOffPageBtnLight(int key) {
    if (!host::RecordingOn()) return;
    Call("dsskeyUI_TurnOffPageBtnLight", {{"key", host::Hex((unsigned)key)}});
}

void dsskeyUI_StopRavoPageFlash(int ravoIndex, int page) {
    Call("dsskeyUI_StopRavoPageFlash", {{"module", Int(ravoIndex)}, {"page", Int(page)}});
}

void dsskeyUI_RefreshDsskey(DssKeyLogicData& data) { CallWithSnapshot("dsskeyUI_RefreshDsskey", &data); }

void dsskeyUI_RefreshRavo() { Call("dsskeyUI_RefreshRavo"); }

// In the record ravoIndex appears as "module", as in the light functions, and moduleType as
// "type"; do not mix them up when reading it.
void dsskeyUI_EnterDssKeyConfigPage(int moduleType, int keyIndex, int ravoIndex) {
    Call("dsskeyUI_EnterDssKeyConfigPage",
         {{"type", Int(moduleType)}, {"key", Int(keyIndex)}, {"module", Int(ravoIndex)}});
}

void dsskey_SwitchPageTip(int on) { Call("dsskey_SwitchPageTip", {{"on", Int(on)}}); }

void SettingUI_OpenStatus() { Call("SettingUI_OpenStatus"); }

void SettingUI_VoiceMailCallOut(int accountId) {
    Call("SettingUI_VoiceMailCallOut", {{"account", Int(accountId)}});
}

void CommonAPI_ResetToFatory(int option) { Call("CommonAPI_ResetToFatory", {{"option", Int(option)}}); }

namespace NS_MENU {

CMenuController* CMenuController::GetInstance() {
    static CMenuController controller;
    // The controller itself lives on while the menu is unavailable, so callers get the same
    // pointer again once it is back. Until then they get null and must check for it.
    CMenuController* p = state().menuAvailable ? &controller : nullptr;
    return Answer("CMenuController::GetInstance", {}, p, p ? "1" : "null");
}

bool CMenuController::EnterPageByType(int page, int index, bool flag) {
    auto it = state().pageOpensByPage.find(page);
    // An entry for the page overrides the general pageOpens. With pageOpens true and an entry of
    // false for page 7, page 7 fails to open and page 8, having no entry, opens. The index and
    // flag are recorded without affecting the result.
    bool opens = it == state().pageOpensByPage.end() ? state().pageOpens : it->second;
    return Outcome("CMenuController::EnterPageByType",
                  {{"page", Int(page)}, {"index", Int(index)}, {"flag", Bool(flag)}}, opens, Bool(opens));
}

int CMenuController::GetIndexByPageEnum(int page) {
    auto it = state().pageIndex.find(page);
    // A page without an entry gives 0, which a caller cannot tell from a stored index of 0.
    int index = it == state().pageIndex.end() ? 0 : it->second;
    return Answer("CMenuController::GetIndexByPageEnum", {{"page", Int(page)}}, index, Int(index));
}

void CMenuController::DoAction(const std::string& action) {
    Call("CMenuController::DoAction", {{"action", Text(action)}});
}

std::string CMenuController::GetTitleByClickAction(const std::string& action) {
    auto it = state().menuTitles.find(action);
    // Finds titles stored by CMenuTitleManager::SetTitle under the same action; an unknown action
    // gives an empty text.
    std::string title = it == state().menuTitles.end() ? std::string() : it->second;
    return Answer("CMenuController::GetTitleByClickAction", {{"action", Text(action)}}, title, Text(title));
}

MenuItemListData CMenuController::GetMenuListByClickAction(const std::string& action) {
    auto it = state().menuLists.find(action);
    // Stays default-constructed when the action has no list. The record then shows "invalid" or
    // the list's action, depending on what IsValid says of it.
    MenuItemListData list;
    if (it != state().menuLists.end()) list = it->second;
    return Answer("CMenuController::GetMenuListByClickAction", {{"action", Text(action)}}, list,
                  list.IsValid() ? Text(list.m_strAction) : std::string("invalid"));
}

}  // namespace NS_MENU
