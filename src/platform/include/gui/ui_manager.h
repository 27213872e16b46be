// Window manager of the GUI application.
#pragma once

// Every other screen closes, so that the talk screen can come up (callers pass false).
void UIManager_ReturnToIdle(bool flag);
// Whether the talk screen, or the idle screen, is on top.
bool UIManager_IsInTalk();
bool UIManager_IsInIdle();
// Whether the idle screen is the top window (the status list's notices pop up only there).
bool LogicUIManager_IsTopWndIdle();
// Whether the XML browser's window is on top (remote commands wait then).
bool LogicUIManager_IsTopWndXMLBrowser();
