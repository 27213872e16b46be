// The pre-transfer routine.
#include "PreTranRoutine.h"

#include "Account/Account.h"
#include "BaseSession.h"
#include "DssKey/dsskey_api.h"
#include "SessionManager.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

CSingleSession* CPreTranRoutine::Sponsor() const {
    return m_pCallSession ? m_pCallSession->GetSponsorSession(SPONSOR_TRAN) : nullptr;
}

// A missing sponsor is reported but does not stop the set-up; RefreshRoutine later turns such a
// screen into a plain dial screen. The optional data is a C string that prefills the number.
void CPreTranRoutine::AfterRoutineCreate(void* data) {
    if (!Sponsor())
        rirErrorMessage(0, "PretranRoutine", 0, "m_pCallSession->GetSponsorSession(SPONSOR_TRAN) != NULL");
    if (data) m_strDialedNumber = static_cast<const char*>(data);
    if (CheckBLA()) SetMSGTone(TONE_NONE);
}

void CPreTranRoutine::RefreshRoutine() {
    if (Sponsor()) {
        CDialRoutine::RefreshRoutine();
        return;
    }
    // The call to transfer is gone: a plain dial screen keeps what was typed.
    std::string number = m_strDialedNumber;
    // The text is passed from the local copy because changing the routine may destroy this object
    // and its m_strDialedNumber with it.
    m_pCallSession->EnterRoutine(ROUTINE_DIALING, m_pCallInfo, (void*)number.c_str(), true);
}

// An empty argument means the number typed so far: with 205 typed, BlindTransfer("") sends the
// call to 205. The sponsor's talk routine does the transfer, so the sponsor must be in a talk
// routine. On false nothing was transferred and the screen is still open, which ProcessChannelKey
// relies on.
bool CPreTranRoutine::BlindTransfer(const std::string& number) {
    std::string target = number.empty() ? m_strDialedNumber : number;
    if (target.empty()) return false;
    CSingleSession* sponsor = Sponsor();
    auto* talk = sponsor ? dynamic_cast<CTalkRoutine*>(sponsor->GetRoutine()) : nullptr;
    if (!talk) return false;
    talk->BlindTransfer(target);
    m_pCallSession->ExitSession(false, true);
    return true;
}

// Digits already typed win over the key's value: with 12 typed and a key holding 300, the target
// is 12. Modes 0 and 1 call the target first, mode 2 transfers blind after a 500 ms pause, and
// other modes do nothing. A non-null key counts as taken in each case, even if no transfer came
// about.
bool CPreTranRoutine::TransferViaDSSkey(CDssKey* key) {
    int mode = configParser_GetConfigInt("TransferModeViaDsskey");
    TALK_INFO("[CPreTranRoutine::TransferViaDSSkey[%d] !\n", mode);
    if (!key) return false;
    std::string value;
    dsskey_GetDsskeyValue(key, value);
    if (mode == 0 || mode == 1) {
        if (m_strDialedNumber.empty()) m_strDialedNumber = value;
        CallOut(m_strDialedNumber, "", false);
    } else if (mode == 2) {
        rirSleep(500);
        if (m_strDialedNumber.empty()) m_strDialedNumber = value;
        BlindTransfer(m_strDialedNumber);
    }
    return true;
}

bool CPreTranRoutine::ProcessNoBindDsskey(CDssKey* key, bool& handled) {
    if (!key || !m_pCallSession->IsThisOrTopestHostSesssionFocused()) return false;
    switch ((int)key->GetDsskeyType()) {
        case DT_TRAN:
        case DT_SPEEDDIAL:
        case DT_BLF:
        case DT_BLFLIST:
            TransferViaDSSkey(key);
            return true;
        case DT_PICKUP:
        case DT_CALLPARK:
        case DT_VOICEMAIL:
        case DT_INTERCOM:
        case DT_GROUPPICKUP:
            // The key's own call-out number replaces what was typed, unlike in TransferViaDSSkey.
            // If it is empty nothing is dialled, yet the key still counts as taken.
            if (auto* bindable = dynamic_cast<CDssKeyBindSession*>(key)) {
                m_strDialedNumber = bindable->GetCallOutNumber();
                if (!m_strDialedNumber.empty()) CallOut(m_strDialedNumber, "", false);
            }
            return true;
        case DT_PAGING:
            return false;
        default:
            return CDialRoutine::ProcessNoBindDsskey(key, handled);
    }
}

