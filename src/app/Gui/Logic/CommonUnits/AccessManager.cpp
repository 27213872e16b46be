/*
 * Screens messages by their id and keeps one request in m_held until the user has decided.
 * ProcessMsg either lets a message pass, drops it, or stores it and then shows the question or
 * sends the UI back to idle. SetPermissions posts the stored request to "app_Dalmor" if a question
 * was open and the user agreed, and empties the store in either case. The accessCtr_ functions
 * reach all this through the single instance.
 */
#include "AccessManager.h"

#include <cstring>

#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "gui/idle_screen.h"
#include "gui/ui_manager.h"
#include "msgdefs/msgdefs.h"
#include "talklogic_api.h"

namespace {
bool IsScreened(UINT id) {
    return id == PHONE_MSG_MAKE_CALL || id == PHONE_MSG_ACTION_URI || id == PHONE_MSG_ACTION_URI_2 ||
           id == PHONE_MSG_ACTION_URI_3 || id == PHONE_MSG_XML_PUSH || id == PHONE_MSG_XML_SIP_NOTIFY;
}

// The remote-call forms in which call control names the caller with
// "DisplayNameValue".
bool HasAssistData(const ActionURIMsg& request) {
    // 1000 lies between the two ranges and does not count. The cast turns a negative value into a
    // huge one, which fails both tests.
    unsigned form = (unsigned)request.wParam;
    return request.message == PHONE_MSG_MAKE_CALL && ((form >= 91 && form <= 999) || (form >= 1001 && form <= 1999));
}
}  // namespace

CAccessManager* CAccessManager::GetInstance() {
    static CAccessManager manager;
    return &manager;
}

bool CAccessManager::ProcessMsg(msgObject& msg) {
    if (!IsScreened(msg.message)) return true;
    CU_INFO("CAccessManager::ProcessMsg:0X%x, wParam:%d, lParam:%d\n", msg.message, (int)msg.wParam, (int)msg.lParam);
    if (configParser_GetConfigInt("AURIShowMsgBoxEnable") == 0) {
        CU_INFO("CAccessManager: Allow to Remote Control !\n");
        return true;
    }
    // Requests are not queued: while a question is open or a call session exists, a further one is
    // dropped and m_held stays as it is.
    if (m_iWaiting || talkLogic_SessionExist(false)) {
        CU_INFO("CAccessManager: Ignore Request On Waiting Authorization !\n");
        return false;
    }
    m_iDelayNotify = 1;
    m_held.message = msg.message;
    m_held.wParam = msg.wParam;
    m_held.lParam = msg.lParam;
    // The extra data need not end in a NUL: read it within its size.
    const char* data = (const char*)msg.GetExtraData();
    size_t size = data ? (size_t)msg.GetExtraSize() : 0;
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    // No data gives an empty text, and a NUL inside the data ends it: the five bytes "ab\0cd" give
    // "ab". Without a NUL the full size is taken.
    m_held.text.assign(data ? data : "", nul ? (size_t)((const char*)nul - data) : size);
    // CacheAssistData writes this field just for some forms, so the value of an earlier request
    // has to go first.
    m_held.assist.clear();
    CacheAssistData(m_held);
    if (UIManager_IsInIdle()) {
        IdleScreenUI_PopupRemoteControlMessage();
        m_iWaiting = 1;
        m_iDelayNotify = 1;
    } else {
        UIManager_ReturnToIdle(false);
    }
    return false;
}

void CAccessManager::SetPermissions(int allow) {
    if (m_iWaiting && allow) {
        if (configParser_GetConfigString("AURILimitIP").empty()) configParser_SetConfigString("AURILimitIP", "any");
        // Later requests, and the one posted now, pass without a question.
        configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);
        // "DisplayNameValue" is one shared setting that may have changed while the question was
        // open. It is put back before the post, so that the receiver finds the caller of this
        // request.
        RestoreAssistData(m_held);
        // The size plus 1 sends the terminating NUL along, so an empty text goes out as one byte.
        msgPostMsgToThreadEx(msgGetThreadByName("app_Dalmor"), m_held.message, m_held.wParam, m_held.lParam,
                             (int)m_held.text.size() + 1, m_held.text.c_str());
    }
    // This leaves m_iDelayNotify alone; that flag has its own ClearDelayNotifyFlag.
    Clear();
    m_iWaiting = 0;
}

void CAccessManager::CacheAssistData(ActionURIMsg& request) {
    if (HasAssistData(request)) request.assist = configParser_GetConfigString("DisplayNameValue");
}

void CAccessManager::RestoreAssistData(const ActionURIMsg& request) {
    if (HasAssistData(request)) configParser_SetConfigString("DisplayNameValue", request.assist.c_str());
}

void CAccessManager::Clear() { m_held = ActionURIMsg(); }

bool accessCtr_Process(void* msg) {
    // A null message counts as not allowed.
    return msg && CAccessManager::GetInstance()->ProcessMsg(*(msgObject*)msg);
}

void accessCtr_SetPermissions(bool allow) { CAccessManager::GetInstance()->SetPermissions(allow); }

bool accessCtr_NeedRequest() { return CAccessManager::GetInstance()->IsDelayNotify() == 1; }

void accessCtr_ClearDelayNotifyFlag() { CAccessManager::GetInstance()->ClearDelayNotifyFlag(); }
