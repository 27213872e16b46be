// The text-message service: messages received from the SIP stack, sent
// through the accounts, their results, and the GUI's message screens.
#pragma once

#include <deque>
#include <list>
#include <string>

#include "Account/Account.h"
#include "PageController.h"
#include "TextMessageModel.h"

namespace NS_SETTING {

class CTextMessageController : public CPageController<CTextMessageController, CTextMessageModel> {
public:
    bool MyInit();
    bool MyFinal();

    int GetAccountUnRead(int account) const;
    int GetTotalUnRead() const;
    bool GetMessageList(TextMsgSimpListData* list, const std::string& boxAction) const;
    bool GetMessageDetail(TextMsgItemDetailData* detail, const std::string& boxAction, int index) const;
    int GetFirstUnReadInMessageIndex() const;
    bool GetAccountMsgList(AccountTextMsgListData* list) const;
    // Every account but the direct-IP and analogue ones; the list is emptied first.
    bool GetAccountList(std::list<CAccount>* list) const;
    bool RemoveMessage(const std::string& boxAction, int index);
    bool RemoveMessageList(const std::string& boxAction, const std::list<int>& indexes);
    bool RemoveAllMessage(const std::string& boxAction);
    int AddDraftMessage(const TextMsgSendItemData& item);
    bool SendTheMessage(const TextMsgSendItemData& item);

    bool OnReceivedMessage(msgObject& msg);
    bool OnMessageSendResult(msgObject& msg);
    bool OnMessageTimer(msgObject& msg);

    static int OnMessage(msgObject& msg);
    // The box a screen's click action names; 0 for any other.
    static int BoxOfAction(const std::string& action);

private:
    int Dispatch(msgObject& msg);

    // The messages handed to the SIP stack, oldest first; each result
    // belongs to the oldest.
    std::deque<int> m_dequePending;
};

}  // namespace NS_SETTING