// Call id 0 stands for no existing call, so the number is used for a blind transfer. Another id
// picks a running call as the target, and the number is then ignored.
bool CPreTranRoutine::ProcessTranAction(int callId, const char* number) {
    if (callId == 0) return BlindTransfer(number ? number : "");
    CSessionManager* sm = CSessionManager::GetInstance();
    auto* target = dynamic_cast<CSingleSession*>(sm->GetSessionByCallID(callId));
    CSingleSession* sponsor = Sponsor();
    if (!target || !sponsor) return false;
    // The sponsor link moves to the target and is cleared here before the exit, so this session no
    // longer holds it when it closes.
    target->SetSponsorSession(SPONSOR_TRAN, sponsor);
    m_pCallSession->SetSponsorSession(SPONSOR_TRAN, nullptr);
    // This screen goes first; the transfer then runs between the two calls.
    m_pCallSession->ExitSession(false, true);
    // After the exit only the local pointer is used, since this routine may be gone with its
    // session.
    sponsor->TranCurrentSession();
    return true;
}

bool CPreTranRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    switch ((int)action->eAction) {
        case TALK_ACTION_TRANSFER: {
            // For this action pData must point to a std::string; the retrieve-park screen expects
            // a different type for its send action. Null or empty text falls back to the typed
            // number.
            const std::string* text = static_cast<const std::string*>(action->pData);
            std::string number = text && !text->empty() ? *text : m_strDialedNumber;
            return ProcessTranAction((int)action->wActionParam, number.c_str());
        }
        case TALK_ACTION_REDIAL:
            update = false;
            return false;
        default:
            return CDialRoutine::OnActionEvent(action, update);
    }
}

// Dials only for the account this screen already uses and a non-empty number. The result is false
// whether or not it dialled.
bool CPreTranRoutine::ProcessBeforeCallOut(const std::string& number, CAccount* account) {
    if (m_pCallInfo && account == m_pCallInfo->m_pSipAccount && !number.empty()) {
        SetDialedNumber(number);
        CallOut(number, "", false);
    }
    return false;
}

// The account argument is ignored; the number goes out through CallOut like a typed one.
bool CPreTranRoutine::DialByCurrentRoutine(const std::string& number, const std::string& name, int) {
    return CallOut(number, name, false);
}

bool CPreTranRoutine::ProcessChannelKey(int key, bool& handled) {
    if ((key != VOICE_KEY_ONHOOK && key != VOICE_KEY_HANDFREE) || !IsChannelKeyToExit(key))
        return CDialRoutine::ProcessChannelKey(key, handled);
    // The input is read first so that the blind test sees the digits now on the screen.
    ReadInput();
    bool blind = !m_strDialedNumber.empty() && configParser_GetConfigInt("OnhookBlindTranSwitch") != 0;
    // BlindTransfer closes the session only when it succeeds, so the explicit exit covers both a
    // refused transfer and a plain hang-up. Without the fallback a failed transfer would leave the
    // screen open.
    if (!(blind && BlindTransfer(""))) m_pCallSession->ExitSession(false, true);
    if (CSessionManager::GetInstance()->GetSessionListSize(true) > 0) voice_SwitchChannel(CHANNEL_AUTO);
    return true;
}

void CPreTranRoutine::AddTransferToTarget(std::list<CCallInfo*>& targets) {
    targets.clear();
    CSessionManager* sm = CSessionManager::GetInstance();
    CSingleSession* sponsor = Sponsor();
    std::list<CBaseSession*> sessions = sm->GetSessionList();
    // Keeps the sessions the manager allows as targets for the sponsor's call; one without call
    // info is left out, so the list holds no null.
    for (CBaseSession* s : sessions)
        if (sm->IsAllowTranTo(s, sponsor))
            if (CCallInfo* call = s->GetCallInfoAsSub()) targets.push_back(call);
}

// The target list is rebuilt on each request. The returned pointer is to a member, so the next
// request overwrites what it shows.
void* CPreTranRoutine::GetDataToUI() {
    FillDataToUI(3);
    AddTransferToTarget(m_tDataDial.listTranTargets);
    return &m_tDataDial;
}
