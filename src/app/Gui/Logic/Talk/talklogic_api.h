// Call control's public header: the records other libraries and the GUI
// exchange with it, and its flat entry points.
#pragma once

#include <cstring>
#include <list>
#include <string>

#include "CallInfo.h"
#include "RIRLib.h"
#include "rir/rir_msg.h"

enum SESSION_STATE : int {
    SESSION_UNKNOWN = 0,
    SESSION_PREDIAL = 1,
    SESSION_DIALING = 2,
    SESSION_PRETRAN = 3,
    SESSION_RETRIEVE_PARK = 5,
    SESSION_CONNECTING = 6,
    SESSION_RINGBACK = 7,
    SESSION_CONNECTING_TRAN = 8,
    SESSION_RINGBACK_TRAN = 9,
    SESSION_RINGING = 10,
    SESSION_TALKING = 11,
    SESSION_TALKING_TRAN = 12,
    SESSION_FINISHED = 13,
    SESSION_NETCONF_CONNECT = 14,
    SESSION_NETCONF = 15,
    SESSION_LOCALCONF = 18,
    SESSION_BETRANSFERRED = 19,
    SESSION_AUTO_REDIAL = 20,
    SESSION_RECALL = 21,
    SESSION_PARK_NOTIFY = 22,
};

// UI actions of the talk screens (wActionParam/lActionParam per action); 41
// and values above 49 are not acted on.
enum TALK_ACTION_TYPE : int {
    TALK_ACTION_KEYPRESS = 1,       // wparam key code, data the input text
    TALK_ACTION_TEXT_CHANGE = 2,    // data the input text
    TALK_ACTION_SEND = 3,           // confirm the entered number
    TALK_ACTION_DIRECT_PICKUP = 4,  // call out the entered number as a directed pickup
    TALK_ACTION_PICKUP_CODE = 5,    // call out with a pickup code of the account
    TALK_ACTION_CANCEL = 6,         // cancel or end
    TALK_ACTION_NEWCALL = 7,
    TALK_ACTION_ANSWER = 8,
    TALK_ACTION_REFUSE = 9,
    TALK_ACTION_SILENCE = 10,
    TALK_ACTION_FORWARD = 11,  // enter the forward target of a ringing call
    TALK_ACTION_HOLD = 12,
    TALK_ACTION_RESUME = 13,
    TALK_ACTION_SWAP = 14,
    TALK_ACTION_MUTE = 15,
    TALK_ACTION_TRANSFER = 16,
    TALK_ACTION_CONFERENCE = 17,
    TALK_ACTION_SPLIT = 18,         // split the local conference
    TALK_ACTION_VIDEO_RECT = 19,    // move or resize the video windows
    TALK_ACTION_FOCUS_CHANGE = 20,  // wparam the session id
    TALK_ACTION_VIDEO_ON = 21,
    TALK_ACTION_VIDEO_OFF = 22,
    TALK_ACTION_OK = 23,  // dismiss an alert or a pending timer
    TALK_ACTION_VOLUME_CHANGE = 24,
    TALK_ACTION_RING_REPLAY = 25,
    TALK_ACTION_VIDEO_PHONE = 26,  // wparam not 0: the call is a video phone
    TALK_ACTION_DOOR_CAMERA = 27,
    TALK_ACTION_OPEN_DOOR = 28,
    TALK_ACTION_REDIAL = 29,
    TALK_ACTION_GROUP_LISTEN = 30,
    TALK_ACTION_PUBLIC_HOLD = 31,
    TALK_ACTION_PRIVATE_HOLD = 32,
    TALK_ACTION_KEY_HOLD = 33,
    TALK_ACTION_STOP_TIMERS = 34,  // the dial screen's automatic dial, quit and hot-line timers
    TALK_ACTION_ACCOUNT_CHANGE = 35,
    TALK_ACTION_CONFIRM = 36,  // as 3
    TALK_ACTION_REMOVE_PARTY = 37,
    TALK_ACTION_FAR_MUTE = 38,
    TALK_ACTION_CONF_MANAGER = 39,
    TALK_ACTION_CONF_RETURN = 40,
    TALK_ACTION_PARK = 42,
    TALK_ACTION_GROUP_PARK = 43,
    TALK_ACTION_RETRIEVE_PARK = 44,
    TALK_ACTION_FLASH = 45,
    TALK_ACTION_VOICEMAIL = 46,
    TALK_ACTION_CALL_CENTER_INFO = 47,
    TALK_ACTION_ALERT_OK = 48,  // as 23
    TALK_ACTION_TRANSFER_TO_SESSION = 49,
};

