// The idle screen's notices: each call is recorded.
#include "gui/idle_screen.h"

#include "gui/message_ui.h"
#include "gui_record.h"
#include "host/gui_state.h"

using host::gui::Call;

// These notices have no arguments or result, so the name alone makes the event and nothing is
// shown.
void IdleScreenUI_PopupNetWorkMessage() { Call("IdleScreenUI_PopupNetWorkMessage"); }
void IdleScreenUI_PopupCallForward() { Call("IdleScreenUI_PopupCallForward"); }
void IdleScreenUI_PopupMissCall() { Call("IdleScreenUI_PopupMissCall"); }
void IdleScreenUI_PopupVoiceMailMessageBox() { Call("IdleScreenUI_PopupVoiceMailMessageBox"); }
void IdleScreenUI_PopupNewMessage() { Call("IdleScreenUI_PopupNewMessage"); }
void IdleScreenUI_PopupRemoteFailedMissionMes() { Call("IdleScreenUI_PopupRemoteFailedMissionMes"); }
void IdleScreenUI_PopupRemoteControlMessage() { Call("IdleScreenUI_PopupRemoteControlMessage"); }

// Records the number of lines first, then each text under its position: two lines give count 2,
// line0 and line1. The list is only read, and the texts are copied into the event.
void IdleScreenUI_UpdateXMLBrowser(QPList<CustomNotify>& lines) {
    host::gui::Args args{{"count", host::gui::Int(lines.size())}};
    int i = 0;
    for (auto* n = lines.begin(); n != lines.end(); n = n->next, ++i)
        args.emplace_back("line" + std::to_string(i), host::gui::Text(n->value.m_strText));
    Call("IdleScreenUI_UpdateXMLBrowser", std::move(args));
}

// Hands out the same controller each time, or null while idleScreenAvailable is false, so callers
// have to test the pointer. The request is logged as a query with 1 or 0 in place of the address,
// which would differ between runs.
NS_IDLESCREEN::CIdleScreenController* NS_IDLESCREEN::CIdleScreenController::GetInstance() {
    static CIdleScreenController controller;
    bool available = host::gui::state().idleScreenAvailable;
    return host::gui::Answer("CIdleScreenController::GetInstance", {}, available ? &controller : nullptr,
                             host::gui::Bool(available));
}
// Only the request is logged; no popup flag is kept here, so clearing one twice gives two equal
// events.
void NS_IDLESCREEN::CIdleScreenController::ClearPopupFlag(int status) {
    Call("CIdleScreenController::ClearPopupFlag", {{"status", host::gui::Int(status)}});
}
void NS_IDLESCREEN::CIdleScreenController::EnterMainMenu() { Call("CIdleScreenController::EnterMainMenu"); }
void NS_IDLESCREEN::CIdleScreenController::SwitchDefaultAccount(bool next) {
    Call("CIdleScreenController::SwitchDefaultAccount", {{"next", host::gui::Bool(next)}});
}

// The flag is recorded as 1 or 0 and does not change what happens here.
void MessageUI_GotoInboxMessageDlg(bool onlyOne) {
    Call("MessageUI_GotoInboxMessageDlg", {{"onlyOne", host::gui::Bool(onlyOne)}});
}
void MessageUI_ReceivedNewMessage() { Call("MessageUI_ReceivedNewMessage"); }
