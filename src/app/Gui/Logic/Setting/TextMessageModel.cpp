/*
 * Keeps the text messages of all four boxes in one list and saves them to an XML file. A message
 * is addressed by its position within its box, counted from 0, or by an id that holds while the
 * list changes. Insert and Erase keep the unread counts, held per recipient user name, in step
 * with the list; the callers then refresh the status icon and notify the GUI. Changes mark the
 * store dirty and start a timer, and the file is written when it fires, on request or when the
 * model ends. Loading passes through Insert as well, so the same limits and order apply to stored
 * messages.
 */
#include "TextMessageModel.h"

#include <climits>
#include <cstdio>
#include <iterator>

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "Directory/directory_api.h"
#include "Talk/talklogic_api.h"
#include "VoiceChannel/voice_api.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_timer.h"
#include "setting_api.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {

const char kMessageFile[] = "/config/data/text_message_list.xml";
const char kDamagedFile[] = "/config/data/text_message_list.xml.bad";
// The limit applies to each box separately, so the list holds up to 200 messages.
const int kBoxCap = 50;
const int kUnreadStatusIcon = 14;
const UINT_PTR kSaveTimer = 0x11177;
// Changes made within this delay share one write to the file.
const int kSaveDelayMs = 5000;

bool ValidBox(int box) { return box >= 1 && box <= 4; }
// Only box 1 can count as unread. Drafts and outgoing messages are also stored with the unread
// status and must not raise the count.
bool UnreadReceived(const TextMessageItem& m) {
    return m.m_nGroupType == 1 && m.m_nStatusType == CTextMessageModel::STATUS_UNREAD;
}

CAccount* AccountById(int id) { return CAccountManager::GetInstance()->GetAccountByAccountId(id); }

std::string ContactName(const std::string& user) {
    std::string name = Directory_GetContactNameByNumber(user.c_str());
    // A number without a contact is shown as it is.
    return name.empty() ? user : name;
}

std::string AccountName(const std::string& user, const std::string& server) {
    // Accounts are looked up as "user@server", or by the user alone when no server is stored. The
    // user name is shown if no account matches or its display name is empty.
    std::string full = server.empty() ? user : user + "@" + server;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByFullName(full.c_str());
    std::string name = account == nullptr ? std::string() : account->GetDisplayName();
    return name.empty() ? user : name;
}

std::string IconPath(const TextMessageItem& m) {
    switch (m.m_nGroupType) {
        case 1:
            if (m.m_nStatusType == CTextMessageModel::STATUS_UNREAD) return Setting_GetDefaultIcon(SETTING_ICON_RECEIVED_UNREAD);
            if (m.m_nStatusType == CTextMessageModel::STATUS_READ) return Setting_GetDefaultIcon(SETTING_ICON_RECEIVED_READ);
            return std::string();
        case 2:
            return Setting_GetDefaultIcon(SETTING_ICON_DRAFT);
        case 3:
            return Setting_GetDefaultIcon(SETTING_ICON_OUTBOX);
        case 4:
            return Setting_GetDefaultIcon(SETTING_ICON_SENT);
        default:
            return std::string();
    }
}

std::string TimeText(const TextMessageItem& m) { return Setting_CallLogTime2String(m.m_nTime, ""); }

void ShowUnread(int total) {
    CommonUnits_AddStatus(kUnreadStatusIcon, CommonAPI_FormatString("%d", total));
}

}  // namespace

CTextMessageModel::CTextMessageModel() { MyInit(); }

CTextMessageModel::~CTextMessageModel() { MyFinal(); }

bool CTextMessageModel::MyInit() {
    bool loaded = Load();
    // Runs even when nothing was loaded, so that an old unread icon is cleared.
    UpdateUnreadIndication();
    return loaded;
}

bool CTextMessageModel::MyFinal() {
    // The last chance to write changes still waiting for the timer. The timer is stopped
    // afterwards even if that write fails.
    if (m_bDirty) Save();
    timerKillThreadTimer(kSaveTimer);
    return true;
}

