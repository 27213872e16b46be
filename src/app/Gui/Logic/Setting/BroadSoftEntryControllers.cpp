/*
 * Reads and writes five-field server entries that live in three places: the configuration store,
 * the directory's phonebook list and the GUI call log's lists. Both page models go through the
 * same helpers and differ only in the key prefix, which also picks the message sent to the GUI.
 * For phonebooks and call-log entries the controllers go past those models: they turn a click
 * action into an index, copy the five values between the page's data and a BroadSoftConfigItem,
 * and leave the storing to the owner of that list. Among the controller calls, only the two by
 * account id reach the store.
 */
#include "BroadSoftEntryControllers.h"

#include "Directory/BroadSoftConfigItem.h"
#include "Directory/ContactBroadSoftModel.h"
#include "PageKeys.h"
#include "gui/calllog.h"
#include "gui/common_api.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace NS_SETTING {

namespace {

const char* const kItemPattern = "item_x";

// The five fields of one entry: key suffix and the GUI's notification.
struct Field {
    const char* name;
    UINT dirId;
    UINT callLogId;
};
// These values index kFields, so both lists must keep the same order. A swap in only one of them
// would store a value under another field's key and send the wrong message.
enum { kDisplayName, kServer, kPort, kUserName, kPassword };
const Field kFields[] = {
    {"DisplayName", SETTING_BSFT_DIR_DISPLAY_NAME_CHANGED, SETTING_BSFT_CALLLOG_DISPLAY_NAME_CHANGED},
    {"Server", SETTING_BSFT_DIR_SERVER_CHANGED, SETTING_BSFT_CALLLOG_SERVER_CHANGED},
    {"Port", SETTING_BSFT_DIR_PORT_CHANGED, SETTING_BSFT_CALLLOG_PORT_CHANGED},
    {"UserName", SETTING_BSFT_DIR_USER_NAME_CHANGED, SETTING_BSFT_CALLLOG_USER_NAME_CHANGED},
    {"Password", SETTING_BSFT_DIR_PASSWORD_CHANGED, SETTING_BSFT_CALLLOG_PASSWORD_CHANGED},
};

const char* const kDirPrefix = "Account";
const char* const kCallLogPrefix = "CallLog";

// Builds the key from prefix, entry number and field name: "Account", 2 and kPort give
// "Account2Port". Readers and writers both come through here, so they cannot disagree on a key.
std::string EntryKey(const char* prefix, int index, int field) {
    return prefix + std::to_string(index) + kFields[field].name;
}

// An index that is not a page line is dropped silently, with no key written and no message sent.
// An empty text is a normal value: it is stored and announced like any other.
void SetField(const char* prefix, int index, int field, const std::string& text) {
    if (!IsPageLine(index)) return;
    // The GUI receives the password as its own copy; no line may show it.
    if (field == kPassword && !text.empty()) host::AddSecret(text);
    // The password has to be registered as a secret before this point, because both this write and
    // the message below carry its text.
    WriteText(EntryKey(prefix, index, field), text);
    // The prefix is compared by content, not by pointer, so the choice does not depend on which
    // copy of the literal the caller passed.
    UINT id = std::string(prefix) == kDirPrefix ? kFields[field].dirId : kFields[field].callLogId;
    // The index goes along so that the receiver knows which entry changed. The length includes the
    // terminating zero: the port "5060" is sent as 5 bytes.
    RirMsgHandler_NotifyAppEx(false, id, 0, index, (int)text.size() + 1, text.c_str());
}

// Five separate writes, each followed by its own message. Until the last one is done the store
// holds a mix of new and old fields, so an early message does not mean that the whole entry is in
// place.
void SetEntry(const char* prefix, int index, const BroadSoftDirectoryData& data) {
    SetField(prefix, index, kDisplayName, data.m_strDisplayName);
    SetField(prefix, index, kServer, data.m_strServer);
    SetField(prefix, index, kPort, data.m_strPort);
    SetField(prefix, index, kUserName, data.m_strUserName);
    SetField(prefix, index, kPassword, data.m_strPassword);
}

// Checks everything before the first assignment, so on false the caller's data is untouched.
bool GetEntry(const char* prefix, BroadSoftDirectoryData* data, int index) {
    if (data == nullptr || !IsPageLine(index)) return false;
    data->m_strDisplayName = KeyText(EntryKey(prefix, index, kDisplayName));
    data->m_strServer = KeyText(EntryKey(prefix, index, kServer));
    data->m_strPort = KeyText(EntryKey(prefix, index, kPort));
    data->m_strUserName = KeyText(EntryKey(prefix, index, kUserName));
    data->m_strPassword = KeyText(EntryKey(prefix, index, kPassword));
    return true;
}

// The five edited values over an item; the rest of the item is kept.
void CopyInto(BroadSoftConfigItem& item, const BroadSoftDirectoryData& data) {
    item.m_strDisplayName = data.m_strDisplayName;
    item.m_strServer = data.m_strServer;
    item.m_strPort = data.m_strPort;
    item.m_strUserName = data.m_strUserName;
    item.m_strPassword = data.m_strPassword;
}

// Counterpart of CopyInto: a field added to one has to be added to the other, or an edit would
// lose it on the way in or out.
void CopyFrom(BroadSoftDirectoryData* data, const BroadSoftConfigItem& item) {
    data->m_strDisplayName = item.m_strDisplayName;
    data->m_strServer = item.m_strServer;
    data->m_strPort = item.m_strPort;
    data->m_strUserName = item.m_strUserName;
    data->m_strPassword = item.m_strPassword;
}

// Gives -1 for an empty action without asking the parser. Callers treat -1 as no entry.
int ItemIndex(const std::string& clickAction) {
    return clickAction.empty() ? -1 : CommonAPI_ParseIdByClickAction(clickAction, kItemPattern);
}

}  // namespace

