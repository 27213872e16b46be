// Call out: from a number, a key or a shared line to the SIP invite.
#include <cstdio>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "BaseSession.h"
#include "BroadSoftSCA/sca_api.h"
#include "CommonUnits/common_units_api.h"
#include "DialRuleController.h"
#include "DsskeyBindManager.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/app_hooks.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Turns a request to dial into a session and a SIP invite. EnterCallOut, CallOutByDsskey and
// CallOutBySCALine each create a call record, add a session for it and pass both to
// ProcessCallOut. That sends a shared line call to its connecting routine first and takes other
// calls straight to CallOut, where FormatAccountAndNumber settles the account, call id and target
// before the invite goes out. The focused session can refuse a call beforehand, and for
// EnterCallOut it can also dial the number itself. The talkLogic functions at the end wrap these
// paths and refresh the window on success.
bool PswDialOn() { return configParser_GetConfigInt("EnablePSWDial") != 0; }

// Works on its own copy, so the caller's text keeps the characters removed here.
std::string Cleaned(std::string text) {
    RemoveInvalidChar(text);
    return text;
}

// Matches the record's address, not its call id. Returns null while no single session holds the
// record.
CSingleSession* SessionOfCall(const CCallInfo* call) {
    for (CBaseSession* s : CSessionManager::GetInstance()->GetSessionList()) {
        auto* single = dynamic_cast<CSingleSession*>(s);
        if (single && single->GetCallInfo() == call) return single;
    }
    return nullptr;
}
}  // namespace

// Returns 0 for an empty number or when the session can't be added. A 1 means the request was
// dealt with, not that an invite went out: the focused session may have refused it.
int CTalklogicManager::EnterCallOut(const std::string& number, const std::string& name, int accountId,
                                    bool confWhenEstablished, CallOut_Param* param) {
    if (number.empty()) return 0;
    std::string user = number, server;
    // The address is split only when no account was asked for. The host then lets GetUsableAccount
    // pick an account on that server.
    if (accountId == -1 && number.compare(0, 4, "sip:") == 0) {
        std::string u, h;
        if (ReadUserAtHost(number, u, h) == 2) {
            user = u;
            server = h;
        }
    }
    // If the focused session takes the number itself, no new session is made and no other call is
    // held here.
    if (!DialByCurrentSession(user, name, -1)) {
        CSessionManager* sm = CSessionManager::GetInstance();
        // The other calls are held before the new session joins the list, so this walk can't reach
        // the new call.
        sm->HoldAllSession(nullptr);
        CAccount* account = GetUsableAccount(accountId, server);
        if (ProcessBeforeCallOut(number, account)) {
            CCallInfo* call = new CCallInfo;
            call->m_pSipAccount = account;
            call->m_bConfWhenEstablished = confWhenEstablished;
            if (param) call->m_strPreDTMF = (const char*)param->strPreDTMF;
            CSingleSession* session = new CSingleSession;
            if (!sm->AddSession(session, nullptr)) {
                // The record has not been handed to the session yet, so it has to be freed here.
                delete call;
                return 0;
            }
            // The full number is passed, not the split user, because FormatAccountAndNumber needs
            // the host to build the target.
            ProcessCallOut(session, call, number, name, param, true);
            sm->SetFocusSession(session);
        }
    }
    ExitOtherModule();
    return 1;
}

// Whatever the outcome, a valid session and record end in EnterRoutine: a failure becomes a
// finished session with its text, not a call that silently disappears.
void CTalklogicManager::ProcessCallOut(CSingleSession* session, CCallInfo* call, const std::string& number,
                                       const std::string& name, CallOut_Param* param, bool allowSharedLine) {
    if (!session || !call) return;
    if (!IsNetworkAvailable()) {
        // EnterRoutine takes a plain void pointer, so the text is a writable array instead of a
        // literal.
        static char text[] = "Network Unavailable";
        session->EnterRoutine(ROUTINE_FINISHED, call, text, true);
        return;
    }
    StopAutoRedial();
    // A shared line goes through its connecting routine first, and no invite is sent from here.
    // Passing false for allowSharedLine, or clearing m_bUseSharedLine, leads straight to CallOut.
    if (call->GetBLAType() == 1 && call->m_bUseSharedLine && allowSharedLine) {
        BLAConnect_Param bla;
        bla.strNumber = number;
        bla.strDisplayName = name;
        if (param) bla.tParam = *param;
        // bla lives on the stack, so the pointer is good only until EnterRoutine returns. The same
        // holds for the error text below.
        session->EnterRoutine(ROUTINE_BLACONNECTING, call, &bla, true);
        return;
    }
    std::string error;
    if (CallOut(call, number, name, error, param))
        session->EnterRoutine(ROUTINE_CONNECTING, call, nullptr, true);
    else
        session->EnterRoutine(ROUTINE_FINISHED, call, (void*)error.c_str(), true);
}