// Places one message and returns its id, or -1 for a wrong box or status. It sends no notice and
// does not mark the store dirty, which lets Load use it too. Pass null for unreadEvicted when the
// answer is not needed.
int CTextMessageModel::Insert(const ItemData& item, bool* unreadEvicted) {
    if (!ValidBox(item.m_nGroupType) ||
        (item.m_nStatusType != STATUS_UNREAD && item.m_nStatusType != STATUS_READ))
        return -1;
    // Newest first: before the first message of the box that is strictly
    // older, so equal times keep their arrival order.
    MessageList::iterator at = m_listMessage.end();
    // Counts the box's messages in the same pass that finds the place. If none is older, the
    // message goes to the end of the whole list, which is also the end of its box.
    int count = 0;
    for (MessageList::iterator it = m_listMessage.begin(); it != m_listMessage.end(); ++it) {
        if (it->item.m_nGroupType != item.m_nGroupType) continue;
        ++count;
        if (at == m_listMessage.end() && it->item.m_nTime < item.m_nTime) at = it;
    }
    int id = m_nNextId;
    // INT_MAX stays free: it names a message dropped at once.
    m_nNextId = m_nNextId >= INT_MAX - 1 ? 0 : m_nNextId + 1;
    m_listMessage.insert(at, Entry{item, id});
    if (UnreadReceived(item)) ChangeUnread(item.m_strToUserName, 1);
    // A full box loses its oldest message, which may be the new one.
    if (count + 1 > kBoxCap) {
        for (MessageList::iterator it = m_listMessage.end(); it != m_listMessage.begin();) {
            --it;
            if (it->item.m_nGroupType != item.m_nGroupType) continue;
            if (UnreadReceived(it->item) && unreadEvicted != nullptr) *unreadEvicted = true;
            if (it->id == id) id = INT_MAX;
            Erase(it);
            break;
        }
    }
    return id;
}

// Removals must go through here: the count is lowered while the message can still be read, and
// only then is the entry deleted.
void CTextMessageModel::Erase(MessageList::iterator it) {
    if (UnreadReceived(it->item)) ChangeUnread(it->item.m_strToUserName, -1);
    m_listMessage.erase(it);
}

void CTextMessageModel::ChangeUnread(const std::string& user, int amount) {
    std::map<std::string, int>::iterator it = m_mapUnread.find(user);
    if (it != m_mapUnread.end()) {
        it->second += amount;
    } else {
        // A decrease for a user without an entry starts at 0, so it cannot create a negative
        // count.
        m_mapUnread[user] = amount < 0 ? 0 : amount;
    }
}

// Turns a position within a box into a list entry. If the list holds boxes 1, 3, 1, 1, then
// position 1 of box 1 is the third entry. A bad box, a negative index or one past the end gives
// end().
CTextMessageModel::MessageList::iterator CTextMessageModel::Find(int box, int index) {
    if (!ValidBox(box) || index < 0) return m_listMessage.end();
    int n = 0;
    for (MessageList::iterator it = m_listMessage.begin(); it != m_listMessage.end(); ++it) {
        if (it->item.m_nGroupType != box) continue;
        if (n++ == index) return it;
    }
    return m_listMessage.end();
}

CTextMessageModel::MessageList::const_iterator CTextMessageModel::Find(int box, int index) const {
    // The cast is harmless because the other Find changes nothing; it only returns an iterator
    // that could be used for changes.
    return const_cast<CTextMessageModel*>(this)->Find(box, index);
}

// Brings the icon and the GUI in line with the current total. The notice carries 1 while unread
// messages remain and 0 when there are none.
void CTextMessageModel::UpdateUnreadIndication() const {
    int total = GetTotalUnRead();
    if (total > 0) {
        ShowUnread(total);
        RirMsgHandler_NotifyApp(true, SETTING_TEXT_MESSAGE_UNREAD_CHANGED, 1, 0);
    } else if (total == 0) {
        CommonUnits_RemoveStatus(kUnreadStatusIcon);
        RirMsgHandler_NotifyApp(true, SETTING_TEXT_MESSAGE_UNREAD_CHANGED, 0, 0);
    }
}

int CTextMessageModel::AddMessage(const TextMsgSendItemData& item, int box, StatusType status) {
    if (!ValidBox(box) || (status != STATUS_UNREAD && status != STATUS_READ)) return -1;
    ItemData m;
    CAccount* account = AccountById(item.m_nAccountId);
    // An unknown account leaves the sender fields empty; the message is stored all the same.
    if (account != nullptr) {
        m.m_strFromName = account->GetDisplayName();
        m.m_strFromUserName = account->GetUserName();
        m.m_strFromServer = account->GetServerName();
    }
    m.m_strToName = item.m_strTarget;
    // "100@S" is split into user "100" and server "S". A plain "100" takes the server of the
    // sending account.
    size_t at = item.m_strTarget.find('@');
    if (at != std::string::npos) {
        m.m_strToUserName = item.m_strTarget.substr(0, at);
        m.m_strToServer = item.m_strTarget.substr(at + 1);
    } else {
        m.m_strToUserName = item.m_strTarget;
        m.m_strToServer = m.m_strFromServer;
    }
    m.m_strText = item.m_strText;
    m.m_nTime = item.m_nTime;
    m.m_nGroupType = box;
    m.m_nStatusType = status;
    return AddDetailMessage(m);
}

