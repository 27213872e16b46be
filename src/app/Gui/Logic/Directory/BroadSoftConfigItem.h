// One configured BroadSoft directory as the settings and the call log
// exchange it with the directory. Only the display name and the URL matter to
// the directory; the other four are carried for the settings page.
#pragma once

#include <string>

struct BroadSoftConfigItem {
    BroadSoftConfigItem() { Reset(); }
    void Reset() {
        m_strDisplayName.clear();
        m_strServer.clear();
        m_strPort.clear();
        m_strUserName.clear();
        m_strPassword.clear();
        m_strUrl.clear();
    }

    std::string m_strDisplayName;  // empty: not configured
    std::string m_strServer;
    std::string m_strPort;
    std::string m_strUserName;
    std::string m_strPassword;  // never logged
    std::string m_strUrl;       // the list key; "All Contact" for the combined directory
};
