// Text-message screens of the GUI application.
#pragma once

// Opens the inbox; with onlyOne the one unread message itself.
void MessageUI_GotoInboxMessageDlg(bool onlyOne);
// A received text message was stored.
void MessageUI_ReceivedNewMessage();
