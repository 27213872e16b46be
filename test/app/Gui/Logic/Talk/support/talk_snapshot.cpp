/*
 * Turns the untyped records handed to the GUI functions into named text fields that a test can
 * match in the transcript, and checks that a screen's record has the layout its dialog reads.
 * InstallTalkSnapshots ties one callback to each GUI function name, and each callback casts its
 * void pointer to the record of that function. For a screen the dialog name then decides how the
 * inner record is read, both when it is listed and when it is checked. Both screen callbacks also
 * look the session up in the live session list, so what they give depends on its state at that
 * moment.
 */
#include "talk_snapshot.h"

#include <string>

#include "Account/Account.h"
#include "BaseSession.h"
#include "ConnectingRoutine.h"
#include "FinishedRoutine.h"
#include "RingingRoutine.h"
#include "SessionManager.h"
#include "host/gui_state.h"
#include "host/recorder.h"
#include "talklogic_api.h"

namespace talktest {
namespace {
using host::gui::RecordFields;

std::string N(long v) { return std::to_string(v); }
std::string Q(const std::string& s) { return host::Quote(s); }

// The dialog name alone picks the cast of pData, so a name paired with another record would be
// read with the wrong layout. Fields come out in the order they are pushed and test patterns rely
// on it, for example user="alice" before number="1001" display="Bob".
RecordFields Screen(const void* p) {
    const DataLogic2UI* d = static_cast<const DataLogic2UI*>(p);
    RecordFields f = {{"session", N(d->iSessionID)},
                      {"dialog", Q(d->strSessionUIName)},
                      {"reason", N(d->eUpateReason)},
                      {"videoconf", d->bRingInVideoConf ? "1" : "0"}};
    // These fields come from the session's call, not from the handed record. They are left out
    // when the session is gone, is not a CSingleSession or has no call.
    auto* single = dynamic_cast<CSingleSession*>(CSessionManager::GetInstance()->GetSession(d->iSessionID));
    if (CCallInfo* call = single ? single->GetCallInfo() : nullptr) {
        f.push_back({"call", N(call->m_iCallId)});
        // A call without an account still lists user, as an empty text.
        f.push_back({"user", Q(call->m_pSipAccount ? call->m_pSipAccount->GetUserName() : "")});
        f.push_back({"remote", Q(call->m_tRemoteInfo.m_strName)});
        f.push_back({"display", Q(call->m_tRemoteInfo.m_strDisplayName)});
        f.push_back({"photo", Q(call->m_strRemotePhoto)});
    }
    if (!d->pData) return f;
    if (d->strSessionUIName == "CDlgParkNotifyUI") {
        const DataParkNotify* n = static_cast<const DataParkNotify*>(d->pData);
        f.push_back({"number", Q((const char*)n->strNumber)});
        // This can be the second display on the line: the earlier one is the call's remote name,
        // this one is the record's text. A pattern tells them apart by the number in front of this
        // one.
        f.push_back({"display", Q((const char*)n->strDisplay)});
    } else if (d->strSessionUIName == "CDlgFinishedUI") {
        const DataCallFinished* n = static_cast<const DataCallFinished*>(d->pData);
        f.push_back({"failed", n->bFailed ? "1" : "0"});
        f.push_back({"text", Q(n->strText)});
        f.push_back({"newcall", n->bAllowNewCall ? "1" : "0"});
        f.push_back({"redial", n->bAutoRedial ? "1" : "0"});
        // The redial record is listed only while redial=1; otherwise the line ends at redial=0.
        if (n->bAutoRedial) {
            f.push_back({"remaining", N(n->tRedial.iRemainTimes)});
            f.push_back({"interval", N(n->tRedial.iInterval)});
            f.push_back({"status", N(n->tRedial.iStatus)});
        }
    } else if (d->strSessionUIName == "CDlgConnectUI") {
        const DataConnect* n = static_cast<const DataConnect*>(d->pData);
        f.push_back({"tranleg", n->bTranLeg ? "1" : "0"});
        f.push_back({"tls", n->bTLS ? "1" : "0"});
        f.push_back({"state", N(n->iSessionState)});
    } else if (d->strSessionUIName == "CDlgRingingUI") {
        const DataRing* n = static_cast<const DataRing*>(d->pData);
        f.push_back({"recall", n->m_bRecall ? "1" : "0"});
        f.push_back({"silence", n->m_bShowSilence ? "1" : "0"});
        f.push_back({"fwddisplay", Q(n->m_strDisplay)});
        f.push_back({"fwdnumber", Q(n->m_strNumber)});
    } else if (d->strSessionUIName == "CDlgDialingUI") {
        const DataDial* n = static_cast<const DataDial*>(d->pData);
        f.push_back({"mode", N(n->iDialMode)});
        f.push_back({"number", Q(n->strNumber)});
        f.push_back({"key", N(n->iKeyCode)});
        f.push_back({"tls", n->bTLS ? "1" : "0"});
        // Other modes have no targets field at all, rather than targets=0.
        if (n->iDialMode == 3) f.push_back({"targets", N((long)n->listTranTargets.size())});
    } else if (d->strSessionUIName == "CDlgACDCallInfo") {
        const CallCenterInfo* n = static_cast<const CallCenterInfo*>(d->pData);
        f.push_back({"user", Q(n->m_strUserId)});
        f.push_back({"centre", Q(n->m_strCallCenterName)});
        f.push_back({"queue", N(n->m_iCallsInQueue)});
        f.push_back({"wait", N(n->m_iWaitTime)});
        f.push_back({"longest", N(n->m_iLongestWaitingTime)});
    } else if (d->strSessionUIName == "CDlgTalkingUI") {
        const DataTalking2UI* n = static_cast<const DataTalking2UI*>(d->pData);
        f.push_back({"kind", N((long)n->m_iKind)});
        f.push_back({"tran", n->m_bAllowTransfer ? "1" : "0"});
        f.push_back({"conf", n->m_bAllowConference ? "1" : "0"});
        f.push_back({"swap", n->m_bAllowSwap ? "1" : "0"});
        f.push_back({"tranfailed", n->m_bTransferFailed ? "1" : "0"});
        f.push_back({"parkfailed", n->m_bParkFailed ? "1" : "0"});
        f.push_back({"parktext", Q((const char*)n->m_strParkFailed)});
        f.push_back({"srtp", n->m_bSRTP ? "1" : "0"});
        if (n->m_pCallInfo) {
            f.push_back({"hold", n->m_pCallInfo->m_bLocalHold ? "1" : "0"});
            f.push_back({"held", n->m_pCallInfo->m_bHeld ? "1" : "0"});
            // A page's priority, 0 for a page this phone sends.
            if (n->m_pCallInfo->m_eCallType == CT_MULTICAST) f.push_back({"page", N(n->m_pCallInfo->m_iCallId)});
        }
    } else if (d->strSessionUIName == "CDlgConferenceUI" || d->strSessionUIName == "CDlgConfManagerUI") {
        const DataLocalConf* n = static_cast<const DataLocalConf*>(d->pData);
        std::string calls;
        // Ids 5 and 6 give calls="5,6" and an empty list gives an empty text. The parentheses
        // matter: without them the id would belong to the comma's branch only, the first pass
        // would add nothing, and calls would stay empty for every later id too.
        for (const CCallInfo* call : n->m_listCallInfo) calls += (calls.empty() ? "" : ",") + N(call->m_iCallId);
        f.push_back({"parties", N((long)n->m_listCallInfo.size())});
        f.push_back({"calls", Q(calls)});
        f.push_back({"secure", n->m_bAllSecure ? "1" : "0"});
    }
    return f;
}

// The record type each dialog lays its record out as.
const char* DialogRecordType(const std::string& dialog) {
    // These texts must match those of HandedRecordType letter for letter, since CheckScreen
    // compares them. A dialog that is not listed gives null, which turns the check off for it.
    if (dialog == "CDlgRingingUI") return "DataRing";
    if (dialog == "CDlgDialingUI") return "DataDial";
    if (dialog == "CDlgACDCallInfo") return "CallCenterInfo";
    if (dialog == "CDlgTalkingUI") return "DataTalking2UI";
    if (dialog == "CDlgConnectUI") return "DataConnect";
    if (dialog == "CDlgFinishedUI") return "DataCallFinished";
    if (dialog == "CDlgParkNotifyUI") return "DataParkNotify";
    return nullptr;
}

// The type of a record a session hands, where its routine has more than one.
const char* HandedRecordType(const DataLogic2UI& d) {
    auto* single = dynamic_cast<CSingleSession*>(CSessionManager::GetInstance()->GetSession(d.iSessionID));
    auto* ringing = single ? dynamic_cast<const CRingingRoutine*>(single->GetRoutine()) : nullptr;
    if (!ringing) return nullptr;
    // A void pointer carries no type, so the record is recognised by its address among the ringing
    // routine's own records.
    if (d.pData == &ringing->GetRingData()) return "DataRing";
    if (d.pData == &ringing->GetPreForwardData()) return "DataDial";
    if (d.pData == &ringing->GetCallCenterInfo()) return "CallCenterInfo";
    // This text equals no expected type, so CheckScreen reports it for every dialog that
    // DialogRecordType lists.
    return "an unknown record";
}

// An empty result means nothing to report. A ringing session 1 that hands its ring data to
// CDlgDialingUI gives: dialog "CDlgDialingUI" (record DataDial) handed DataRing by session 1.
std::string CheckScreen(const void* p) {
    const DataLogic2UI* d = static_cast<const DataLogic2UI*>(p);
    if (!d->pData) return "";
    const char* expected = DialogRecordType(d->strSessionUIName);
    const char* handed = HandedRecordType(*d);
    // Null on either side means the type is not known and passes. The std::string makes this a
    // comparison of text, not of pointers.
    if (!expected || !handed || std::string(expected) == handed) return "";
    return "dialog \"" + d->strSessionUIName + "\" (record " + expected + ") handed " + handed + " by session " +
           N(d->iSessionID);
}

RecordFields Error(const void* p) {
    const Error_Info* e = static_cast<const Error_Info*>(p);
    return {{"code", N(e->iErrorCode)}, {"text", Q(e->strErrorText)}};
}

// No field is conditional here, so a pattern can count on every name being present, with empty
// texts for what the call lacks.
RecordFields CallLog(const void* p) {
    const CallLogAddItemData* e = static_cast<const CallLogAddItemData*>(p);
    return {{"type", N(e->m_eCallType)},         {"start", N(e->m_tStartTime)},
            {"duration", N(e->m_iDuration)},     {"local", Q(e->m_strLocalUser)},
            {"localserver", Q(e->m_strLocalServer)}, {"number", Q(e->m_strRemoteNumber)},
            {"server", Q(e->m_strRemoteServer)}, {"display", Q(e->m_strRemoteDisplayName)},
            {"fwdnumber", Q(e->m_strForwardNumber)}, {"fwdserver", Q(e->m_strForwardServer)},
            {"fwddisplay", Q(e->m_strForwardDisplayName)}};
}
}  // namespace

// The compiler cannot check these pairs, because every callback takes a void pointer: a name tied
// to the wrong callback would misread its record.
void InstallTalkSnapshots() {
    host::gui::SetRecordCheck("talkUI_UpdateWnd", CheckScreen);
    host::gui::SetRecordSnapshot("talkUI_UpdateWnd", Screen);
    host::gui::SetRecordSnapshot("talkUI_UpdateErrorInfo", Error);
    host::gui::SetRecordSnapshot("CallLog_AddLog", CallLog);
}
}  // namespace talktest
