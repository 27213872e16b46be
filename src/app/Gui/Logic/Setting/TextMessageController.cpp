/*
 * Connects the message store with the SIP accounts, the message handler and the GUI's message
 * screens. Screens name a box by its click action, which is turned into a box number before the
 * model is asked. Sending stores the message in box 3, hands it to the account and queues its id;
 * a later result takes the oldest id and, on success, moves that message to box 4. Incoming
 * messages, results, timer ticks and configuration changes enter through the static OnMessage and
 * are sorted by Dispatch. MyInit registers those message ids and MyFinal removes them, both from
 * the same table.
 */
#include "TextMessageController.h"

#include "Account/AccountManager.h"
#include "device/device.h"
#include "host/host.h"
#include "gui/message_ui.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {

// Registration and removal both walk this table. A new id needs an entry here and a case in
// Dispatch.
const UINT kHandledIds[] = {PHONE_MSG_INSTANCE_MESSAGE, PHONE_MSG_SMS_RESULT, TM_TIMER, BROAD_MSG_CONFIG_CHANGE};

// Compares without regard to case, so "SIP:" and "sip:" both count. The length test keeps the loop
// inside a short target.
bool HasSipPrefix(const std::string& target) {
    if (target.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (tolower((unsigned char)target[i]) != "sip:"[i]) return false;
    }
    return true;
}

}  // namespace

bool CTextMessageController::MyInit() {
    // A platform reset clears the handler registrations: the store goes with
    // them, so the next use registers again over the new root's file.
    static const bool hooked = (host::AddResetHook([] {
                                    if (CTextMessageController* c = Existing()) {
                                        // The model saves unsaved changes when it ends, so they
                                        // must be forgotten before the release; otherwise the old
                                        // messages could be written into the new root's file.
                                        if (c->m_pModel) c->m_pModel->ForgetUnsaved();
                                        ReleaseInstance();
                                    }
                                }),
                                true);
    (void)hooked;
    bool ok = CPageController::MyInit();
    for (UINT id : kHandledIds) RirMsgHandler_RegisterMsgHandle(id, id, OnMessage);
    return ok;
}

bool CTextMessageController::MyFinal() {
    for (UINT id : kHandledIds) RirMsgHandler_UnregisterMsgHandle(id, id, OnMessage);
    // The queued ids belong to the model that is about to go and would mean nothing to a later
    // one.
    m_dequePending.clear();
    return CPageController::MyFinal();
}

// The numbers are the model's box types: 1 received, 2 draft, 3 outbox, 4 sent. The match is
// exact, and the model finds no message in box 0.
int CTextMessageController::BoxOfAction(const std::string& action) {
    if (action == "OpenSubPage(text_message_inbox)") return 1;
    if (action == "OpenSubPage(text_message_draftbox)") return 2;
    if (action == "OpenSubPage(text_message_outbox)") return 3;
    if (action == "OpenSubPage(text_message_sentbox)") return 4;
    return 0;
}

int CTextMessageController::GetAccountUnRead(int account) const {
    return m_pModel == nullptr ? 0 : m_pModel->GetAccountUnRead(account);
}

int CTextMessageController::GetTotalUnRead() const { return m_pModel == nullptr ? 0 : m_pModel->GetTotalUnRead(); }

bool CTextMessageController::GetMessageList(TextMsgSimpListData* list, const std::string& boxAction) const {
    return m_pModel != nullptr && m_pModel->GetMessageList(list, BoxOfAction(boxAction));
}

bool CTextMessageController::GetMessageDetail(TextMsgItemDetailData* detail, const std::string& boxAction,
                                              int index) const {
    return m_pModel != nullptr && m_pModel->GetMessageDetail(detail, BoxOfAction(boxAction), index);
}

int CTextMessageController::GetFirstUnReadInMessageIndex() const {
    // -1 stands for no message to show, since 0 is a valid position.
    return m_pModel == nullptr ? -1 : m_pModel->GetFirstUnReadInMessageIndex();
}

bool CTextMessageController::GetAccountMsgList(AccountTextMsgListData* list) const {
    return m_pModel != nullptr && m_pModel->GetAccountMsgList(list);
}

bool CTextMessageController::GetAccountList(std::list<CAccount>* list) const {
    if (list == nullptr) return false;
    list->clear();
    CAccountManager::GetInstance()->GetAccountList(*list, true);
    return true;
}

bool CTextMessageController::RemoveMessage(const std::string& boxAction, int index) {
    return m_pModel != nullptr && m_pModel->RemoveMessage(BoxOfAction(boxAction), index);
}

bool CTextMessageController::RemoveMessageList(const std::string& boxAction, const std::list<int>& indexes) {
    return m_pModel != nullptr && m_pModel->RemoveMessageList(BoxOfAction(boxAction), indexes);
}

bool CTextMessageController::RemoveAllMessage(const std::string& boxAction) {
    return m_pModel != nullptr && m_pModel->RemoveAllMessage(BoxOfAction(boxAction));
}

int CTextMessageController::AddDraftMessage(const TextMsgSendItemData& item) {
    if (m_pModel == nullptr) return -1;
    // Returns the new message's id, or -1 when it is refused. The unread status has no effect on
    // the counts, because only box 1 is counted.
    return m_pModel->AddMessage(item, 2, CTextMessageModel::STATUS_UNREAD);
}