// Returns false before any invite is sent, with errorText set unless the record itself is null.
// The order matters: the account and party are settled first, then passwords are hidden, blocked
// numbers refused and the target's parameters appended.
bool CTalklogicManager::CallOut(CCallInfo* call, const std::string& number, const std::string& name,
                                std::string& errorText, CallOut_Param* param) {
    if (!call) return false;
    call->m_tStartTime = (int)netGetLocalTime();
    if (!call->m_pSipAccount) {
        rirWarningMessage(0, "TalklogicManager", 0, "[TALK] CallOut : pCallInfo->m_pSipAccount == NULL");
        errorText = "Invalid account";
        // FormatAccountAndNumber has not run at this point, so the party shown on the failed call
        // is filled in here with its password hidden.
        if (PswDialOn()) {
            call->m_strRealNumber = Cleaned(number);
            call->m_tRemoteInfo.m_strName = HidePSW(call->m_strRealNumber);
            call->m_tRemoteInfo.m_strDisplayName = HidePSW(name);
        }
        return false;
    }
    // Remembered because formatting may move the call to the direct IP account.
    CAccount* before = call->m_pSipAccount;
    std::string target = number;
    // The dial plan applies unless the caller's parameters turn it off.
    if (!FormatAccountAndNumber(call, target, name, param ? param->bUseDialPlan : true)) {
        errorText = "Invalid account";
        return false;
    }
    CAccount* account = call->m_pSipAccount;
    if (account != before) {
        // The line key follows the account the call really goes out on.
        if (CSingleSession* owner = SessionOfCall(call)) {
            CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
            // The old binding goes first, so the session is not left tied to the line key of the
            // account it no longer uses.
            binder->DeleteBindBySession(owner);
            binder->AddBinder(owner, account);
        }
    }
    // Has to follow the formatting, which writes the remote name, and come before the log,
    // subscription and action URL that read it. The target was built earlier and keeps the full
    // number.
    if (PswDialOn()) {
        SipUserInfo& remote = call->m_tRemoteInfo;
        call->m_strRealNumber = Cleaned(remote.m_strName);
        remote.m_strName = HidePSW(call->m_strRealNumber);
        remote.m_strDisplayName = HidePSW(Cleaned(remote.m_strDisplayName));
        TALK_INFO("CallOut strHidedSipNum:%s\n", remote.m_strName.c_str());
    }
    // The number is tested as dialled, before the dial rules changed it. An emergency number skips
    // both the block list and the call completion subscription.
    bool emergency = NS_CU::CEmergencyManager::GetInstance()->IsEmergencyNumber(number, false);
    if (!emergency && GetControllerInstance()->IsBlockOutNumber(number, call->GetAccountID())) {
        TALK_INFO("[TALK]CSessionManager: CallOut Forbidden Number\n");
        errorText = "Forbidden Number";
        return false;
    }
    int flags = 0;
    // The longest text fits: 18 characters of appearance parameter, up to ten digits and the
    // terminator make 29.
    char suffix[32];
    if (call->GetBLAType() == 1 && call->m_bUseSharedLine && call->m_iBLAIndex >= 1) {
        snprintf(suffix, sizeof suffix, ";appearance-index=%d", call->m_iBLAIndex);
        target += suffix;
        flags += 16;
    }
    // Each parameter present adds its text to the target, and some add a flag too. With appearance
    // index 2, BLF index 3 and uFlags 0, the target gains ;appearance-index=2;BLF-Index=3 and
    // flags is 16 + 32 = 48.
    if (param) {
        // -1 means the caller gave no type, and the record keeps its own.
        if (param->iCallOutType != -1) call->m_eTalkCallOutType = (TALK_CALLOUT_TYPE)param->iCallOutType;
        flags += (int)param->uFlags << 2;
        if (param->iBLFIndex != -1) {
            snprintf(suffix, sizeof suffix, ";BLF-Index=%d", param->iBLFIndex);
            target += suffix;
            flags += 0x20;
        }
        if (!param->strLocalNumber.IsEmpty()) {
            target += ";local_number=";
            target += (const char*)param->strLocalNumber;
            flags += 0x80;
        }
        if (!param->strCode.IsEmpty()) {
            target += ";code=";
            target += (const char*)param->strCode;
        }
    }
    const SipUserInfo& remote = call->m_tRemoteInfo;
    if (!emergency)
        CallCompletion_Subscibe(account->GetAccountId(), call->m_iCallId, remote.m_strDisplayName,
                                remote.m_strName, remote.m_strServer);
    TALK_INFO("[TALK]CSessionManager::CallOut (%s)(%d)(%d)\n", HidePSWInTarget(target).c_str(),
              call->m_iCallId, account->GetAccountId());
    // Uses the account left by the formatting, which may differ from the one asked for, and the
    // call id drawn there.
    account->CallInvite(call->m_iCallId, account->GetDefaultCallMode(), flags, target.c_str());
    call->SendActionURL(13, nullptr);
    Bluetooth_Callout(target.c_str());
    return true;
}

