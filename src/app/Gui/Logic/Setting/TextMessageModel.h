// The text-message store: every message of the four boxes in one list,
// unread counts per account, the unread indication and the delayed save of
// "/config/data/text_message_list.xml".
#pragma once

#include <list>
#include <map>
#include <string>

#include "TextMessageRecords.h"
#include "rir/rir_msg.h"

// A message written on the phone.
struct TextMsgSendItemData {
    int m_nAccountId = -1;
    std::string m_strText;
    std::string m_strTarget;
    int m_nTime = 0;
};

// One line of a box list.
struct TextMsgItemSimpData {
    std::string m_strName;
    std::string m_strIconPath;
    std::string m_strTime;
    int m_nGType;

    TextMsgItemSimpData() { Reset(); }
    void Reset() {
        m_strName.clear();
        m_strIconPath.clear();
        m_strTime.clear();
        m_nGType = 0;
    }
};

// One page of a box list: the GUI asks for m_nIndexFrom and m_nCountToGet.
struct TextMsgSimpListData {
    std::list<TextMsgItemSimpData> m_listMessage;
    int m_nIndexFrom = 0;
    int m_nCountToGet = 0;
    int m_nTotalCount = 0;
};

// One message opened.
struct TextMsgItemDetailData {
    std::string m_strFromName;
    std::string m_strFromUserName;
    std::string m_strFromServer;
    std::string m_strToName;
    std::string m_strToUserName;
    std::string m_strToServer;
    std::string m_strText;
    std::string m_strIconPath;
    std::string m_strTime;
    int m_nGType = 0;
};

// One account's line of the account list.
struct AccountTextMsgData {
    std::string m_strName;
    int m_nUnReadCount;

    AccountTextMsgData() { Reset(); }
    void Reset() {
        m_strName.clear();
        m_nUnReadCount = 0;
    }
};

struct AccountTextMsgListData {
    std::list<AccountTextMsgData> m_listData;
};

namespace NS_SETTING {

class CTextMessageModel {
public:
    // Unsaved changes are dropped, not written (a platform reset: the
    // root they belong to is gone).
    void ForgetUnsaved() { m_bDirty = false; }
    enum StatusType { STATUS_UNREAD = 1, STATUS_READ = 2 };
    typedef TextMessageItem ItemData;

    CTextMessageModel();
    ~CTextMessageModel();
    CTextMessageModel(const CTextMessageModel&) = delete;
    CTextMessageModel& operator=(const CTextMessageModel&) = delete;

    // -1 when refused; else a number >= 0 naming the stored message for
    // UpdateMessageGTypeById.
    int AddMessage(const TextMsgSendItemData& item, int box, StatusType status);
    int AddDetailMessage(const ItemData& item);

    bool UpdateMessageGType(int box, int index, int newBox);
    // Moves the message named by AddMessage's answer, when it is still in box.
    bool UpdateMessageGTypeById(int id, int box, int newBox);
    bool RemoveMessage(int box, int index);
    bool RemoveMessageList(int box, const std::list<int>& indexes);
    bool RemoveAllMessage(int box);
    bool RemoveAllMessage();

    bool GetMessageList(TextMsgSimpListData* list, int box) const;
    bool GetMessageDetail(TextMsgItemDetailData* detail, int box, int index);
    bool GetAccountMsgList(AccountTextMsgListData* list) const;
    int GetAccountUnRead(int account) const;
    int GetTotalUnRead() const;
    int GetFirstUnReadInMessageIndex() const;

    bool SaveConfigFile();
    bool ReloadConfigFile();
    bool HandleTimeoutMessage(msgObject& msg);

private:
    struct Entry {
        ItemData item;
        int id;
    };
    typedef std::list<Entry> MessageList;

    bool MyInit();
    bool MyFinal();

    // The insert of every message; -1 refused, else the new message's id.
    int Insert(const ItemData& item, bool* unreadEvicted);
    MessageList::iterator Find(int box, int index);
    MessageList::const_iterator Find(int box, int index) const;
    void Erase(MessageList::iterator it);
    void ChangeUnread(const std::string& user, int amount);
    void UpdateUnreadIndication() const;
    void SetDirty();
    bool Save();
    bool Load();

    MessageList m_listMessage;
    std::map<std::string, int> m_mapUnread;
    bool m_bDirty = false;
    int m_nNextId = 0;
};

}  // namespace NS_SETTING