bool CTextMessageController::SendTheMessage(const TextMsgSendItemData& item) {
    if (m_pModel == nullptr) return false;
    // The message is stored before it is sent, so it stays in the outbox when the account is
    // missing or the send fails.
    int id = m_pModel->AddMessage(item, 3, CTextMessageModel::STATUS_UNREAD);
    if (id < 0) return false;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(item.m_nAccountId);
    if (account == nullptr) return false;
    // Completes the address with what it lacks: with server S, "100" becomes "sip:100@S", while
    // "SIP:100@T" is passed on unchanged.
    std::string target = HasSipPrefix(item.m_strTarget) ? std::string() : std::string("sip:");
    target += item.m_strTarget;
    if (item.m_strTarget.find('@') == std::string::npos) target += "@" + account->GetServerName();
    if (!account->SendTextMessage(target.c_str(), item.m_strText.c_str())) return false;
    // Queued only after the account accepted the message. An id for a refused message would shift
    // every later result to the wrong message.
    m_dequePending.push_back(id);
    return true;
}

bool CTextMessageController::OnReceivedMessage(msgObject& msg) {
    // lParam carries the length of the text and wParam the account id. An empty text is dropped
    // here, before the data is parsed.
    if ((long long)msg.lParam <= 0) return false;
    IncomingTextMessage in;
    if (ReadIncomingMessage(msg.GetExtraData(), (size_t)msg.GetExtraSize(), (long long)msg.lParam, in) !=
        INCOMING_READ) {
        SETTING_WARN("Text message: refused, text of %lld bytes and a %d-byte header in %d bytes\n",
                     (long long)msg.lParam, (int)kIncomingHeaderSize, msg.GetExtraSize());
        return false;
    }
    CTextMessageModel::ItemData m;
    m.m_strFromName = in.m_strName;
    m.m_strFromUserName = in.m_strUser;
    m.m_strFromServer = in.m_strServer;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId((int)msg.wParam);
    // Without a matching account the recipient fields stay empty, but the message is still stored.
    if (account != nullptr) {
        m.m_strToName = account->GetDisplayName();
        m.m_strToUserName = account->GetUserName();
        m.m_strToServer = account->GetServerName();
    }
    m.m_strText = in.m_strText;
    SETTING_INFO("Text message, recieved message(%s)\n", m.m_strText.c_str());
    m.m_nTime = (int)netGetLocalTime();
    m.m_nGroupType = 1;
    m.m_nStatusType = CTextMessageModel::STATUS_UNREAD;
    // Only a negative id is a refusal. A message dropped at once from a full box has a valid id
    // and is still announced.
    if (m_pModel == nullptr || m_pModel->AddDetailMessage(m) < 0) return false;
    MessageUI_ReceivedNewMessage();
    return true;
}

bool CTextMessageController::OnMessageSendResult(msgObject& msg) {
    if (msg.message != PHONE_MSG_SMS_RESULT || m_pModel == nullptr || m_dequePending.empty()) return false;
    int id = m_dequePending.front();
    // The id leaves the queue before the result is examined, so a failed send uses up its entry
    // too and the next result meets the right message. On failure the message remains in box 3.
    m_dequePending.pop_front();
    if (msg.lParam != 0) return false;
    return m_pModel->UpdateMessageGTypeById(id, 3, 4);
}

bool CTextMessageController::OnMessageTimer(msgObject& msg) {
    return m_pModel != nullptr && m_pModel->HandleTimeoutMessage(msg);
}

int CTextMessageController::Dispatch(msgObject& msg) {
    switch (msg.message) {
        case TM_TIMER:
            return OnMessageTimer(msg) ? 1 : 0;
        case BROAD_MSG_CONFIG_CHANGE:
            if (msg.wParam != ST_SMS || m_pModel == nullptr) return 0;
            SETTING_INFO("TextMessage: Receive [BROAD_MSG_CONFIG_CHANGE] wParam[ST_SMS] lParam[%d]\n", (int)msg.lParam);
            // For the SMS configuration type, lParam 0 writes the messages out and 1 reads them in
            // again; other values are ignored.
            if (msg.lParam == 0) return m_pModel->SaveConfigFile() ? 1 : 0;
            if (msg.lParam == 1) return m_pModel->ReloadConfigFile() ? 1 : 0;
            return 0;
        case PHONE_MSG_INSTANCE_MESSAGE:
            return OnReceivedMessage(msg) ? 1 : 0;
        case PHONE_MSG_SMS_RESULT:
            return OnMessageSendResult(msg) ? 1 : 0;
        default:
            return 0;
    }
}

int CTextMessageController::OnMessage(msgObject& msg) {
    // Looks up the existing page instead of creating one, so a message that arrives after the
    // release does not bring the controller back.
    CTextMessageController* page = Existing();
    if (page == nullptr) return 0;
    int result = page->Dispatch(msg);
    // The answer to a sender that waits; other pages' configuration types
    // are theirs to answer.
    bool ours = msg.message == PHONE_MSG_INSTANCE_MESSAGE || msg.message == PHONE_MSG_SMS_RESULT ||
                (msg.message == BROAD_MSG_CONFIG_CHANGE && msg.wParam == ST_SMS);
    // Timer ticks get no reply; their result is only returned.
    if (ours) msg.ReplyMessage(result);
    return result;
}

}  // namespace NS_SETTING
