/*
 * Turns message-waiting changes of the six accounts into a status icon, a pop-up, a tone and a
 * notification to the application. The model reads the account objects and the stored numbers, and
 * the controller adds the unread counts up and decides how loudly to report them. Messages and
 * timers both arrive through the static OnMessage, which hands them to the live controller. Two
 * static flags steer the reports: one limits repeated pop-ups, the other holds back the first
 * tone. MyInit registers the message handler, and MyFinal must undo that and kill both timers.
 */
#include "VoiceMailController.h"

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "PageKeys.h"
#include "Talk/talklogic_api.h"
#include "VoiceChannel/voice_api.h"
#include "gui/common_api.h"
#include "gui/setting_ui.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_timer.h"
#include "setting_log.h"

namespace NS_SETTING {

bool CVoiceMailController::m_bVoicePoping = false;
bool CVoiceMailController::m_bDelayVoiceMailTone = true;

namespace {

const int kAccounts = 6;
const int kVoiceMailIcon = 13;
const int kGuardMs = 1000;
const UINT kHandledIds[] = {ACCOUNT_VOICE_MAIL_CHANGED, TM_TIMER};

// The two flags are distinct static objects, so their addresses give two different timer ids
// without a number having to be reserved. OnTimer tells the timers apart by these values.
UINT_PTR PopTimer() { return (UINT_PTR)&CVoiceMailController::m_bVoicePoping; }
UINT_PTR DelayTimer() { return (UINT_PTR)&CVoiceMailController::m_bDelayVoiceMailTone; }

std::string MailNumber(int account) { return KeyText(AccountKey("AccountVoiceMailNumber", account)); }

// Asked again when the delayed tone is due, since both the sessions and the switch can change in
// between.
bool ToneAllowed() { return !talkLogic_SessionExist(true) && KeyInt("EnableVoiceMailTone") != 0; }

}  // namespace

bool CVoiceMailModel::GetInfoByAccountId(VoiceMailInfoData* info, int account) const {
    if (info == nullptr) return false;
    CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(account);
    if (a == nullptr) return false;
    info->m_strMailNumber = MailNumber(account);
    info->m_nAccountState = (int)a->GetAccountState();
    info->m_strDisplayName = a->GetDisplayName();
    info->m_nReadedCount = (int)a->GetReadedVoiceMailCount();
    info->m_nUnReadCount = (int)a->GetUnReadVoiceMailCount();
    return true;
}

bool CVoiceMailModel::GetMailNumberByAccountId(VoiceMailConfigData* config, int account) const {
    if (config == nullptr) return false;
    config->m_strMailNumber = MailNumber(account);
    return true;
}

// Appends one line per account id and ignores a failed lookup: an account that does not exist
// keeps the reset values, state -1 and zero counts. Position in the list therefore equals the
// account id when the list came in empty, and OnMsgKeyPress relies on that.
bool CVoiceMailModel::GetInfoList(VoiceMailInfoListData* list) const {
    if (list == nullptr) return false;
    for (int id = 0; id < kAccounts; ++id) {
        VoiceMailInfoData info;
        GetInfoByAccountId(&info, id);
        list->m_listInfo.push_back(info);
    }
    return true;
}

bool CVoiceMailModel::GetConfigList(VoiceMailConfigListData* list) const {
    if (list == nullptr) return false;
    for (int id = 0; id < kAccounts; ++id) {
        VoiceMailConfigData config;
        GetMailNumberByAccountId(&config, id);
        list->m_listConfig.push_back(config);
    }
    return true;
}

// The position in the list is the account id. Entries after the sixth are dropped; with a list of
// two, accounts 2 to 5 keep their stored numbers.
void CVoiceMailModel::SetConfigList(const VoiceMailConfigListData& list) {
    int id = 0;
    for (const VoiceMailConfigData& config : list.m_listConfig) {
        if (id >= kAccounts) break;
        WriteText(AccountKey("AccountVoiceMailNumber", id++), config.m_strMailNumber);
    }
}

bool CVoiceMailController::MyInit() {
    // A platform reset clears the handler registrations and timers: the
    // controller goes with them and registers again at its next use, and the
    // first tone is owed again as on a freshly loaded library.
    static const bool hooked = (host::AddResetHook([] {
                                    ReleaseInstance();
                                    m_bDelayVoiceMailTone = true;
                                }),
                                true);
    (void)hooked;
    bool ok = CPageController::MyInit();
    for (UINT id : kHandledIds) RirMsgHandler_RegisterMsgHandle(id, id, OnMessage);
    return ok;
}

bool CVoiceMailController::MyFinal() {
    for (UINT id : kHandledIds) RirMsgHandler_UnregisterMsgHandle(id, id, OnMessage);
    // No timer may fire into a released controller; the first-tone delay
    // is owed again to the next one.
    timerKillThreadTimer(PopTimer());
    timerKillThreadTimer(DelayTimer());
    // With the pop-up timer killed nothing else would clear this flag, and the next controller
    // would hold back its pop-ups.
    m_bVoicePoping = false;
    return CPageController::MyFinal();
}

bool CVoiceMailController::GetInfoList(VoiceMailInfoListData* list) const {
    return list != nullptr && m_pModel != nullptr && m_pModel->GetInfoList(list);
}

bool CVoiceMailController::GetConfigList(VoiceMailConfigListData* list) const {
    return list != nullptr && m_pModel != nullptr && m_pModel->GetConfigList(list);
}

void CVoiceMailController::SetConfigList(const VoiceMailConfigListData& list) {
    if (m_pModel != nullptr) m_pModel->SetConfigList(list);
}

// Missing accounts add 0, so counts of 2 on account 0 and 5 on account 3 give 7.
int CVoiceMailController::GetTotalUnRead() const {
    VoiceMailInfoListData list;
    if (!GetInfoList(&list)) return 0;
    int total = 0;
    for (const VoiceMailInfoData& info : list.m_listInfo) total += info.m_nUnReadCount;
    return total;
}

void CVoiceMailController::ClickInfoByIndex(int account) {
    if (m_pModel == nullptr) return;
    VoiceMailInfoData info;
    if (!m_pModel->GetInfoByAccountId(&info, account)) return;
    // Only a registered account, the default one included, may dial; an empty number ends the
    // click as well.
    if (info.m_nAccountState != LS_REGISTERED && info.m_nAccountState != LS_DEFAULT_ACCOUNT) return;
    if (info.m_strMailNumber.empty()) return;
    talkLogic_CallOut(info.m_strMailNumber, "", account, nullptr);
}

// Calls the voice mail of the first account whose state is LS_DEFAULT_ACCOUNT. The key counts as
// handled even when no account is in that state.
bool CVoiceMailController::OnMsgKeyPress() {
    if (m_pModel == nullptr) return false;
    VoiceMailInfoListData list;
    m_pModel->GetInfoList(&list);
    int id = 0;
    for (const VoiceMailInfoData& info : list.m_listInfo) {
        if (info.m_nAccountState == LS_DEFAULT_ACCOUNT) {
            SettingUI_VoiceMailCallOut(id);
            break;
        }
        ++id;
    }
    return true;
}

int CVoiceMailController::OnVoiceMailChanged(msgObject& msg) {
    int total = GetTotalUnRead();
    if (total < 1) {
        CommonUnits_RemoveStatus(kVoiceMailIcon);
        RirMsgHandler_NotifyApp(true, SETTING_VOICEMAIL_UNREAD_CHANGED, 0, 0);
        return 1;
    }
    std::string text = CommonAPI_FormatString("%d", total);
    int popup = CommonUnits_GetPopupStatus(kVoiceMailIcon);
    // A non-zero wParam always asks for a full report; otherwise the present pop-up status must be
    // 1 or 2. When neither holds, only the icon text is refreshed, without a tone.
    bool due = msg.wParam != 0 || popup == 1 || popup == 2;
    if (!due) {
        CommonUnits_RefreshStatus(kVoiceMailIcon, text);
        RirMsgHandler_NotifyApp(false, PHONESTATE_POPUP, 0, 0);
        return 1;
    }
    // Only reports without wParam are limited. The first one arms the 1000 ms guard; another
    // within that time sends just PHONESTATE_POPUP and adds no status or tone.
    if (msg.wParam == 0) {
        if (m_bVoicePoping) {
            RirMsgHandler_NotifyApp(false, PHONESTATE_POPUP, 0, 0);
            return 1;
        }
        m_bVoicePoping = true;
        timerSetThreadTimer(PopTimer(), kGuardMs);
    }
    CommonUnits_AddStatus(kVoiceMailIcon, text);
    if (ToneAllowed()) {
        // Until the first tone has been played, each report sets the delay timer instead of
        // playing at once; OnTimer then plays the tone and clears the flag.
        if (m_bDelayVoiceMailTone) {
            timerSetThreadTimer(DelayTimer(), kGuardMs);
        } else {
            voice_PlayTone(TONE_VOICE_MAIL, 500, CHANNEL_AUTO, 1);
        }
    }
    RirMsgHandler_NotifyApp(true, SETTING_VOICEMAIL_UNREAD_CHANGED, 1, 0);
    return 1;
}

int CVoiceMailController::OnTimer(msgObject& msg) {
    if (msg.wParam == DelayTimer()) {
        timerKillThreadTimer(DelayTimer());
        // A call may have started, or the tone been switched off, meanwhile;
        // then the first tone is still owed.
        if (!ToneAllowed()) return 1;
        m_bDelayVoiceMailTone = false;
        voice_PlayTone(TONE_VOICE_MAIL, 500, CHANNEL_AUTO, 1);
        // Blocks the thread that delivers the timer until the tone is stopped.
        rirSleep(500);
        voice_StopTone(TONE_VOICE_MAIL);
        return 1;
    }
    if (msg.wParam == PopTimer()) {
        timerKillThreadTimer(PopTimer());
        m_bVoicePoping = false;
        return 1;
    }
    return 0;
}

int CVoiceMailController::OnMessage(msgObject& msg) {
    // A message that finds no live controller is answered with 0, as not handled.
    CVoiceMailController* page = Existing();
    if (page == nullptr) return 0;
    if (msg.message == TM_TIMER) return page->OnTimer(msg);
    if (msg.message == ACCOUNT_VOICE_MAIL_CHANGED) return page->OnVoiceMailChanged(msg);
    return 0;
}

}  // namespace NS_SETTING