enum UPDATE_REASON { UPDATE_DEFAULT = 0, UPDATE_MUTE = 1, UPDATE_HOLD = 2, UPDATE_VIDEO = 3 };

struct DataUI2Logic {
    TALK_ACTION_TYPE eAction = (TALK_ACTION_TYPE)0;
    unsigned int wActionParam = 0;
    int lActionParam = 0;
    void* pData = nullptr;  // std::string* for actions 1 and 2, DataActionNumber* for 3, 4, 42, 44
};

// The number (and name) an action carries, when it carries one.
struct DataActionNumber {
    std::string number;
    std::string name;
};

struct DataLogic2UI {
    int iSessionID = -1;
    std::string strSessionUIName;
    UPDATE_REASON eUpateReason = UPDATE_DEFAULT;
    bool bRingInVideoConf = false;
    void* pData = nullptr;
};

// Dial-screen record (dial, pre-forward and park screens).
struct DataDial {
    int iDialMode = 0;  // 2 pre-forward of a ringing call
    std::string strNumber;
    CCallInfo* pCallInfo = nullptr;
    int iKeyCode = 255;
    bool bTLS = false;
    std::list<CCallInfo*> listTranTargets;
};

// Ringing-screen record.
struct DataRing {
    bool m_bShowCallInfo = false;
    bool m_bRecall = false;
    bool m_bShowSilence = false;
    std::string m_strDisplay;  // forwarded-by display name
    std::string m_strNumber;   // forwarded-by number
    CCallInfo* m_pCallInfo = nullptr;
};

// Call-centre details of a ringing call; numbers -1 when absent.
struct CallCenterInfo {
    std::string m_strUserId;
    std::string m_strCallCenterName;
    int m_iCallsInQueue = -1;
    int m_iWaitTime = -1;
    int m_iLongestWaitingTime = -1;
    void Reset() { *this = CallCenterInfo(); }
};

// Talk-screen record.
struct DataTalking2UI {
    unsigned m_iKind = 0;  // 0 talking, 1 transfer pending, 2 in a transfer, 3 transferred pair, 4 network conference
    bool m_bAllowTransfer = true;
    bool m_bAllowConference = true;
    bool m_bAllowSwap = false;
    bool m_bTransferFailed = false;
    bool m_bParkFailed = false;
    RIR_StringHelper::chReferenceStringT<char> m_strParkFailed;
    CCallInfo* m_pCallInfo = nullptr;
    bool m_bSRTP = false;
};

// Local-conference screen record.
struct DataLocalConf {
    int m_iKind = 0;
    std::list<CCallInfo*> m_listCallInfo;  // the parties' calls, in party order
    bool m_bAllSecure = false;
};

// Video rectangles of a local conference (action 19): the parties' remote
// rectangles in party order, then the local one.
struct DataConfVideo {
    std::list<chRect> listRemote;
    chRect rcLocal{0, 0, 0, 0};
};

struct Error_Info {
    int iErrorCode = -1;
    std::string strErrorText;
};

// The park notice's screen record.
struct DataParkNotify {
    RIR_StringHelper::chReferenceStringT<char> strNumber;
    RIR_StringHelper::chReferenceStringT<char> strDisplay;
};

// The extra data of the park notice (0x9FD): number bytes, NUL, display
// bytes, NUL; each text at most 255 bytes, cut at a UTF-8 character boundary.
inline std::string EncodeParkNotify(const RIR_StringHelper::chReferenceStringT<char>& number,
                                    const RIR_StringHelper::chReferenceStringT<char>& display) {
    auto cut = [](const char* text, size_t length) {
        if (length > 255) {
            length = 255;
            while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80) --length;
        }
        return std::string(text, length);
    };
    std::string out = cut(number, (size_t)number.GetLength());
    out.push_back('\0');
    out += cut(display, (size_t)display.GetLength());
    out.push_back('\0');
    return out;
}

inline bool DecodeParkNotify(const void* data, int size, DataParkNotify& out) {
    if (!data || size < 2) return false;
    const char* p = (const char*)data;
    if (p[size - 1] != '\0') return false;
    const char* first = (const char*)memchr(p, '\0', (size_t)size);
    if (first == p + size - 1) return false;  // only one NUL
    size_t numberLength = (size_t)(first - p);
    size_t displayLength = (size_t)size - numberLength - 2;
    if (memchr(first + 1, '\0', displayLength)) return false;  // bytes after the second NUL
    if (numberLength > 255 || displayLength > 255) return false;
    out.strNumber = RIR_StringHelper::chReferenceStringT<char>(p, (int)numberLength);
    out.strDisplay = RIR_StringHelper::chReferenceStringT<char>(first + 1, (int)displayLength);
    return true;
}

