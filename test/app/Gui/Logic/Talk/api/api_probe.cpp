// Takes the address of every call-control entry point with its exact type,
// from a library of its own, so a changed signature or a missing overload
// fails to build or to load.
#include "api_probe.h"

#include <string>

#include "TalkHelpers.h"
#include "talklogic_api.h"

namespace {

// Pairs a label with the address of each listed call-control function, so a test in another
// library can check that they resolve. Each row spells out the function type F, and the argument
// has to convert to exactly F*. That type picks the right function where a name is overloaded and
// stops the build when a return type or parameter differs from the header. Taking the address also
// makes this library refer to the symbol, so a declaration without a definition shows at link or
// load time. The typed pointer is then erased, which lets functions of all these types share one
// vector.
template <typename F>
ApiEntry Entry(const char* name, F* function) {
    // C++ allows this cast between function pointer types, but calling through the result would be
    // undefined because the signature no longer matches. The erased pointer is good for a null
    // check, for comparison, or for casting back to its own type first.
    return ApiEntry{name, reinterpret_cast<void (*)()>(function)};
}

}  // namespace

// Builds a fresh vector on each call; the labels are string literals, so the stored pointers need
// no owner. The link test puts labels and addresses into sets and fails on a repeat, so an
// overload needs a label of its own, as in "talkLogic_CallOut(number)" beside
// "talkLogic_CallOut(key)", and no function may be listed twice.
std::vector<ApiEntry> ProbeTalkApi() {
    using String = const std::string&;
    // Default arguments are not part of a function's type, so a row must name all parameters even
    // where callers pass fewer. The number form of talkLogic_CallOut is listed with four, though
    // it can be called with three. Return types count as well: the two talkLogic_BlindTransfer
    // rows differ in result and parameters, and giving one the other's result would not compile.
    return {
        // Queries.
        Entry<int()>("talkLogic_GetFocusedSessionID", &talkLogic_GetFocusedSessionID),
        Entry<int(int)>("talkLogic_GetSessionStateBySessionID", &talkLogic_GetSessionStateBySessionID),
        Entry<bool(bool)>("talkLogic_SessionExist", &talkLogic_SessionExist),
        Entry<bool()>("talkLogic_IsInTalk", &talkLogic_IsInTalk),
        Entry<bool()>("talkLogic_IsSessionInTalking", &talkLogic_IsSessionInTalking),
        Entry<bool()>("talkLogic_IsSessionCallIncoming", &talkLogic_IsSessionCallIncoming),
        Entry<bool()>("talkLogic_IsSessionPlayingRing", &talkLogic_IsSessionPlayingRing),
        Entry<bool()>("talkLogic_IsAllSessionRinging", &talkLogic_IsAllSessionRinging),
        Entry<bool()>("talkLogic_GetMuteStatus", &talkLogic_GetMuteStatus),
        Entry<bool(int)>("talkLogic_IsPlayKeyDTMF", &talkLogic_IsPlayKeyDTMF),
        Entry<void(bool&, bool&)>("talkLogic_GetTalkAndColorRingbackStatus", &talkLogic_GetTalkAndColorRingbackStatus),
        Entry<CCallInfo*()>("talkLogic_GetIncomingCallInfo", &talkLogic_GetIncomingCallInfo),
        Entry<bool(std::string&)>("talkLogic_GetIncomingCallNum", &talkLogic_GetIncomingCallNum),
        Entry<bool(int, std::string&, std::string&)>("talkLogic_GetRemoteInfoByCallID", &talkLogic_GetRemoteInfoByCallID),
        Entry<int(int, int, DataLogic2UI&)>("talkLogic_GetDataByAccountBlaIndex", &talkLogic_GetDataByAccountBlaIndex),
        Entry<int()>("talklogic_GetNumberOfAllowTranTo", &talklogic_GetNumberOfAllowTranTo),
        // Calls.
        Entry<bool(String, String, int, CallOut_Param*)>("talkLogic_CallOut(number)", &talkLogic_CallOut),
        Entry<bool(void*)>("talkLogic_CallOut(key)", &talkLogic_CallOut),
        Entry<bool(int, int)>("talkLogic_CallOutBySCALine", &talkLogic_CallOutBySCALine),
        Entry<void()>("talkLogic_CallReturn", &talkLogic_CallReturn),
        Entry<int(String, String, CDssKeyBindSession*)>("talkLogic_CallPagingOut", &talkLogic_CallPagingOut),
        Entry<int()>("talkLogic_RestartWaitPaging", &talkLogic_RestartWaitPaging),
        Entry<int(int, bool)>("talkLogic_PagingTalkSwitch", &talkLogic_PagingTalkSwitch),
        // Existing calls.
        Entry<bool(int)>("talkLogic_AnswerCall", &talkLogic_AnswerCall),
        Entry<bool()>("talkLogic_AcceptIncomingCall", &talkLogic_AcceptIncomingCall),
        Entry<bool(int)>("talkLogic_ExitSession", &talkLogic_ExitSession),
        Entry<void()>("talkLogic_ExitFocusSession", &talkLogic_ExitFocusSession),
        Entry<bool(int)>("talkLogic_HoldSession", &talkLogic_HoldSession),
        Entry<bool(int)>("talkLogic_UnHoldSession", &talkLogic_UnHoldSession),
        Entry<void(String)>("talkLogic_BlindTransfer(number)", &talkLogic_BlindTransfer),
        Entry<bool(int, const char*)>("talkLogic_BlindTransfer(call)", &talkLogic_BlindTransfer),
        Entry<void(String)>("talkLogic_AttendedTransfer", &talkLogic_AttendedTransfer),
        // Screens and keys.
        Entry<int(int, TALK_ACTION_TYPE, unsigned int, int, void*)>("talkLogic_UIEvent", &talkLogic_UIEvent),
        Entry<void(bool)>("talkLogic_SwitchFocusSession", &talkLogic_SwitchFocusSession),
        Entry<bool(int)>("talkLogic_SetFocusSessionByID", &talkLogic_SetFocusSessionByID),
        Entry<void(String, int, TALK_CALLOUT_TYPE)>("talkLogic_EnterDialUI(number)", &talkLogic_EnterDialUI),
        Entry<void(void*)>("talkLogic_EnterDialUI(key)", &talkLogic_EnterDialUI),
        Entry<void(int, int)>("talkLogic_EnterPredialUI", &talkLogic_EnterPredialUI),
        Entry<void(const RIR_StringHelper::chReferenceStringT<char>&, int)>("talkLogic_EnterRetrieveParkUI",
                                                                             &talkLogic_EnterRetrieveParkUI),
        Entry<bool(int)>("talkLogic_OnKeyPress", &talkLogic_OnKeyPress),
        // Caller pictures.
        Entry<CSipPicAction*(const char*, const char*)>("talklogic_CreateSipPicAction", &talklogic_CreateSipPicAction),
        Entry<void(CSipPicAction*)>("talklogic_DestroySipPicAction", &talklogic_DestroySipPicAction),
        // Message handlers.
        Entry<int(msgObject&)>("talk_ProcessTimer", &talk_ProcessTimer),
        Entry<int(msgObject&)>("talk_ProcessSIPMsg", &talk_ProcessSIPMsg),
        Entry<int(msgObject&)>("talk_GetWorkStatus", &talk_GetWorkStatus),
        Entry<int(msgObject&)>("talk_ProcessCableMSG", &talk_ProcessCableMSG),
        Entry<int(msgObject&)>("talk_ConfigChangeMSG", &talk_ConfigChangeMSG),
        Entry<int(msgObject&)>("talk_ProcessUpdateMsg", &talk_ProcessUpdateMsg),
        Entry<int(msgObject&)>("talk_ProcessPhoneMsg", &talk_ProcessPhoneMsg),
    };
}
