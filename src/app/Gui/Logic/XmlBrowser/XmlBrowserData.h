// The parsed records of XML browser objects: plain data built on a worker
// thread and read on the GUI thread afterwards. Lists hold heap records that
// belong to the record holding the list; ReleaseParseData frees them all.
#pragma once

#include <string>

#include "QPList.h"
#include "QPVector.h"

// Stored in XMLParseData::m_eType to tell which record m_pData points to. Zero means no known
// type, which is also the default there.
enum XML_ELEMENT_TYPE : int {
    XMT_UNKNOWN = 0,
    XMT_TEXTMENU = 1,
    XMT_TEXTSCREEN = 2,
    XMT_INPUT = 3,
    XMT_DIRECTORY = 4,
    XMT_EXECUTE = 5,
    XMT_STATUS = 6,
    XMT_CONFIG = 7,
    XMT_IMAGEMENU = 8,
    XMT_IMAGESCREEN = 9,
    XMT_FORMATTEDTEXT = 10,
};

// Softkeys keep this value in a plain int field, so the compiler does not check that an assigned
// number belongs to the enumeration.
enum XB_SOFTKEY_TYPE : int {
    XB_ST_EMPTY = 0,
    XB_ST_EXIT = 1,
    XB_ST_SELECT = 2,
    XB_ST_DIAL = 3,
    XB_ST_SUBMIT = 4,
    XB_ST_PREVIOUS = 5,
    XB_ST_NEXT = 6,
    XB_ST_MORE = 7,
    XB_ST_DOT = 8,
    XB_ST_BACKSPACE = 9,
    XB_ST_NEXTSPACE = 10,
    XB_ST_CHANGEMODE = 11,
    XB_ST_EMPTY_URI = 12,
    XB_ST_URI = 13,
};

// Input types of InputScreen fields; INPUT_EMPTY fields are never the first usable one.
enum XB_INPUT_TYPE : int {
    // Zero is a real type here, so a zeroed field would mean an IP input. The records therefore
    // start explicitly with INPUT_STRING.
    INPUT_IP = 0,
    INPUT_STRING = 1,
    INPUT_NUMBER = 2,
    INPUT_TIME_US = 3,
    INPUT_TIME_INT = 4,
    INPUT_DATE_US = 5,
    INPUT_DATE_INT = 6,
    INPUT_EMPTY = 7,
};

// Limits of one object.
constexpr int XB_MAX_MENU_ITEMS = 30;
constexpr int XB_MAX_STATUS_ITEMS = 10;
constexpr int XB_MAX_CONFIG_ITEMS = 1000;
constexpr int XB_MAX_INPUT_FIELDS = 999999;
// The text limits are size_t, unlike the int item counts, so they compare with std::string::size()
// without mixing signed and unsigned.
constexpr size_t XB_MAX_TEXT = 2000;
constexpr size_t XB_MAX_MENU_TITLE = 256;
constexpr int XB_MAX_SOFTKEYS = 6;

// m_pData carries no type of its own, so m_eType must always name the record really stored.
// Deleting through the void pointer would run no destructor, and a wrong type would read or free
// the wrong layout.
struct XMLParseData {
    int m_eType = XMT_UNKNOWN;
    void* m_pData = nullptr;
};

struct SoftkeyParam {
    SoftkeyParam() { Reset(); }
    // Also serves as the constructor's initialization. m_eType has no default of its own, so it
    // must be set here before anything reads it.
    void Reset() {
        m_eType = XB_ST_EMPTY;
        m_strLabel.clear();
        m_strURI.clear();
    }
    SoftkeyParam(const SoftkeyParam&) = default;
    SoftkeyParam& operator=(const SoftkeyParam&) = default;

    int m_eType;
    std::string m_strLabel;
    std::string m_strURI;
};

// The defaults stand for whatever is not set explicitly, so changing one changes the behaviour of
// objects that leave that value out.
struct TextMenuAttr {
    int m_nDefaultIndex = 0;
    int m_eStyle = 0;
    bool m_bBeep = true;
    std::string m_strCancelAction;
    bool m_bWrapList = true;
    int m_nTimeout = 45;
    bool m_bLockIn = false;
    bool m_bTitleWrap = true;
    std::string m_strTitle;
};

struct MenuItem {
    std::string m_strPrompt;
    std::string m_strURI;
    std::string m_strDial;
    std::string m_strSelection;
};

struct XBTextMenuData {
    TextMenuAttr m_attr;
    // Copying this record would copy pointers, not items: both copies would then refer to the same
    // MenuItem objects, and releasing both would free them twice. The softkeys below are held by
    // value and have no such problem.
    QPList<MenuItem*> m_listItem;
    QPVector<SoftkeyParam> m_vecSoftkey;
};

struct TextScreenAttr {
    bool m_bBeep = true;
    std::string m_strCancelAction;
    std::string m_strDoneAction;
    bool m_bWrapList = true;
    int m_nTimeout = 45;
    bool m_bLockIn = false;
    bool m_bTitleWrap = true;
    std::string m_strTitle;
};

struct XBTextScreenData {
    TextScreenAttr m_attr;
    std::string m_strText;
    QPVector<SoftkeyParam> m_vecSoftkey;
};