// Replaces number with the SIP target and fills the record's account, id, type and party. Returns
// false only for a null record or when the direct IP account is needed and there is none; number
// is then unchanged.
bool CTalklogicManager::FormatAccountAndNumber(CCallInfo* call, std::string& number, const std::string& name,
                                               bool useDialPlan) {
    if (!call) return false;
    CAccountManager* am = CAccountManager::GetInstance();
    CAccount* asked = call->m_pSipAccount;
    std::string askedServer = asked ? asked->GetServerName() : std::string();
    bool unusable = !asked || !asked->IsAccountUsable();
    std::string remoteUser, serverText, target;
    if (number.find('@') != std::string::npos) {
        // An address with a host can be reached without the asked account, so the call moves to
        // the direct IP account.
        if (unusable) {
            call->m_pSipAccount = am->GetDirectIPAccount();
            if (!call->m_pSipAccount) return false;
        }
        std::string user, host;
        int parts = ReadUserAtHost(number, user, host);
        // When the user part is itself an IP address, the host after the @ is dropped and port
        // 5060 is used, on the direct IP account even if the asked one is usable.
        if (parts >= 1 && IsValidIP(user.c_str())) {
            call->m_pSipAccount = am->GetDirectIPAccount();
            if (!call->m_pSipAccount) return false;
            remoteUser = user;
            serverText = user + ":5060";
            target = "sip:" + user + "@" + serverText;
        } else if (parts == 2) {
            ReplaceChar(host, '*', '.');
            std::string cleaned = Cleaned(user);
            // The host is shown only if it differs from the asked account's server. On server S,
            // 100@S is shown as 100, while 100@T keeps its host.
            remoteUser = askedServer != host ? user + "@" + host : user;
            target = "sip:" + cleaned + "@" + host;
            serverText = askedServer;
        } else {
            target = Cleaned(number);
            remoteUser = target;
        }
    } else {
        // Stars are turned into dots in a copy, so an IP address dialled with stars is recognised
        // while an ordinary number keeps its stars.
        std::string dotted = number;
        ReplaceChar(dotted, '*', '.');
        // Without a colon the whole text is tested as an address; with one, the port is left out
        // of the test.
        size_t colon = dotted.find(':');
        bool ip = IsValidIP(dotted.substr(0, colon).c_str());
        std::string user = number;
        // The rules are looked up by the asked account's id, before the account can be switched
        // below. An IP address is never rewritten by them.
        if (!ip && useDialPlan) GetReplaceNumber(user, call->GetAccountID());
        if (ip || unusable) {
            call->m_pSipAccount = am->GetDirectIPAccount();
            if (!call->m_pSipAccount) return false;
            if (ip) {
                user = dotted.substr(0, colon);
                // A dialled port is kept with its colon; otherwise 5060 is added.
                serverText = colon == std::string::npos ? user + ":5060" : user + dotted.substr(colon);
            } else {
                // A plain number on an unusable account goes out through the direct IP account but
                // is still addressed to the asked account's server.
                serverText = askedServer;
            }
        } else if (call->m_pSipAccount->IsDirectIPAccount()) {
            serverText.clear();
        } else {
            serverText = askedServer;
        }
        remoteUser = Cleaned(user);
        target = "sip:" + remoteUser + "@" + serverText;
    }
    if (unusable) call->m_pAskedAccount = asked;
    // The id and call type are set before SetContactInfo, which finds the session by the id and
    // decides on the LDAP search by the type.
    call->m_iCallId = GetRand();
    call->m_eCallType = CT_OUTGOING;
    call->m_tRemoteInfo.m_strName = remoteUser;
    call->m_tRemoteInfo.m_strServer = serverText;
    call->m_tRemoteInfo.m_strDisplayName = name;
    call->SetContactInfo(true);
    // With neither a given name nor one from the contacts, the number is shown instead.
    if (call->m_tRemoteInfo.m_strDisplayName.empty())
        call->m_tRemoteInfo.m_strDisplayName = call->m_tRemoteInfo.m_strName;
    number = target;
    return true;
}

