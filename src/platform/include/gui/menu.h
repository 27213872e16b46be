// Menu pages of the GUI application.
#pragma once

#include <list>
#include <string>

// One entry of a menu page as the menu module keeps it.
struct MenuItemData {
    std::string strIdName;
    std::string strDisplayName;
    std::string strIconName;
    std::string strClickAction;
    std::string strLongClickAction;
    int nUserLevel = 0;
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

}  // namespace NS_MENU
