// Call commands of an account, posted to its SIP client thread.
#include <cstring>
#include <string>

#include "Account.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"

namespace {

// "user@fe80::1" goes out as "user@[fe80::1]"; anything else unchanged. The
// caller's text is never written: the bracketed form is a new string.
std::string BracketIPv6Host(const char* target) {
    // Everything after the first '@' is tested as one address. A target without '@' has no host to
    // bracket and goes out as it came.
    std::string out(target);
    size_t at = out.find('@');
    if (at == std::string::npos) return out;
    std::string host = out.substr(at + 1);
    if (!netIsValidIPV6(host.c_str())) return out;
    return out.substr(0, at) + "@[" + host + "]";
}

}  // namespace

// False means the thread named by m_strLineThreadName could not be opened or the post failed. True
// says that the command was posted, not that the SIP client has acted on it.
bool CAccount::PostSIPClientThreadMsg(int msg, unsigned wParam, int lParam) {
    // A handle per message: the SIP stack may come and go between two posts.
    RIR_MsgQueueHelper::chThreadRemote thread;
    if (!thread.CreateRemoteThread(m_strLineThreadName.c_str())) return false;
    bool posted = thread.PostThreadMsg((UINT)msg, (WPARAM)wParam, (LPARAM)lParam);
    thread.DestroyRemoteThread();
    return posted;
}

bool CAccount::PostSIPClientThreadMsgEx(int msg, unsigned wParam, int lParam, int size, const void* data) {
    // Checked before the thread is opened. Null data is accepted with a size of 0 only.
    if (size < 0 || (size > 0 && !data)) return false;
    RIR_MsgQueueHelper::chThreadRemote thread;
    if (!thread.CreateRemoteThread(m_strLineThreadName.c_str())) return false;
    bool posted = thread.PostThreadMsgEx((UINT)msg, (WPARAM)wParam, (LPARAM)lParam, size, data);
    thread.DestroyRemoteThread();
    return posted;
}

// A special account counts as refreshed without a message being posted, while a disabled one
// reports false.
bool CAccount::RefreshAccountState() {
    if (IsSpecialAccount()) return true;
    if (m_eLineState == LS_DISABLE) return false;
    return PostSIPClientThreadMsg(SIP_MSG_REFRESH_REGISTER, (unsigned)m_iAccountId, 0);
}

bool CAccount::CallInvite(int callId, CALL_AV_TYPE type, int flags, const char* target) {
    if (!target) return false;
    // Resolved before packing: the default is -1, and adding that to flags of 8 would give 7,
    // spoiling flags and type alike. Type 1 with flags 8 packs as 9.
    if (type == CALL_AV_DEFAULT) type = GetDefaultCallMode();
    std::string text = BracketIPv6Host(target);
    // The type sits in the two lowest bits below the sender's flags.
    int lParam = (int)((unsigned)type + (unsigned)flags);
    // The size counts the closing NUL, so the text arrives terminated.
    return PostSIPClientThreadMsgEx(SIP_MSG_INVITE, (unsigned)callId, lParam, (int)text.size() + 1, text.c_str());
}

bool CAccount::CallHangUp(int callId) { return PostSIPClientThreadMsg(SIP_MSG_HANGUP, (unsigned)callId, 0); }

// Accounts other than PSTN get event numbers: '7' becomes 7, '*' 10, '#' 11 and 'D' 15. Other
// values pass unchanged, which SendIFrameRequest relies on for its 20. A PSTN account gets the key
// value as given.
bool CAccount::SendDTMF(int callId, int key) {
    int code = key;
    if (!IsPSTNAccount()) {
        if (key >= '0' && key <= '9')
            code = key - '0';
        else if (key == '*')
            code = 10;
        else if (key == '#')
            code = 11;
        else if (key >= 'A' && key <= 'D')
            code = 12 + (key - 'A');
    }
    return PostSIPClientThreadMsg(SIP_MSG_DTMF, (unsigned)callId, code);
}

bool CAccount::SendIFrameRequest(int callId) {
    std::string data = configParser_GetConfigString("IFrameData");
    if (data.empty()) return SendDTMF(callId, 20);
    // Same message and event 20 as the plain form above, with the configured text attached. The
    // size leaves out the NUL, unlike the call targets.
    return PostSIPClientThreadMsgEx(SIP_MSG_DTMF, (unsigned)callId, 20, (int)data.size(), data.data());
}

bool CAccount::SetHold(int callId, bool hold, bool flag) {
    // Two switches share one word: hold adds 1 and flag adds 2, so a hold with the flag sends 3
    // and a release with it sends 2.
    return PostSIPClientThreadMsg(SIP_MSG_HOLD, (unsigned)callId, (hold ? 1 : 0) + (flag ? 2 : 0));
}

bool CAccount::AcceptCall(int callId, CALL_AV_TYPE type) {
    // Must come before the test below, where an unresolved -1 would be treated like types 0 and 2
    // and send 1.
    if (type == CALL_AV_DEFAULT) type = GetDefaultCallMode();
    int audioOnly = (type == CALL_AV_TYPE_1 || type == CALL_AV_PSTN) ? 0 : 1;
    return PostSIPClientThreadMsg(SIP_MSG_ACCEPT, (unsigned)callId, audioOnly);
}

bool CAccount::RefuseCall(int callId) { return PostSIPClientThreadMsg(SIP_MSG_REFUSE, (unsigned)callId, 0); }

bool CAccount::RequestForward(int callId, const char* target) {
    if (!target) return false;
    std::string text = BracketIPv6Host(target);
    return PostSIPClientThreadMsgEx(SIP_MSG_FORWARD, (unsigned)callId, 0, (int)text.size() + 1, text.c_str());
}

bool CAccount::RequestTransfer(int callId, int mode, const char* target) {
    if (!target) return false;
    std::string text = BracketIPv6Host(target);
    return PostSIPClientThreadMsgEx(SIP_MSG_TRANSFER, (unsigned)callId, mode, (int)text.size() + 1, text.c_str());
}

bool CAccount::SendTextMessage(const char* target, const char* text) {
    if (!target || !text) return false;
    // The receiver splits text and target by the two lengths.
    std::string data = std::string(text) + target;
    // "hi" to "100" goes out as "hi100" with lengths 2 and 3 and a size of 6, the NUL included.
    return PostSIPClientThreadMsgEx(SIP_MSG_TEXT_MESSAGE, (unsigned)strlen(text), (int)strlen(target),
                                    (int)data.size() + 1, data.c_str());
}

bool CAccount::ControlVideoType(int callId, int type) {
    return PostSIPClientThreadMsg(SIP_MSG_VIDEO_TYPE, (unsigned)callId, type);
}

bool CAccount::ControlAD(int callId, bool on) {
    return PostSIPClientThreadMsg(SIP_MSG_CONTROL_AD, (unsigned)callId, on ? 1 : 0);
}

bool CAccount::SendOEMFlash(int callId) { return PostSIPClientThreadMsg(SIP_MSG_OEM_FLASH, (unsigned)callId, 0); }

bool CAccount::SendInfoRequest(int wParam, int size, const void* data) {
    return PostSIPClientThreadMsgEx(SIP_MSG_INFO, (unsigned)wParam, 0, size, data);
}
