// The XML browser's entry points for the GUI, call control and the keys.
#pragma once

#include <string>

// What the GUI reports on an object, and what the browser sends itself.
enum XB_ACTION_TYPE : int {
    XB_ACTION_12 = 12,
    XB_ACTION_99 = 99,
    XB_ACTION_EXIT = 100,
    XB_ACTION_SELECT = 101,
    XB_ACTION_URI = 102,
    XB_ACTION_DIAL = 103,
    XB_ACTION_LINEKEY = 104,
    XB_ACTION_PREVIOUS = 105,
    XB_ACTION_NEXT = 106,
    XB_ACTION_KEY = 107,
    XB_ACTION_EXIT_ALL = 109,
    XB_ACTION_FOCUS = 110,
    XB_ACTION_OK = 111,
    XB_ACTION_DOWNLOAD_DONE = 112,
    XB_ACTION_COMPRESS = 113,
    XB_ACTION_COMPRESS_DONE = 114,
    XB_ACTION_DIAL_ITEM = 117,
    XB_ACTION_DIAL_ITEM2 = 118,
};

// An object for the GUI to draw; m_nID -1 asks for the top one.
struct XMLLogicToUIData {
    int m_eType = 0;
    int m_nID = -1;
    void* m_pData = nullptr;
};

enum EXMLBrowserDefaultIconType : int { XB_DEFAULT_ICON_NONE = 0 };

void xmlbrowser_Init();
void xmlbrowser_Enter(const char* url, bool exitOthers);
void xmlbrowser_Exit();
bool xmlbrowser_GetData(XMLLogicToUIData& data);
bool xmlbrowser_OnAction(int id, XB_ACTION_TYPE action, void* data);
bool xmlbrowser_ParseFile(const char* path);
// false: the browser redraws its window; true: nothing.
void xmlbrowser_HideXmlBrowser(bool hide);
bool xmlbrowser_CancelDownload();
std::string xmlbrowser_GetDefaultIcon(EXMLBrowserDefaultIconType type);
void xmlbrowser_SetDefaultIcon(EXMLBrowserDefaultIconType type, const std::string& path);
bool xmlbrowser_LinekeyCallOut(int key, bool flag);

// Adapters the URI commands and the elements reach the phone through.
bool talklogic_CallOut(const char* number, const char* name, int account);
bool talklogic_SessionExist();
int dsskey_GetDsskeyType(int key, int);
int dsskey_GetDsskeyLine(int key, int);
void xmlBrowser_ClearDirectory();
void xmlBrowser_RemoveAllHistory();
void xmlBrowser_RemoveDailHistory();
void keyPadLock_LockAndNotify();
void keyPadLock_UnLock();
void xmlBrowser_Reboot();
void commonAPI_ResetFactory();
