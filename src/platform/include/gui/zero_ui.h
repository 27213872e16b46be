// The GUI application's zero-touch wizard window and its network-change flag.
#pragma once

#include <string>

// Opens a wizard page by name (recorded with page and modal flag).
void ZeroSPTouch_OpenDlg(const std::string& page, bool modal);
// Closes the wizard.
void ZeroSPTouch_Destroy();
// A query: true while the wizard is the top window (host::gui::State::top).
bool LogicUIManager_IsTopWndZero();

// True after the user changed network settings in the wizard
// (host::gui::State::networkChanged; a query).
class CNetworkChangeObject {
public:
    bool GetNetworkChangeFlag() const;
};
CNetworkChangeObject* GetNetworkChangeObjectInstance();
