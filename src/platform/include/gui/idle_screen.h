// Notices of the GUI application's idle screen that the status list pops up.
#pragma once

#include <string>

#include "QPList.h"

void IdleScreenUI_PopupNetWorkMessage();
void IdleScreenUI_PopupCallForward();
void IdleScreenUI_PopupMissCall();
void IdleScreenUI_PopupVoiceMailMessageBox();
void IdleScreenUI_PopupNewMessage();
void IdleScreenUI_PopupRemoteFailedMissionMes();
// Asks the user whether a remote party may drive the phone; the answer comes
// back through accessCtr_SetPermissions.
void IdleScreenUI_PopupRemoteControlMessage();

// One status line an XML Status object puts on the idle screen.
struct CustomNotify {
    int m_eAlign = 0;
    int m_eSize = 0;
    int m_eColor = -1;
    std::string m_strIcon;
    std::string m_strText;
    std::string m_strAccount;
};
// The whole list of lines each time (empty when none remain).
void IdleScreenUI_UpdateXMLBrowser(QPList<CustomNotify>& lines);

namespace NS_IDLESCREEN {

// The idle screen's controller.
class CIdleScreenController {
public:
    // Null while the idle screen is not available; callers handle that.
    static CIdleScreenController* GetInstance();
    // The status's notice is no longer popped up.
    void ClearPopupFlag(int status);
    void EnterMainMenu();
    // The next account (false: the previous one) becomes the default.
    void SwitchDefaultAccount(bool next);

private:
    CIdleScreenController() = default;
};

}  // namespace NS_IDLESCREEN
