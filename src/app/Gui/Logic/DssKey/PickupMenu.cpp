/*
 * Keeps the list of ringing parties and drives the pickup menu from it. A message passes from
 * OnKeyStatusMessage to OnPickupUpdateMsg, where ProcessMsgData updates the list and tells whether
 * the menu must follow; the menu is then opened, refreshed or closed. The list owns heap copies of
 * the records, so they are freed before their nodes go. Init has to run before messages can
 * arrive, and a cancel holds the menu back until the next update that counts as a change.
 */
#include "PickupMenu.h"

#include <cstring>

#include "Directory/directory_api.h"
#include "DssKeyManager.h"
#include "Talk/talklogic_api.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/talk_ui.h"
#include "gui/ui_manager.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace {

// The top bit is ignored, so 0x81 rings as 1 does; 0x41 does not, because the other bits still
// count.
bool Rings(const key_status& r) { return (r.status & 0x7f) == 1; }

int OnKeyStatusMessage(msgObject& msg) {
    if (msg.message != PHONE_MSG_KEY_STATUS_UPDATE) return -1;
    CPickupMenu::GetInstance()->OnPickupUpdateMsg(msg);
    return 0;
}

}  // namespace

CPickupMenu* CPickupMenu::GetInstance() {
    static CPickupMenu menu;
    return &menu;
}

CPickupMenu::CPickupMenu() {
    host::AddResetHook([this] {
        ClearList();
        m_bCancelled = 0;
    });
}

CPickupMenu::~CPickupMenu() { ClearList(); }

void CPickupMenu::Init() {
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_KEY_STATUS_UPDATE, PHONE_MSG_KEY_STATUS_UPDATE, OnKeyStatusMessage);
}

// The list holds bare pointers, so clearing it alone would leak the records.
void CPickupMenu::DeleteAll(QPList<key_status*>& list) {
    for (auto* n = list.begin(); n != list.end(); n = n->next) delete n->value;
    list.clear();
}

void CPickupMenu::ClearList() { DeleteAll(m_listEntries); }

bool CPickupMenu::IsNoneData(const key_status& r) { return r.key == 0 && r.line == 0 && !r.remote[0] && !r.name[0]; }

// The status is left out on purpose of matching a party across states: its ringing record and its
// later idle record compare equal when key, line and both texts agree.
bool CPickupMenu::BeKeyDataEqual(const key_status& a, const key_status& b) {
    return a.key == b.key && a.line == b.line && strncmp(a.name, b.name, sizeof a.name) == 0 &&
           strncmp(a.remote, b.remote, sizeof a.remote) == 0;
}

bool CPickupMenu::IsExistInList(const key_status& record, const QPList<key_status*>& list) {
    for (auto* n = list.begin(); n != list.end(); n = n->next)
        if (BeKeyDataEqual(*n->value, record)) return true;
    return false;
}

void CPickupMenu::PrintKeyStatusData(const key_status& r) {
    DSSKEY_INFO("KeyStatusData: [key:%d; line_id:%d; status:%d; remote:%s; localn:%s]\n", r.key, r.line, r.status,
                r.remote, r.name);
}

// Stores its own copy, so the caller keeps the record it passed. False means null, a duplicate or
// a failed insert.
bool CPickupMenu::AddToKeyStatusList(const key_status* record, QPList<key_status*>& list) {
    if (!record) return false;
    if (IsExistInList(*record, list)) {
        DSSKEY_WARN("Is Exist In List ~!!\n");
        return false;
    }
    key_status* copy = new key_status(*record);
    if (list.push_back(copy)) return true;
    delete copy;
    return false;
}

bool CPickupMenu::RemoveFromKeyStatusList(const key_status& record) {
    for (auto* n = m_listEntries.begin(); n != m_listEntries.end(); n = n->next) {
        if (!BeKeyDataEqual(*n->value, record)) continue;
        DSSKEY_INFO("Successed in removing [key-%d,line-%d]\n", record.key, record.line);
        delete n->value;
        m_listEntries.erase(n);
        return true;
    }
    return false;
}