// Emergency numbers are left as dialled. A replacement rule comes first, and the area code is
// tried only when no rule applied; the copy keeps the input apart from the output.
void CTalklogicManager::GetReplaceNumber(std::string& number, int accountId) {
    if (NS_CU::CEmergencyManager::GetInstance()->IsEmergencyNumber(number, false)) return;
    std::string copy = number;
    CDialRuleController* rules = GetControllerInstance();
    if (!rules->GetReplaceNumber(copy, number, true, accountId))
        rules->GetAreaCodeNumber(copy, number, accountId);
}

// Falls back step by step: the asked account, one on the given server, a usable one, one with a
// server, and last the direct IP account.
CAccount* CTalklogicManager::GetUsableAccount(int accountId, const std::string& server) {
    CAccountManager* am = CAccountManager::GetInstance();
    if (accountId != -1) {
        CAccount* a = am->GetAccountByAccountId(accountId);
        // The second call passes -1 and so skips this branch, which ends the recursion after one
        // step.
        return a && a->IsAccountUsable() ? a : GetUsableAccount(-1, server);
    }
    if (!server.empty())
        if (CAccount* a = am->GetAccountByServerName(server.c_str())) return a;
    // An account found by server above is returned without a check that it is usable;
    // FormatAccountAndNumber makes that check and moves the call if need be.
    if (CAccount* a = am->GetUsableAccount(false)) return a;
    if (CAccount* a = am->GetNoEmptyServerAccount()) return a;
    return am->GetDirectIPAccount();
}

// With no focused session nothing can object, so the call is allowed. An empty number is refused
// first.
bool CTalklogicManager::ProcessBeforeCallOut(const std::string& number, CAccount* account) {
    if (number.empty()) return false;
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    return !focused || focused->ProcessBeforeCallOut(number, account);
}

// False when no session has focus, which tells EnterCallOut to open a new one.
bool CTalklogicManager::DialByCurrentSession(const std::string& number, const std::string& name,
                                             int account) {
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    return focused && focused->DialByCurrentSession(number, name, account);
}

// A given text replaces the key's own number. True means the key press was dealt with, even if the
// focused session refused the call.
bool CTalklogicManager::CallOutByDsskey(CDssKey* key, bool skipCheck, const std::string& text) {
    // A null key, or one of a kind that can't be bound to a session, gives null here.
    auto* bindable = dynamic_cast<CDssKeyBindSession*>(key);
    if (!bindable) return false;
    std::string number = text.empty() ? bindable->GetCallOutNumber() : text;
    // A key without a number places nothing, so it holds nothing either.
    if (number.empty()) return false;
    CSessionManager* sm = CSessionManager::GetInstance();
    sm->HoldAllSession(nullptr);
    CAccountManager* am = CAccountManager::GetInstance();
    int accountId = bindable->GetRealAccount();
    // -1 lets any usable account serve. If the result is null the call still goes on, and CallOut
    // finishes it with Invalid account.
    CAccount* account = accountId == -1 ? am->GetUsableAccount(false) : am->GetAccountByAccountId(accountId);
    if (!account) TALK_INFO("pAccount is null\n");
    if (!skipCheck && !ProcessBeforeCallOut(number, account)) {
        ExitOtherModule();
        return true;
    }
    CCallInfo* call = new CCallInfo;
    call->m_pSipAccount = account;
    if (auto* meetMe = dynamic_cast<CDssKeyMeetMeConference*>(bindable))
        call->m_strPreDTMF = meetMe->GetAutoDTMF();
    CSingleSession* session = new CSingleSession;
    if (!sm->AddSession(session, nullptr)) {
        delete call;
        return false;
    }
    const CallOut_Param& param = bindable->m_tCallOutParam;
    // A pickup through a BLF key is left unbound; other calls tie the key to the new session.
    if (bindable->GetDsskeyType() == DT_BLF && (param.iBLFIndex != -1 || param.iCallOutType == TCT_PICKUP))
        TALK_INFO("[TALK] Call Pickup, Not Need Bind DSSKey !!\n");
    else
        CDsskeyBindManager::GetInstance()->AddBinder(session, bindable, false);
    // Follows the binding, because CallOut replaces it when the call moves to another account.
    ProcessCallOut(session, call, number, std::string(), &bindable->m_tCallOutParam, true);
    sm->SetFocusSession(session);
    ExitOtherModule();
    return true;
}

