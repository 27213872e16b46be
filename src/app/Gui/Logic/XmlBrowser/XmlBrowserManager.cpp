/*
 * Turns push messages, timers and GUI calls into work on the element stack. An object comes in by
 * URL through Enter, or as a local file through Handle, which stores a pushed file or a SIP notify
 * body under a numbered name and has it parsed. A change on the stack ends in UpdateWnd, which
 * IsAllowShowXML can veto. Init has to run first, because it sets the callback thread and
 * registers the handlers. Outside callers come in through the xmlbrowser_ functions at the end.
 */
#include "XmlBrowserManager.h"
#include "XmlElements.h"

#include <cstring>

#include "CommonUnits/common_units_api.h"
#include "XmlObjectParse.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/ui_manager.h"
#include "gui/xmlbrowser_ui.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "talklogic_api.h"
#include "voice_api.h"

namespace {
const char* const kPushFile = "/tmp/XmlBrowserFile.xml";

// Larger objects are not parsed, whatever road they came by.
bool TooLarge(const std::string& path) { return XbFileSize(path) > XB_MAX_OBJECT_SIZE; }

// Parses an object the browser holds in its own numbered file.
void LoadOwnFile(const std::string& name) {
    auto* mng = CXMLBrowserManager::GetInstance();
    // XbFileSize gives -1 for a file it cannot read, so that case passes here and is left to
    // LoadElement. A file of 1048576 bytes still passes, 1048577 does not.
    if (TooLarge(name)) {
        plat_fs::Remove(name.c_str());
        mng->ShowMessageBox(XB_TIP_TOO_LARGE, 3000);
        return;
    }
    // The file is already local, so no download option is set. On failure no pending load owns the
    // file yet, and it is removed here.
    if (!CElementManager::GetInstance()->LoadElement(name.c_str(), LOAD_OPT_PARSE)) {
        plat_fs::Remove(name.c_str());
        mng->ShowMessageBox(XB_TIP_PARSE_FAIL, 3000);
        return;
    }
    CXMLBrowserLoadMng::GetInstance()->OwnFile(name);
}
}  // namespace

CXMLBrowserManager* CXMLBrowserManager::GetInstance() {
    static CXMLBrowserManager manager;
    return &manager;
}

void CXMLBrowserManager::Init() {
    // Results come back on the thread that initialises the browser.
    CXMLBrowserLoadMng::GetInstance()->SetCallBackThread(msgGetCurrentThreadObject());
    RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, &CXMLBrowserManager::OnTimer);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_XML_PUSH, PHONE_MSG_XML_PUSH, &CXMLBrowserManager::ProcessMSG);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_XML_SIP_NOTIFY, PHONE_MSG_XML_SIP_NOTIFY,
                                    &CXMLBrowserManager::ProcessMSG);
}

// A ringing session blocks display whatever the setting; one that is not ringing blocks it only
// when PushXMLBlockInCalling is 1. With a call up and the setting at 0 the answer is true.
bool CXMLBrowserManager::IsAllowShowXML() {
    if (talkLogic_IsSessionPlayingRing()) return false;
    return !(talkLogic_SessionExist(false) && configParser_GetConfigInt("PushXMLBlockInCalling") == 1);
}

void CXMLBrowserManager::Enter(const char* url, bool exitOthers) {
    if (!url || !IsAllowShowXML()) return;
    // The id is ignored for this action. The old elements go before the load starts, so they are
    // gone even if it then fails.
    if (exitOthers) OnAction(-1, XB_ACTION_EXIT_ALL, nullptr);
    if (!CElementManager::GetInstance()->LoadElement(url, LOAD_OPT_DOWNLOAD | LOAD_OPT_PARSE)) {
        // Nothing will close a loading box: say the load failed.
        ShowMessageBox(XB_TIP_DOWNLOAD_FAIL, 3000);
        return;
    }
    // The load is under way, not done. This box gets 0 instead of a time, and an element with a
    // screen takes it down in its AfterCreate.
    ShowMessageBox(XB_TIP_LOADING, 0);
}

void CXMLBrowserManager::Exit() {
    CElementManager::GetInstance()->DeleteAllElement();
    UpdateWnd();
}

bool CXMLBrowserManager::OnAction(int id, XB_ACTION_TYPE action, void* data) {
    if (action == XB_ACTION_EXIT_ALL) {
        Exit();
        return true;
    }
    return CElementManager::GetInstance()->OnAction(id, action, data);
}

bool CXMLBrowserManager::GetData(XMLLogicToUIData& data) {
    if (!IsAllowShowXML()) return false;
    return CElementManager::GetInstance()->GetToUIData(data);
}

// A refusal skips just the drawing; the elements stay on the stack and a later call can show them.
void CXMLBrowserManager::UpdateWnd() {
    if (!IsAllowShowXML()) {
        app_log(XB_LOG_MODULE, 6, "XMLBrowser: no allow to display !\n");
        return;
    }
    XmlBrowserUI_UpdateWnd();
}

void CXMLBrowserManager::ShowMessageBox(XB_TIP_TYPE tip, unsigned ms) { XmlBrowserUI_ShowMessage(tip, ms); }

void CXMLBrowserManager::ExitMessageBox() { XmlBrowserUI_DestroyMessage(); }

void CXMLBrowserManager::OnDeleteElement(int id) { XmlBrowserUI_ExitXBDlg(id, false); }

void CXMLBrowserManager::PlayBeep() {
    if (talkLogic_SessionExist(false)) return;
    app_log(XB_LOG_MODULE, 6, "PlayBeep\n");
    voice_PlayTone((TONE_TYPE)4, 500, (CHANNEL_MODE)5, 1);
}