// Drops the entries of one key and line, whatever their texts, except those also in `kept`. It
// matches more widely than RemoveFromKeyStatusList, which needs the texts to agree too.
bool CPickupMenu::RemoveLineStatusExceptKept(int key, int line, QPList<key_status*>& kept) {
    bool removed = false;
    for (auto* n = m_listEntries.begin(); n != m_listEntries.end();) {
        key_status* e = n->value;
        if (e->key != key || e->line != line || IsExistInList(*e, kept)) {
            n = n->next;
            continue;
        }
        DSSKEY_INFO("Successed in removing [key-%d,line-%d,remote-%s]\n", e->key, e->line, e->remote);
        delete e;
        // The erased node cannot be stepped from, so the walk goes on from the node that erase
        // returns.
        n = m_listEntries.erase(n);
        removed = true;
    }
    return removed;
}

// lParam 0 carries the full list and replaces what is held; other values carry a change to merge.
// The result tells OnPickupUpdateMsg whether to touch the menu.
bool CPickupMenu::ProcessMsgData(msgObject& msg) {
    DSSKEY_INFO("CBLFinfoManager::ParseBLFNotify Process Now[%d][%d]!!!\n", (int)msg.wParam, (int)msg.lParam);
    KeyStatusRead read = ReadKeyStatusRecords(msg.GetExtraData(), (size_t)msg.GetExtraSize());
    if (read.trailing) DSSKEY_WARN("[PickupMenu] %d bytes of a partial record ignored\n", (int)read.trailing);
    if (read.unterminated) DSSKEY_WARN("[PickupMenu] %d texts without NUL cut\n", read.unterminated);
    for (const key_status& r : read.records) PrintKeyStatusData(r);
    if (msg.lParam == 0) {
        // Decided before ClearList, since against an emptied list each ringing record would look
        // new and the tone would sound on every full update.
        bool fresh = false;
        for (const key_status& r : read.records)
            if (!IsNoneData(r) && Rings(r) && !IsExistInList(r, m_listEntries)) fresh = true;
        ClearList();
        for (const key_status& r : read.records) {
            if (IsNoneData(r) || !Rings(r)) continue;
            PrintKeyStatusData(r);
            AddToKeyStatusList(&r, m_listEntries);
        }
        if (fresh) PlayTone();
        // True even for an empty list, so that the menu gets closed.
        return true;
    }
    QPList<key_status*> removing, kept, added;
    for (const key_status& r : read.records) {
        // In a change the first filler record ends the data, whereas the full list above merely
        // skips it.
        if (IsNoneData(r)) break;
        if (!Rings(r)) {
            AddToKeyStatusList(&r, removing);
        } else if (IsExistInList(r, m_listEntries)) {
            DSSKEY_INFO("Is Exist In List ~!!\n");
            AddToKeyStatusList(&r, kept);
        } else {
            AddToKeyStatusList(&r, added);
        }
    }
    bool changed = false;
    for (auto* n = removing.begin(); n != removing.end(); n = n->next)
        changed |= RemoveLineStatusExceptKept(n->value->key, n->value->line, kept);
    bool tone = false;
    for (auto* n = added.begin(); n != added.end(); n = n->next) {
        // A party that the same message also reports as not ringing is not added.
        if (IsExistInList(*n->value, removing)) continue;
        // Makes a second copy for the member list, which lets the three work lists be freed whole
        // below.
        if (AddToKeyStatusList(n->value, m_listEntries)) tone = true;
    }
    DeleteAll(removing);
    DeleteAll(kept);
    DeleteAll(added);
    if (tone) PlayTone();
    return changed || tone;
}