// Opens one appearance of a shared line by dialling the account's own register name, with the line
// marked as seized beforehand.
bool CTalklogicManager::CallOutBySCALine(int accountId, int index) {
    TALK_INFO("CallOutBySCALine[%d,%d]\n", accountId, index);
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(accountId);
    if (!account) {
        TALK_INFO("Invalid SCA Account[%d]\n", accountId);
        return false;
    }
    std::string self = account->GetRegisterName();
    if (!ProcessBeforeCallOut(self, account)) {
        ExitOtherModule();
        return true;
    }
    CCallInfo* call = new CCallInfo;
    call->m_pSipAccount = account;
    call->m_iBLAIndex = index;
    call->m_bLineSeized = true;
    CSessionManager* sm = CSessionManager::GetInstance();
    CSingleSession* session = new CSingleSession;
    if (!sm->AddSession(session, nullptr)) {
        delete call;
        return false;
    }
    ProcessCallOut(session, call, self, std::string(), nullptr, true);
    sm->SetFocusSession(session);
    ExitOtherModule();
    RIR_StringHelper::chReferenceStringT<char> display, uri;
    // Read back from the session after the routine has been entered, and tested for null before it
    // is changed.
    CCallInfo* now = session->GetCallInfo();
    // If the line appearance has call information, its party replaces the account's own name that
    // was dialled.
    if (now && bsSCA_GetLineIndexCallInfo(accountId, index, display, uri)) {
        std::string user, server;
        GetSipInfoFromURI((const char*)uri, user, server);
        now->m_tRemoteInfo.m_strDisplayName = (const char*)display;
        now->m_tRemoteInfo.m_strName = user;
    }
    return true;
}

// ---- flat entry points

bool talkLogic_CallOut(const std::string& number, const std::string& name, int accountId,
                       CallOut_Param* param) {
    // Number and name pass through the hiding helpers, so that a dialled password does not reach
    // the log in full.
    TALK_INFO("talk_CallOut [%s][%s][%d]\n", HidePSWInTarget(number).c_str(), HidePSW(name).c_str(),
              accountId);
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    if (!tm->EnterCallOut(number, name, accountId, false, param)) return false;
    tm->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

// The pointer is cast back unchecked, so it must have been a CDssKey pointer when it was turned
// into a void pointer.
bool talkLogic_CallOut(void* key) {
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    if (!key || !tm->CallOutByDsskey(static_cast<CDssKey*>(key), false, std::string())) return false;
    // Blocks the calling thread for 100 ms before the voice channel is switched. A failed call
    // returns earlier and does neither.
    rirSleep(100);
    voice_SwitchChannel(CHANNEL_AUTO);
    tm->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

bool talkLogic_CallOutBySCALine(int accountId, int index) {
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    if (!tm->CallOutBySCALine(accountId, index)) return false;
    tm->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

void talkLogic_CallReturn() {
    std::string number = configParser_GetConfigString("CallReturnNumber");
    TALK_INFO("call return number = %s\n", number.c_str());
    if (number.empty()) return;
    std::string user = configParser_GetConfigString("CallReturnUser");
    std::string server = configParser_GetConfigString("CallReturnServer");
    CAccountManager* am = CAccountManager::GetInstance();
    int accountId = -1;
    // The search stops at the first account whose user and server both match. If none does, -1 is
    // passed on and EnterCallOut chooses the account.
    for (int id = 0, n = am->GetAccountNum(true); id < n && accountId == -1; ++id) {
        CAccount* a = am->GetAccountByAccountId(id);
        if (a && a->GetUserName() == user && a->GetServerName() == server) accountId = id;
    }
    talkLogic_CallOut(number, std::string(), accountId, nullptr);
}
