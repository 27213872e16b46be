// The GUI's XML browser window: redraw, message boxes and dialogs.
#pragma once

// Redraws the window from xmlbrowser_GetData.
void XmlBrowserUI_UpdateWnd();
// Shows box tip; ms 0 keeps it up until it is closed.
void XmlBrowserUI_ShowMessage(int tip, unsigned ms);
void XmlBrowserUI_DestroyMessage();
// Closes the dialog of a deleted object.
void XmlBrowserUI_ExitXBDlg(int id, bool flag);