// Optional parameters of a call out, held by value in every bindable DSS key.
class CallOut_Param {
public:
    int iBLFIndex = -1;
    unsigned char uFlags = 0;
    RIR_StringHelper::chReferenceStringT<char> strLocalNumber;
    bool bUseDialPlan = true;
    int iCallOutType = -1;
    RIR_StringHelper::chReferenceStringT<char> strCode;
    RIR_StringHelper::chReferenceStringT<char> strPreDTMF;
};

struct BLAConnect_Param {
    std::string strNumber;
    std::string strDisplayName;
    CallOut_Param tParam;
};

// Handlers registered by CTalklogicManager::Init.
int talk_ProcessTimer(msgObject& msg);
int talk_ProcessSIPMsg(msgObject& msg);
int talk_GetWorkStatus(msgObject& msg);
int talk_ProcessCableMSG(msgObject& msg);
int talk_ConfigChangeMSG(msgObject& msg);
int talk_ProcessUpdateMsg(msgObject& msg);
int talk_ProcessPhoneMsg(msgObject& msg);

// Entry points of the GUI and the other libraries (on "app_Dalmor").
int talkLogic_UIEvent(int sessionId, TALK_ACTION_TYPE action, unsigned int wparam, int lparam, void* data);
void talkLogic_SwitchFocusSession(bool forward);
bool talkLogic_SetFocusSessionByID(int sessionId);
int talkLogic_GetFocusedSessionID();
int talkLogic_GetSessionStateBySessionID(int sessionId);
bool talkLogic_ExitSession(int callId);
void talkLogic_ExitFocusSession();
bool talkLogic_HoldSession(int callId);
bool talkLogic_UnHoldSession(int callId);
bool talkLogic_IsInTalk();
CCallInfo* talkLogic_GetIncomingCallInfo();
bool talkLogic_GetIncomingCallNum(std::string& out);
bool talkLogic_GetRemoteInfoByCallID(int callId, std::string& user, std::string& server);
int talkLogic_GetDataByAccountBlaIndex(int accountId, int appearanceIndex, DataLogic2UI& out);
int talklogic_GetNumberOfAllowTranTo();

// A visible session exists; with the flag, not when every one is an auto-redial session.
bool talkLogic_SessionExist(bool ignoreAutoRedial);
// The focused call talks (true for a conference or no single focused session).
bool talkLogic_IsSessionInTalking();
bool talkLogic_IsAllSessionRinging();
// Call control's microphone mute.
bool talkLogic_GetMuteStatus();
// The focused dial routine plays a DTMF tone for the key.
bool talkLogic_IsPlayKeyDTMF(int key);
// Whether the focused call talks and whether it has colour ringback; outputs
// no rule names keep the caller's values.
void talkLogic_GetTalkAndColorRingbackStatus(bool& talking, bool& colourRingback);

// Call out: a number on an account (-1: chosen), a DSS key, a shared-line
// appearance, the last caller again.
bool talkLogic_CallOut(const std::string& number, const std::string& name, int accountId,
                       CallOut_Param* param = nullptr);
bool talkLogic_CallOut(void* key);
bool talkLogic_CallOutBySCALine(int accountId, int index);
void talkLogic_CallReturn();

// Incoming calls: answer by call id or the focused ringing call.
bool talkLogic_AnswerCall(int callId);
bool talkLogic_AcceptIncomingCall();
bool talkLogic_IsSessionCallIncoming();
bool talkLogic_IsSessionPlayingRing();

// Multicast paging: a page out (true when its session was created), waiting
// pages offered again, a page's streaming switched.
class CDssKeyBindSession;
int talkLogic_CallPagingOut(const std::string& label, const std::string& address, CDssKeyBindSession* key);
int talkLogic_RestartWaitPaging();
int talkLogic_PagingTalkSwitch(int callId, bool start);

// Dial screens: a number typed elsewhere, a DSS key, a digit on the idle
// screen, park retrieval; a key the GUI saw outside the talk screen.
void talkLogic_EnterDialUI(const std::string& number, int accountId, TALK_CALLOUT_TYPE type);
void talkLogic_EnterDialUI(void* key);
void talkLogic_EnterPredialUI(int keyCode, int unused);
void talkLogic_EnterRetrieveParkUI(const RIR_StringHelper::chReferenceStringT<char>& number, int accountId);
bool talkLogic_OnKeyPress(int key);

// Transfers of a talking call: blind from the focused call (the others held)
// or from the call with that id, and attended through a consultation call.
void talkLogic_BlindTransfer(const std::string& number);
bool talkLogic_BlindTransfer(int callId, const char* number);
void talkLogic_AttendedTransfer(const std::string& number);