// Adds a message and does everything that follows from it: icon, tone, notice and delayed save.
// The result is -1 when refused and INT_MAX when the message was dropped at once because it was
// the oldest in a full box.
int CTextMessageModel::AddDetailMessage(const ItemData& item) {
    bool evicted = false;
    int id = Insert(item, &evicted);
    if (id < 0) return -1;
    bool kept = id != INT_MAX;
    if (kept && UnreadReceived(item)) {
        // Insert has already counted the new message and taken off a dropped one, so the total is
        // final here.
        ShowUnread(GetTotalUnRead());
        // Automatic redials are no call here: the tone still plays.
        if (!talkLogic_SessionExist(true)) voice_PlayTone(TONE_TEXT_MESSAGE, 500, CHANNEL_AUTO, 1);
        RirMsgHandler_NotifyApp(true, SETTING_TEXT_MESSAGE_UNREAD_CHANGED, 1, 0);
    } else if (evicted) {
        UpdateUnreadIndication();
    }
    SetDirty();
    return id;
}

bool CTextMessageModel::UpdateMessageGType(int box, int index, int newBox) {
    MessageList::iterator it = Find(box, index);
    if (it == m_listMessage.end()) return false;
    // Only the box changes: the entry keeps its id and its place in the list. newBox is not
    // checked here, so the caller must pass 1 to 4.
    it->item.m_nGroupType = newBox;
    UpdateUnreadIndication();
    SetDirty();
    return true;
}

// Used when a send result arrives, as positions may have shifted since the message was stored. An
// id that is no longer in the given box, for example because the user deleted the message, gives
// false.
bool CTextMessageModel::UpdateMessageGTypeById(int id, int box, int newBox) {
    int index = 0;
    for (MessageList::iterator it = m_listMessage.begin(); it != m_listMessage.end(); ++it) {
        if (it->item.m_nGroupType != box) continue;
        if (it->id == id) return UpdateMessageGType(box, index, newBox);
        ++index;
    }
    return false;
}

bool CTextMessageModel::RemoveMessage(int box, int index) {
    MessageList::iterator it = Find(box, index);
    if (it == m_listMessage.end()) return false;
    Erase(it);
    UpdateUnreadIndication();
    SetDirty();
    return true;
}

bool CTextMessageModel::RemoveMessageList(int box, const std::list<int>& indexes) {
    // A working copy from which found positions are struck, so the walk can stop as soon as none
    // is left.
    std::list<int> left = indexes;
    bool removed = false;
    int n = 0;
    for (MessageList::iterator it = m_listMessage.begin(); it != m_listMessage.end() && !left.empty();) {
        if (it->item.m_nGroupType != box) {
            ++it;
            continue;
        }
        bool listed = false;
        for (std::list<int>::iterator i = left.begin(); i != left.end(); ++i) {
            if (*i == n) {
                left.erase(i);
                listed = true;
                break;
            }
        }
        // Positions refer to the box as it was before the call, so removed messages are counted
        // too. Removing 1 and 2 from A, B, C, D leaves A and D.
        ++n;
        if (listed) {
            // The iterator moves on before the entry is erased, because erasing makes an iterator
            // to that entry invalid.
            MessageList::iterator gone = it++;
            Erase(gone);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        UpdateUnreadIndication();
        SetDirty();
    }
    // True even when no position matched; in that case there is no notice and no save.
    return true;
}

bool CTextMessageModel::RemoveAllMessage(int box) {
    for (MessageList::iterator it = m_listMessage.begin(); it != m_listMessage.end();) {
        // The next entry is fetched first, since Erase invalidates the current iterator.
        MessageList::iterator next = std::next(it);
        if (it->item.m_nGroupType == box) Erase(it);
        it = next;
    }
    UpdateUnreadIndication();
    SetDirty();
    return true;
}

// Empties all boxes in memory without a notice or a save, as ReloadConfigFile needs: it fills the
// list again and refreshes the indication once at the end.
bool CTextMessageModel::RemoveAllMessage() {
    while (!m_listMessage.empty()) Erase(m_listMessage.begin());
    return true;
}

bool CTextMessageModel::GetMessageList(TextMsgSimpListData* list, int box) const {
    if (list == nullptr || !ValidBox(box)) return false;
    int total = 0;
    for (const Entry& e : m_listMessage) total += e.item.m_nGroupType == box ? 1 : 0;
    int from = 0, to = 0;
    // Needs the box's total to turn the requested start and count into a range within the box. The
    // end is exclusive: from 3 to 6 yields positions 3, 4 and 5.
    if (!CommonAPI_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, total)) return false;
    int n = 0;
    for (const Entry& e : m_listMessage) {
        if (e.item.m_nGroupType != box) continue;
        if (n >= from && n < to) {
            TextMsgItemSimpData line;
            // Shows the other party: the sender for received messages and the recipient for the
            // rest.
            line.m_strName = ContactName(box == 1 ? e.item.m_strFromUserName : e.item.m_strToUserName);
            line.m_strIconPath = IconPath(e.item);
            line.m_strTime = TimeText(e.item);
            line.m_nGType = box;
            list->m_listMessage.push_back(line);
        }
        ++n;
    }
    // The size of the whole box rather than the number of rows added, so a screen can page through
    // it.
    list->m_nTotalCount = total;
    return true;
}