bool CPickupMenu::OnPickupUpdateMsg(msgObject& msg) {
    if (!ProcessMsgData(msg)) {
        DSSKEY_INFO("Nothing changed !!\n");
        return false;
    }
    // A real change lifts an earlier cancel, so the menu may open again.
    m_bCancelled = 0;
    if (m_listEntries.size() > 0) {
        backlight_RegisterEvent(1, true);
        // Away from the idle screen the menu is only refreshed, not popped up over the current
        // window.
        if (!LogicUIManager_IsTopWndIdle()) {
            DSSKEY_INFO("[PickupMenu] Delay to popup MenuUI when not in idle.\n");
            talkUI_UpdatePickupMenu();
        } else {
            PopupPickupMenu();
        }
    } else {
        DSSKEY_INFO("[PickupMenu] Exit Pickup Menu UI.\n");
        talkUI_ExitPickupMenu();
    }
    return true;
}

bool CPickupMenu::BeNeedShowPickupMenu() {
    return m_listEntries.size() > 0 && !m_bCancelled && configParser_GetConfigInt("IndicationBLFPickup") != 0;
}

bool CPickupMenu::PopupPickupMenu() {
    if (!BeNeedShowPickupMenu()) {
        DSSKEY_INFO("[PickupMenu] Not need show pickup menu.\n");
        return false;
    }
    DSSKEY_INFO("Show Pickup Menu UI.\n");
    talkUI_EnterPickupMenu();
    return true;
}

// The list is emptied as well, so a party that still rings counts as new when it is next reported.
bool CPickupMenu::CancelPickupMenuShow() {
    m_bCancelled = 1;
    DSSKEY_INFO("[Pickup] Clear Status List On [Cancel] Press !\n");
    ClearList();
    return true;
}

void CPickupMenu::PlayTone() {
    // Stays silent while a call session exists.
    if (configParser_GetConfigInt("PickupAllowBlfRing") == 0 || talkLogic_SessionExist(false)) return;
    voice_PlayTone(TONE_TEXT_MESSAGE, 300, CHANNEL_AUTO, 1);
}

// Looks in the local directory first, then in the remote one if the switch allows it, and falls
// back to the text itself.
std::string CPickupMenu::GetDisplayName(const std::string& text) {
    if (text.empty()) return "Unknown";
    std::string name = Directory_GetContactNameByNumber(text.c_str());
    if (name.empty() && configParser_GetConfigInt("SearchNameFromRemoteSwitch") != 0)
        name = Directory_GetRemoteContactNameByNumber(text);
    return name.empty() ? text : name;
}

std::string CPickupMenu::GetListenedNumber(const key_status& r) {
    // Bounded by the array size, so a name that fills the whole array without a NUL is still read
    // within it.
    std::string number(r.name, strnlen(r.name, sizeof r.name));
    if (number.empty()) {
        CDssKey* key = GetDsskeyManagerInstance()->GetDsskeyInfoByKeyIndex(r.key);
        // The key may have been given another type since the record arrived, so its value is used
        // only for a BLF or BLF list key.
        if (key && (key->GetDsskeyType() == DT_BLF || key->GetDsskeyType() == DT_BLFLIST)) number = key->GetValue();
    }
    return GetDisplayName(number);
}

// Without contact names, name "201" and remote "305" show as "201 <- 305"; an empty remote gives
// "201 <- Unknown".
std::string CPickupMenu::GetShowContent(const key_status& r) {
    std::string caller = GetDisplayName(std::string(r.remote, strnlen(r.remote, sizeof r.remote)));
    return GetListenedNumber(r) + " <- " + caller;
}

bool CPickupMenu::GetMenuList(QPList<std::string>& lines) {
    lines.clear();
    // Follows list order, so line i belongs to the record that GetKeyStatusByIndex returns for i
    // as long as the list has not changed in between.
    for (auto* n = m_listEntries.begin(); n != m_listEntries.end(); n = n->next) lines.push_back(GetShowContent(*n->value));
    return true;
}

// Leaves `out` untouched when the index is out of range.
bool CPickupMenu::GetKeyStatusByIndex(key_status& out, int index) {
    if (index < 0 || index >= m_listEntries.size()) return false;
    auto* n = m_listEntries.begin();
    while (index-- > 0) n = n->next;
    out = *n->value;
    return true;
}
