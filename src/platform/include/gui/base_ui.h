// The GUI application's sub pages and the request record that opens one.
#pragma once

#include <string>

enum PAGE_MODE : int {
    PAGE_MODE_NORMAL = 0,
    PAGE_MODE_ZERO = 1,
};

// A request to open a sub page; owned by the caller and valid only during the call.
struct SubMenuData {
    int nReserved = 0;
    void* pData = nullptr;
    int nExtra = 0;
    PAGE_MODE eMode = PAGE_MODE_NORMAL;
    std::string strPageName;

    SubMenuData() = default;
    SubMenuData(const std::string& page, PAGE_MODE mode) {
        Reset();
        strPageName = page;
        eMode = mode;
    }
    void Reset() {
        nReserved = 0;
        pData = nullptr;
        nExtra = 0;
        eMode = PAGE_MODE_NORMAL;
        strPageName.clear();
    }
};

// Recorded with the page name and mode, and the fields a record snapshot
// installed for "BaseUI_CreateSubPage" takes from the record.
void BaseUI_CreateSubPage(const SubMenuData& data);
// Opens a sub page by name; recorded as BaseUI_CreateSubPage page= mode=.
void BaseUI_CreateSubPage(const std::string& page, int mode);