void CXMLBrowserManager::StopBeep() {
    app_log(XB_LOG_MODULE, 6, "StopBeep\n");
    voice_StopTone((TONE_TYPE)4);
}

bool CXMLBrowserManager::CancelDownLoad() { return CXMLBrowserLoadMng::GetInstance()->CancelLoad(); }

int CXMLBrowserManager::OnTimer(msgObject& msg) { return CElementStatus::OnTimer((UINT_PTR)msg.wParam) ? 1 : 0; }

// A 0 from Handle means the message was not one it knows, and it gets no reply; -1, a refused
// notify, is replied to just like 1.
int CXMLBrowserManager::ProcessMSG(msgObject& msg) {
    int reply = Handle(msg);
    if (reply != 0) msg.ReplyMessage(reply);
    return reply;
}

int CXMLBrowserManager::Handle(msgObject& msg) {
    app_log(XB_LOG_MODULE, 6, "Receive Message: (0x%X)\n", msg.message);
    auto* mng = GetInstance();
    if (msg.message == PHONE_MSG_XML_PUSH) {
        // A pushed object can dial, reset or reprovision: the user's consent
        // first; the gate posts the message again when it is given.
        if (!accessCtr_Process(&msg)) return 1;
        // The current stack is dropped after consent, so a refused push does not touch it here.
        mng->Exit();
        backlight_Reset();
        std::string name = xGetUniqueLoadName();
        // The numbers wrap after 200, so a file from an earlier round may still hold this name.
        plat_fs::Remove(name.c_str());
        if (plat_fs::Rename(kPushFile, name.c_str()) != 0) {
            app_log(XB_LOG_MODULE, 3, "Rename file (%s)to(%s) failed\n", kPushFile, name.c_str());
            mng->ShowMessageBox(XB_TIP_PARSE_FAIL, 3000);
            return 1;
        }
        app_log(XB_LOG_MODULE, 6, "Rename file (%s)to(%s)\n", kPushFile, name.c_str());
        LoadOwnFile(name);
        return 1;
    }
    if (msg.message == PHONE_MSG_XML_SIP_NOTIFY) {
        if (configParser_GetConfigInt("EnableSIPNotifyPushXML") != 1) {
            app_log(XB_LOG_MODULE, 4, "warning! not accept sip notify.\n");
            return -1;
        }
        const char* data = (const char*)msg.GetExtraData();
        int size = msg.GetExtraSize();
        if (!data || size <= 0) return -1;
        // The body ends at the first NUL, if there is one: 10 bytes starting with "<a/>" and a NUL
        // give size 4. The search is bounded by size, so the data needs no terminator.
        const void* nul = std::memchr(data, 0, (size_t)size);
        if (nul) size = (int)((const char*)nul - data);
        if (size == 0) return -1;
        // Asked after the setting and the body are checked, so the user is not bothered for a
        // message that would be dropped.
        if (!accessCtr_Process(&msg)) return -1;
        mng->Exit();
        backlight_Reset();
        std::string name = xGetUniqueLoadName();
        if (!plat_fs::WriteFile(name.c_str(), data, (size_t)size)) {
            app_log(XB_LOG_MODULE, 3, "write (%s) failed\n", name.c_str());
            mng->ShowMessageBox(XB_TIP_PARSE_FAIL, 3000);
            return 1;
        }
        LoadOwnFile(name);
        return 1;
    }
    return 0;
}

// ---- C entry points and adapters ----

void xmlbrowser_Init() { CXMLBrowserManager::GetInstance()->Init(); }

void xmlbrowser_Enter(const char* url, bool exitOthers) {
    auto* mng = CXMLBrowserManager::GetInstance();
    // Enter checks this too, but by then the GUI would already have been sent back to idle.
    if (!mng->IsAllowShowXML()) return;
    if (exitOthers && !talklogic_SessionExist()) UIManager_ReturnToIdle(false);
    mng->Enter(url, exitOthers);
}

void xmlbrowser_Exit() { CXMLBrowserManager::GetInstance()->Exit(); }

bool xmlbrowser_GetData(XMLLogicToUIData& data) { return CXMLBrowserManager::GetInstance()->GetData(data); }

bool xmlbrowser_OnAction(int id, XB_ACTION_TYPE action, void* data) {
    app_log(XB_LOG_MODULE, 6, "XB_ATCION_TYPE(%d)\n", (int)action);
    return CXMLBrowserManager::GetInstance()->OnAction(id, action, data);
}

bool xmlbrowser_ParseFile(const char*) { return CXMLBrowserManager::GetInstance()->IsAllowShowXML(); }

void xmlbrowser_HideXmlBrowser(bool hide) {
    if (hide) return;
    app_log(XB_LOG_MODULE, 6, "xmlbrowser_HideXmlBrowser UpdateWnd\n");
    CXMLBrowserManager::GetInstance()->UpdateWnd();
}

bool xmlbrowser_CancelDownload() { return CXMLBrowserManager::GetInstance()->CancelDownLoad(); }

std::string xmlbrowser_GetDefaultIcon(EXMLBrowserDefaultIconType) { return std::string(); }

void xmlbrowser_SetDefaultIcon(EXMLBrowserDefaultIconType, const std::string&) {}

bool xmlbrowser_LinekeyCallOut(int, bool) { return false; }

bool talklogic_CallOut(const char* number, const char* name, int account) {
    // A std::string must not be built from a null pointer, so null becomes empty text.
    return talkLogic_CallOut(std::string(number ? number : ""), std::string(name ? name : ""), account, nullptr);
}

bool talklogic_SessionExist() { return talkLogic_SessionExist(false); }
