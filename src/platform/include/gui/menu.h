// Menu pages of the GUI application.
#pragma once

#include <list>
#include <string>

// One entry of a menu list the logic builds for the GUI.
struct MenuItemData {
    std::string m_strIdName;
    std::string m_strDisplayName;
    std::string m_strIconName;
    std::string m_strHint;
    std::string m_strClickAction;
    std::string m_strLongClickAction;
    std::string m_strUserLevel;
};

// The item list of one page: the page's click action and the menu module's
// own list (never owned or freed by the logic).
struct MenuItemListData {
    std::string m_strAction;
    std::list<MenuItemData*>* m_pMenuItemList = nullptr;

    MenuItemListData() { Reset(); }
    void Reset() {
        m_strAction.clear();
        m_pMenuItemList = nullptr;
    }
    bool IsValid() const { return m_pMenuItemList != nullptr && !m_strAction.empty(); }
};

namespace NS_MENU {

class CMenuController {
public:
    // Null while the menu module is not available; callers handle that.
    static CMenuController* GetInstance();

    // True when the page opened. Pages: 100-103 and 121 directories, 106/107 call
    // history, 108 phone-wide forward (index 0 always, 1 busy, 2 no answer),
    // 109 per-account forward, 110 per-account DND, 111/113/114 text messages,
    // 115 zero-touch provisioning.
    bool EnterPageByType(int page, int index, bool flag);
    int GetIndexByPageEnum(int page);
    void DoAction(const std::string& action);
    // The page title and item list of a click action ("" and an invalid
    // list for an action the menu module does not know).
    std::string GetTitleByClickAction(const std::string& action);
    MenuItemListData GetMenuListByClickAction(const std::string& action);

private:
    CMenuController() = default;
};

// The titles the menu module shows for click actions.
class CMenuTitleManager {
public:
    // Null while the menu module is not available; callers handle that.
    static CMenuTitleManager* GetInstance();
    // The title shown for the click action from now on (GetTitleByClickAction
    // answers it).
    void SetTitle(const std::string& clickAction, const std::string& title);

private:
    CMenuTitleManager() = default;
};

}  // namespace NS_MENU