// Opening a received message also marks it read, which is why this method is not const.
bool CTextMessageModel::GetMessageDetail(TextMsgItemDetailData* detail, int box, int index) {
    MessageList::iterator it = Find(box, index);
    if (detail == nullptr || it == m_listMessage.end()) return false;
    const ItemData& m = it->item;
    if (box == 1) {
        detail->m_strFromName = ContactName(m.m_strFromUserName);
        detail->m_strToName = AccountName(m.m_strToUserName, m.m_strToServer);
    } else {
        detail->m_strFromName = AccountName(m.m_strFromUserName, m.m_strFromServer);
        detail->m_strToName = ContactName(m.m_strToUserName);
    }
    detail->m_strFromUserName = m.m_strFromUserName;
    detail->m_strFromServer = m.m_strFromServer;
    detail->m_strToUserName = m.m_strToUserName;
    detail->m_strToServer = m.m_strToServer;
    detail->m_strText = m.m_strText;
    // Taken before the status changes below, so a message opened for the first time is returned
    // with its unread icon.
    detail->m_strIconPath = IconPath(m);
    detail->m_strTime = TimeText(m);
    detail->m_nGType = box;
    if (UnreadReceived(m)) {
        int before = GetTotalUnRead();
        // The count and the status must change together. If the status alone changed, Erase would
        // no longer lower the count for this message.
        ChangeUnread(m.m_strToUserName, -1);
        it->item.m_nStatusType = STATUS_READ;
        int after = GetTotalUnRead();
        if (after != before && after == 0) {
            CommonUnits_RemoveStatus(kUnreadStatusIcon);
            RirMsgHandler_NotifyApp(true, SETTING_TEXT_MESSAGE_UNREAD_CHANGED, 0, 0);
        }
        SetDirty();
    }
    return true;
}

bool CTextMessageModel::GetAccountMsgList(AccountTextMsgListData* list) const {
    if (list == nullptr) return false;
    std::list<std::string> accountUsers;
    // One line for each account id from 0 to 3, left blank when there is no account, so that in a
    // list passed in empty the position equals the id.
    for (int id = 0; id < 4; ++id) {
        AccountTextMsgData line;
        CAccount* account = AccountById(id);
        if (account != nullptr) {
            std::string user = account->GetUserName();
            std::string name = account->GetDisplayName();
            line.m_strName = name.empty() ? user : name;
            std::map<std::string, int>::const_iterator it = m_mapUnread.find(user);
            line.m_nUnReadCount = it == m_mapUnread.end() ? 0 : it->second;
            accountUsers.push_back(user);
        }
        list->m_listData.push_back(line);
    }
    // Then a line for each counted user that matches no account, so messages to a removed account
    // still show up. An entry stays in the map after its count falls to 0 and is listed as well.
    for (const auto& entry : m_mapUnread) {
        bool ofAccount = false;
        for (const std::string& user : accountUsers) ofAccount = ofAccount || user == entry.first;
        if (ofAccount) continue;
        AccountTextMsgData line;
        line.m_strName = entry.first;
        line.m_nUnReadCount = entry.second;
        list->m_listData.push_back(line);
    }
    return true;
}

