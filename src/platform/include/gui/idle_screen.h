// Notices of the GUI application's idle screen that the status list pops up.
#pragma once

void IdleScreenUI_PopupNetWorkMessage();
void IdleScreenUI_PopupCallForward();
void IdleScreenUI_PopupMissCall();
void IdleScreenUI_PopupVoiceMailMessageBox();
void IdleScreenUI_PopupNewMessage();
void IdleScreenUI_PopupRemoteFailedMissionMes();
// Asks the user whether a remote party may drive the phone; the answer comes
// back through accessCtr_SetPermissions.
void IdleScreenUI_PopupRemoteControlMessage();