void CBroadSoftDirectoryModel::SetDisplayNameByIndex(int index, const std::string& text) {
    SetField(kDirPrefix, index, kDisplayName, text);
}
void CBroadSoftDirectoryModel::SetServerByIndex(int index, const std::string& text) {
    SetField(kDirPrefix, index, kServer, text);
}
void CBroadSoftDirectoryModel::SetPortByIndex(int index, const std::string& text) {
    SetField(kDirPrefix, index, kPort, text);
}
void CBroadSoftDirectoryModel::SetUserNameByIndex(int index, const std::string& text) {
    SetField(kDirPrefix, index, kUserName, text);
}
void CBroadSoftDirectoryModel::SetPasswordByIndex(int index, const std::string& text) {
    SetField(kDirPrefix, index, kPassword, text);
}
void CBroadSoftDirectoryModel::SetBroadSoftDataByIndex(int index, const BroadSoftDirectoryData& data) {
    SetEntry(kDirPrefix, index, data);
}
bool CBroadSoftDirectoryModel::GetBroadSoftDataByIndex(BroadSoftDirectoryData* data, int index) const {
    return GetEntry(kDirPrefix, data, index);
}

void CBroadSoftCallLogModel::SetDisplayNameById(int index, const std::string& text) {
    SetField(kCallLogPrefix, index, kDisplayName, text);
}
void CBroadSoftCallLogModel::SetServerById(int index, const std::string& text) {
    SetField(kCallLogPrefix, index, kServer, text);
}
void CBroadSoftCallLogModel::SetPortById(int index, const std::string& text) {
    SetField(kCallLogPrefix, index, kPort, text);
}
void CBroadSoftCallLogModel::SetUserNameById(int index, const std::string& text) {
    SetField(kCallLogPrefix, index, kUserName, text);
}
void CBroadSoftCallLogModel::SetPasswordById(int index, const std::string& text) {
    SetField(kCallLogPrefix, index, kPassword, text);
}
void CBroadSoftCallLogModel::SetBroadSoftDataById(int index, const BroadSoftDirectoryData& data) {
    SetEntry(kCallLogPrefix, index, data);
}
bool CBroadSoftCallLogModel::GetBroadSoftDataById(BroadSoftDirectoryData* data, int index) const {
    return GetEntry(kCallLogPrefix, data, index);
}