struct InputAttr {
    int m_nDefaultIndex = 0;
    bool m_bBeep = true;
    std::string m_strCancelAction;
    int m_nTimeout = 45;
    bool m_bLockIn = false;
    // The screen and each InputField carry their own type and password flag. Both start as a
    // visible string, and setting one does not change the other.
    int m_eInputType = INPUT_STRING;
    bool m_bPassword = false;
    int m_eLanguage = 0;
    int m_eDisplayMode = 0;
    bool m_bTitleWrap = true;
    std::string m_strTitle;
    std::string m_strURL;
};

struct InputField {
    int m_eInputType = INPUT_STRING;
    bool m_bPassword = false;
    bool m_bEditable = true;
    std::string m_strPrompt;
    std::string m_strParameter;
    std::string m_strSelection;
    std::string m_strDefault;
};

struct XBInputData {
    InputAttr m_attr;
    QPList<InputField*> m_listField;
    QPVector<SoftkeyParam> m_vecSoftkey;
};

struct DirectoryAttr {
    int m_nDefaultIndex = 0;
    std::string m_strNext;
    std::string m_strPrevious;
    bool m_bBeep = true;
    std::string m_strCancelAction;
    int m_nTimeout = 45;
    bool m_bLockIn = false;
    bool m_bTitleWrap = true;
    std::string m_strTitle;
};

struct DirMenuItem {
    std::string m_strPrompt;
    std::string m_strURI;
};

struct XBDirectoryData {
    DirectoryAttr m_attr;
    QPList<DirMenuItem*> m_listItem;
    QPVector<SoftkeyParam> m_vecSoftkey;
};

struct ExecuteAttr {
    bool m_bBeep = true;
};

struct ExecuteItem {
    std::string m_strURI;
};

// Like the Status and Config records, this one has no softkey vector, so code that handles
// softkeys cannot treat all records alike.
struct XBExecuteData {
    ExecuteAttr m_attr;
    QPList<ExecuteItem*> m_listItem;
};

struct StatusAttr {
    bool m_bBeep = true;
    bool m_bWrapList = true;
    // Shorter than the 45 used by the other records that have a timeout.
    int m_nTimeout = 30;
    std::string m_strSessionID;
};

struct StatusItem {
    int m_eSize = 1;
    int m_eAlign = 0;
    int m_eColor = 1;
    std::string m_strAccount;
    std::string m_strText;
    std::string m_strIcon;
    // Separate from the session id in StatusAttr; both start empty, and nothing in these records
    // links them.
    std::string m_strSessionID;
};

struct XBStatusData {
    StatusAttr m_attr;
    QPList<StatusItem*> m_listItem;
};

struct ConfigAttr {
    bool m_bBeep = true;
};

struct ConfigItem {
    std::string m_strPath;
    std::string m_strSession;
    std::string m_strParameter;
    std::string m_strValue;
};

struct XBConfigData {
    int m_nForm = 0;  // 1: ini entries ("ConfigurationItem"); 0: ready lines
    ConfigAttr m_attr;
    QPList<ConfigItem*> m_listItem;
};

struct ImageAttr {
    bool m_bBeep = true;
    std::string m_strCancelAction;
    std::string m_strDoneAction;
    int m_nTimeout = 45;
    bool m_bLockIn = false;
    int m_eMode = 1;
};

// A fresh item counts as ready (state 4) with size 0 by 0. Setting m_bDownload alone does not
// change the state, so whoever starts a download has to set m_eLoadState too.
struct ImageItem {
    int m_eVerticalAlign = 1;
    int m_eHorizontalAlign = 1;
    std::string m_strURL;
    std::string m_strLocalPath;
    bool m_bDownload = false;
    int m_eLoadState = 4;  // 0 downloading, 1 scaling, 2 download failed, 3 scaling failed, 4 ready
    int m_nWidth = 0;
    int m_nHeight = 0;
};

struct XURIItem {
    std::string m_strURI;
    std::string m_strKey;
};

// Embedded by value in the image screen record, but its entries are heap records, so they need
// freeing in addition to the images.
struct XURIList {
    std::string m_strBase;
    QPList<XURIItem*> m_listURI;
};

struct XBImageScreenData {
    ImageAttr m_attr;
    QPList<ImageItem*> m_listImage;
    XURIList m_uriList;
    QPVector<SoftkeyParam> m_vecSoftkey;
};

struct FormattedTextAttr {
    bool m_bBeep = true;
    std::string m_strCancelAction;
    std::string m_strDoneAction;
    int m_nTimeout = 45;
    bool m_bLockIn = false;
};

struct LineData {
    int m_eSize = 1;
    // A value of its own for a missing alignment, so that it can be told from an explicit one.
    // StatusItem has no such marker and starts at 0.
    int m_eAlign = 4;  // none given
    int m_eColor = 1;
    std::string m_strText;
};

// The three lists own their lines separately, so a release has to walk each of them. A line must
// be in only one list, or it would be freed twice.
struct XBFormattedTextData {
    FormattedTextAttr m_attr;
    QPList<LineData*> m_listHeader;
    QPList<LineData*> m_listScroll;
    QPList<LineData*> m_listFooter;
    QPVector<SoftkeyParam> m_vecSoftkey;
};

// Frees a result with every record, item and string; null is ignored.
void ReleaseParseData(XMLParseData* data);
// Frees a Status record with its items; null is ignored.
void ReleaseStatusData(XBStatusData* data);