int CTextMessageModel::GetAccountUnRead(int account) const {
    CAccount* a = AccountById(account);
    if (a == nullptr) return 0;
    // Counts are kept by user name alone, so two accounts with the same user name on different
    // servers report the same number.
    std::map<std::string, int>::const_iterator it = m_mapUnread.find(a->GetUserName());
    return it == m_mapUnread.end() ? 0 : it->second;
}

int CTextMessageModel::GetTotalUnRead() const {
    int total = 0;
    for (const auto& entry : m_mapUnread) total += entry.second;
    return total;
}

// Position of the newest unread message in box 1. If all are read it is the last position, so
// three read messages give 2; an empty box gives -1.
int CTextMessageModel::GetFirstUnReadInMessageIndex() const {
    int n = 0, last = -1;
    for (const Entry& e : m_listMessage) {
        if (e.item.m_nGroupType != 1) continue;
        if (e.item.m_nStatusType == STATUS_UNREAD) return n;
        last = n++;
    }
    return last;
}

void CTextMessageModel::SetDirty() {
    // The timer starts with the first change only. Later changes do not push it back, so a steady
    // stream of them cannot put off the save.
    if (!m_bDirty) timerSetThreadTimer(kSaveTimer, kSaveDelayMs);
    m_bDirty = true;
}

bool CTextMessageModel::Save() {
    if (!m_bDirty) return false;
    SETTING_INFO("Text message: save xml begin.\n");
    std::vector<ItemData> items;
    // Written in list order. Insert puts equal times behind one another, so messages of the same
    // second keep their order after loading.
    for (const Entry& e : m_listMessage) items.push_back(e.item);
    std::string text = RenderMessageFile(items);
    // An empty rendering is taken as a failure and leaves the existing file alone.
    if (text.empty()) return false;
    bool ok = plat_fs::WriteFileAtomic(kMessageFile, text);
    // The flag is cleared only after a successful write, so a failed one leaves the changes marked
    // as unsaved.
    if (ok) {
        m_bDirty = false;
        timerKillThreadTimer(kSaveTimer);
    }
    SETTING_INFO("Text message: save xml end.\n");
    return ok;
}

bool CTextMessageModel::SaveConfigFile() {
    // Save does nothing on a clean store; marking it dirty first makes an explicit request write
    // the file even without changes.
    SetDirty();
    return Save();
}

// Adds the file's messages to the list and returns true if at least one went in. A missing,
// unreadable or damaged file gives false, and so does one without usable messages.
bool CTextMessageModel::Load() {
    std::string data;
    if (!plat_fs::Exists(kMessageFile) || !plat_fs::ReadFile(kMessageFile, data)) return false;
    std::vector<ItemData> items;
    if (ReadMessageFile(data.data(), data.size(), items) != MESSAGE_FILE_READ) {
        // Keep the only copy of the user's messages away from the next save.
        SETTING_ERROR("Text message: %s is damaged, kept as %s\n", kMessageFile, kDamagedFile);
        if (plat_fs::Rename(kMessageFile, kDamagedFile) != 0)
            SETTING_ERROR("Text message: cannot move %s aside\n", kMessageFile);
        return false;
    }
    int inserted = 0, refused = 0;
    for (const ItemData& m : items) {
        // Insert is used in place of AddDetailMessage so that stored unread messages are counted
        // without a tone or a notice for each.
        if (Insert(m, nullptr) >= 0) {
            ++inserted;
        } else {
            ++refused;
        }
    }
    if (refused > 0) SETTING_WARN("Text message: %d stored messages with a wrong box or status left out\n", refused);
    return inserted > 0;
}

bool CTextMessageModel::ReloadConfigFile() {
    // The list must be emptied first because Load only adds; otherwise each message would appear
    // twice. Changes not yet saved are lost, and if the file cannot be read the list stays empty.
    RemoveAllMessage();
    bool loaded = Load();
    UpdateUnreadIndication();
    return loaded;
}

bool CTextMessageModel::HandleTimeoutMessage(msgObject& msg) {
    // Other timers also arrive as TM_TIMER, so the timer id in wParam decides. The result says
    // that the tick belonged here, not that the save succeeded.
    if (msg.message != TM_TIMER || msg.wParam != kSaveTimer) return false;
    Save();
    return true;
}

}  // namespace NS_SETTING