void CBroadSoftDirectoryController::SetBroadSoftDataByClickAction(const std::string& clickAction,
                                                                  const BroadSoftDirectoryData& data) {
    int index = ItemIndex(clickAction);
    if (index < 0) return;
    NS_DIRECTORY::CContactBroadSoftModel* dir = NS_DIRECTORY::CContactBroadSoftModel::GetInstance();
    const BroadSoftConfigItem* current = dir->GetConfigDataByIndex(index);
    // Only an existing phonebook can be edited; this path does not create one.
    if (current == nullptr) return;
    // The URL is the key of the phonebook's list: emptied, no look-up of
    // that list would find it again.
    BroadSoftConfigItem item = *current;
    CopyInto(item, data);
    dir->SetConfigDataByIndex(index, item);
}

bool CBroadSoftDirectoryController::GetBroadSoftDataByClickAction(BroadSoftDirectoryData* data,
                                                                  const std::string& clickAction) const {
    if (data == nullptr) return false;
    int index = ItemIndex(clickAction);
    if (index < 0) return false;
    // The item still belongs to the directory model, so its values are copied out at once and the
    // pointer is not kept.
    const BroadSoftConfigItem* item = NS_DIRECTORY::CContactBroadSoftModel::GetInstance()->GetConfigDataByIndex(index);
    if (item == nullptr) return false;
    CopyFrom(data, *item);
    return true;
}

// No range check is needed here, since SetField drops an index that is not a page line.
void CBroadSoftDirectoryController::SetBroadSoftDataByAccountId(int index, const BroadSoftDirectoryData& data) {
    if (m_pModel != nullptr) m_pModel->SetBroadSoftDataByIndex(index, data);
}

bool CBroadSoftDirectoryController::GetBroadSoftDataByAccountId(BroadSoftDirectoryData* data, int index) const {
    return data != nullptr && m_pModel != nullptr && m_pModel->GetBroadSoftDataByIndex(data, index);
}

void CBroadSoftCallLogController::SetCallLogById(const BroadSoftDirectoryData& data, int index) {
    // Starts from a default item, not from the stored one as the directory page does, so anything
    // beyond the five values is handed over with its default.
    BroadSoftConfigItem item;
    CopyInto(item, data);
    NS_CALLLOG::CBSCallLogModel::GetInstance()->SetConfigDataByIndex(index, item);
}

void CBroadSoftCallLogController::SetCallLogByClickAction(const BroadSoftDirectoryData& data,
                                                          const std::string& clickAction) {
    int index = ItemIndex(clickAction);
    // Only the parser's -1 is stopped here; every other index goes on to SetCallLogById.
    if (index != -1) SetCallLogById(data, index);
}

bool CBroadSoftCallLogController::GetCallLogById(BroadSoftDirectoryData* data, int index) const {
    // The values come from the GUI call log, yet without a page model the call still answers
    // false. The setter has no such condition.
    if (data == nullptr || m_pModel == nullptr) return false;
    const BroadSoftConfigItem* item = NS_CALLLOG::CBSCallLogModel::GetInstance()->GetConfigDataByIndex(index);
    if (item == nullptr) return false;
    CopyFrom(data, *item);
    return true;
}

bool CBroadSoftCallLogController::GetCallLogByClickAction(BroadSoftDirectoryData* data,
                                                          const std::string& clickAction) const {
    int index = ItemIndex(clickAction);
    return index != -1 && GetCallLogById(data, index);
}

}  // namespace NS_SETTING
