// The idle screen's notices: each call is recorded.
#include "gui/idle_screen.h"

#include "gui_record.h"

using host::gui::Call;

void IdleScreenUI_PopupNetWorkMessage() { Call("IdleScreenUI_PopupNetWorkMessage"); }
void IdleScreenUI_PopupCallForward() { Call("IdleScreenUI_PopupCallForward"); }
void IdleScreenUI_PopupMissCall() { Call("IdleScreenUI_PopupMissCall"); }
void IdleScreenUI_PopupVoiceMailMessageBox() { Call("IdleScreenUI_PopupVoiceMailMessageBox"); }
void IdleScreenUI_PopupNewMessage() { Call("IdleScreenUI_PopupNewMessage"); }
void IdleScreenUI_PopupRemoteFailedMissionMes() { Call("IdleScreenUI_PopupRemoteFailedMissionMes"); }
void IdleScreenUI_PopupRemoteControlMessage() { Call("IdleScreenUI_PopupRemoteControlMessage"); }

void IdleScreenUI_UpdateXMLBrowser(QPList<CustomNotify>& lines) {
    host::gui::Args args{{"count", host::gui::Int(lines.size())}};
    int i = 0;
    for (auto* n = lines.begin(); n != lines.end(); n = n->next, ++i)
        args.emplace_back("line" + std::to_string(i), host::gui::Text(n->value.m_strText));
    Call("IdleScreenUI_UpdateXMLBrowser", std::move(args));
}
