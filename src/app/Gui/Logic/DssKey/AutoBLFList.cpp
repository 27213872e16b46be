/*
 * Keeps, for each line, the list of BLF members that a parser reports, and lays those members onto
 * the free keys of the line, memory and module key sets. AutoSetBLFList fills the lists and
 * touches no key; UpdateBlfListDsskey then walks the sets with one running member index, and
 * UnboundBLFlist gives the keys back. Both passes load a set's key file, change items and live
 * keys together under the file mutex, and save only when an item changed. Items taken over are
 * remembered in memory, so an unbind can restore them while the process lives.
 */
#include "AutoBLFList.h"

#include <cstring>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "DssKeyManager.h"
#include "DssKeyModule.h"
#include "KeyFile.h"
#include "RavoHelper.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "host/host.h"
#include "plat/plat_xml.h"
#include "rir/rir_sync.h"

namespace {

// Read from the configuration at each call, so a changed setting counts from the next call on.
bool Enabled() { return configParser_GetConfigInt("AutoBlfListEnable") != 0; }

// Held from before a key file is loaded until after it is saved, so that two passes cannot
// overwrite each other's edits; the destructor also covers the early returns.
class FileLock {
public:
    explicit FileLock(chMutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~FileLock() { m_mutex.Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    chMutex& m_mutex;
};

// Sets the attribute only when its value differs: true when the item changed.
bool Change(pugi::xml_node node, const char* name, const std::string& value) {
    // A missing attribute counts as a difference even for an empty value: pugixml gives "" for it,
    // so comparing values alone would never create the attribute.
    pugi::xml_attribute a = node.attribute(name);
    if (a && value == a.value()) return false;
    return CAutoBLFList::SetAttribute(node, name, value.c_str());
}

// Only ever raises changed, so a caller can pass the flag it has been gathering for the whole
// file.
pugi::xml_node ItemData(pugi::xml_node item, bool& changed) {
    pugi::xml_node data = item.child("itemdata");
    if (!data) {
        data = item.append_child("itemdata");
        changed = true;
    }
    return data;
}

// The set's key file as the loader reads it: the root "dsskey", its first
// "item" and every following sibling one key each. Comments are kept so a
// rewrite does not drop them; the loader never sees them, so the walk passes
// over them (NextKey).
bool LoadSetFile(const std::string& path, pugi::xml_document& doc, pugi::xml_node& root) {
    pugi::xml_parse_result r = plat_fs::LoadXml(doc, path.c_str(), pugi::parse_default | pugi::parse_comments);
    if (!r) {
        DSSKEY_WARN("AutoBLFList: key file %s does not load (%s); the set is left alone\n", path.c_str(),
                    r.description());
        return false;
    }
    root = doc.child("dsskey");
    if (!root) {
        DSSKEY_WARN("AutoBLFList: key file %s has no key root; the set is left alone\n", path.c_str());
        return false;
    }
    return true;
}

// The copy to INI follows only a successful save. A failure is logged and not reported to the
// caller, whose live keys are already changed by then.
void SaveSetFile(CDssKeyModule* set, const pugi::xml_document& doc) {
    std::string path = set->GetFullPath();
    if (!plat_fs::SaveXml(doc, path.c_str(), "\t", pugi::format_indent)) {
        DSSKEY_ERR("AutoBLFList: saving key file %s failed\n", path.c_str());
        return;
    }
    GetDsskeyManagerInstance()->CopyXMLConfigToINI(set->GetModuleType(), set->GetRavoModuleIndex());
}

// Comments must not use up a key index: for an item, a comment and an item, the second item is key
// 1. Other node names do count, since only the first key is looked up as "item".
pugi::xml_node NextKey(pugi::xml_node node) {
    do node = node.next_sibling();
    while (node && node.type() == pugi::node_comment);
    return node;
}

// The key record the loader builds from an item.
DssKeyLogicData RecordOf(const pugi::xml_node& item, CDssKeyModule* set, int keyIndex) {
    // The key's place is filled in after ReadItemData, so it comes from the set and the index and
    // not from anything the item holds.
    DssKeyLogicData record;
    record.type = (DssKey_Type)Xml_GetIntAttr(item, "type", 0);
    ReadItemData(item, record);
    record.keyIndex = keyIndex;
    record.moduleType = set->GetModuleType();
    record.ravoIndex = set->GetRavoModuleIndex();
    record.keyInfo = DSSKEYINFO(set->GetModuleType(), keyIndex, set->GetRavoModuleIndex());
    return record;
}

// The key rebuilt from its item and told to redraw.
void Rebuild(CDssKeyModule* set, int keyIndex, const pugi::xml_node& item) {
    // ModifyDsskey may give no key back, in which case nothing is redrawn. Line keys refresh
    // through their own call, other keys through UpdateStatus.
    DssKeyLogicData record = RecordOf(item, set, keyIndex);
    CDssKey* key = set->ModifyDsskey(record.keyInfo, record);
    if (auto* line = dynamic_cast<CDssKeyLine*>(key))
        line->UpdateLineInfo();
    else if (key)
        key->UpdateStatus(0);
}

}  // namespace

CAutoBLFList* CAutoBLFList::GetInstance() {
    static CAutoBLFList instance;
    return &instance;
}

CAutoBLFList::CAutoBLFList() {
    // A fresh platform is a fresh phone: nothing stored, nothing taken over.
    host::AddResetHook([this] {
        // The file mutex is kept over a reset; only the destructor deletes it.
        for (int l = 0; l < kAutoBlfListLines; ++l) Release(l);
        m_bUpdateLater = 0;
        m_bUnboundLater = 0;
        m_mapTaken.clear();
        m_bLastEnabled = false;
    });
}

CAutoBLFList::~CAutoBLFList() {
    for (int l = 0; l < kAutoBlfListLines; ++l) Release(l);
    delete m_pMutex;
}

chMutex& CAutoBLFList::FileMutex() {
    if (!m_pMutex) m_pMutex = new chMutex("DsskeyFile");
    return *m_pMutex;
}

// Key files may still hold list keys from an earlier run. With nothing recorded as taken over yet,
// the unbind puts those keys on the defaults that ResetSet chooses.
void CAutoBLFList::Init() {
    FileMutex();
    m_bLastEnabled = Enabled();
    if (m_bLastEnabled) UnboundBLFlist(0);
}

// False only when the feature was off and stays off. Going from on to off still gives true,
// because the placed keys have to be freed; that unbind needs force, as the setting already reads
// as off.
bool CAutoBLFList::TakeEnableChange(bool enabled) {
    bool unbind = enabled || m_bLastEnabled;
    m_bLastEnabled = enabled;
    return unbind;
}

// An empty node gives false: pugixml then returns an empty attribute from both the look-up and the
// append.
bool CAutoBLFList::SetAttribute(pugi::xml_node node, const char* name, const char* value) {
    if (!name || !value) return false;
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    return a && a.set_value(value);
}

// The list holds raw pointers, so the members are deleted before the nodes go. Pointers obtained
// from GetBlfListInfo for this line are invalid afterwards.
void CAutoBLFList::Release(int lineId) {
    if (lineId < 0 || lineId >= kAutoBlfListLines) return;
    for (auto* n = m_lists[lineId].begin(); n != m_lists[lineId].end(); n = n->next) delete n->value;
    m_lists[lineId].clear();
}

void CAutoBLFList::Clear(int lineId) { Release(lineId); }

bool CAutoBLFList::IsNumberExist(const std::string& user, int lineId) {
    if (lineId < 0 || lineId >= kAutoBlfListLines) return false;
    for (auto* n = m_lists[lineId].begin(); n != m_lists[lineId].end(); n = n->next)
        if (n->value->strUser == user) return true;
    return false;
}

// A full list replaces the line's members; a partial one only updates members already stored. With
// 101 and 102 stored, a partial list of 102 and 103 changes 102 and ignores 103.
void CAutoBLFList::AutoSetBLFList(int lineId, CBLFListParse* parser) {
    if (!Enabled() || lineId < 0 || lineId >= kAutoBlfListLines || !parser) return;
    bool full = parser->IfFullList() != 0;
    // Emptied first, so the duplicate test below sees only users of this list, and a full list
    // without entries leaves the line empty.
    if (full) Release(lineId);
    QPList<BLF_DATE*>& list = m_lists[lineId];
    for (int i = 0; BLF_DATE* m = parser->GetInfo(i); ++i) {
        if (full) {
            // A user with several calls is one member.
            if (IsNumberExist(m->strUser, lineId)) continue;
            BLF_DATE* copy = new BLF_DATE;
            copy->strName = m->strName;
            copy->strUser = m->strUser;
            copy->strExt = m->strExt;
            copy->nStatus = m->nStatus;
            // A copy the list did not accept has no owner, so it is freed here.
            if (!list.push_back(copy)) delete copy;
            continue;
        }
        for (auto* n = list.begin(); n != list.end(); n = n->next) {
            BLF_DATE* stored = n->value;
            if (stored->strUser != m->strUser) continue;
            stored->strName = m->strName;
            stored->strExt = m->strExt;
            // Asked from the parser by user instead of read from this record, since one user can
            // have several records.
            stored->nStatus = (unsigned char)parser->GetStatus(BlfText(m->strUser.c_str()));
            stored->strRemoteDisplay = m->strRemoteDisplay;
            break;
        }
    }
}

BLF_DATE* CAutoBLFList::GetBlfListInfo(int n, int& lineId) {
    if (!Enabled() || n < 0) return nullptr;
    for (int l = 0; l < kAutoBlfListLines; ++l) {
        if (n >= m_lists[l].size()) {
            n -= m_lists[l].size();
            continue;
        }
        auto* node = m_lists[l].begin();
        while (n-- > 0) node = node->next;
        lineId = l;
        return node->value;
    }
    return nullptr;
}

// Packs type, module index and key index into one map key. The added 1 turns the index -1 of the
// line and memory sets into 0: module index 0 with key 5 gives 1048581 in the low 40 bits. The key
// index must stay below 1048576 to keep out of the next field.
long long CAutoBLFList::TakenId(const CDssKeyModule* set, int keyIndex) {
    return ((long long)set->GetModuleType() << 40) | ((long long)(set->GetRavoModuleIndex() + 1) << 20) | keyIndex;
}

// Keys already holding a list member count as free, so each update lays the members out again from
// the first key. A line key is free only while its account is absent or unusable.
bool CAutoBLFList::IsFreeKey(CDssKey* key) const {
    if (!key) return true;
    int type = key->GetDsskeyType();
    if (type == DT_NA || type == DT_BLFLIST) return true;
    if (type != DT_LINE) return false;
    auto* line = dynamic_cast<CDssKeyLine*>(key);
    if (!line) return false;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(line->GetRealAccount());
    return !account || !account->IsAccountUsable();
}

void CAutoBLFList::UpdateBlfListDsskey(int force) {
    bool enabled = Enabled();
    if (!enabled && !force) return;
    // Placed with the feature on: switching it off frees these keys even
    // when no configuration change announced the switch-on.
    if (enabled) m_bLastEnabled = true;
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    // Shared by all sets, so each continues where the one before stopped: with five members and
    // three free line keys, members 3 and 4 go on to the next set.
    int next = 0;
    auto lines = [&] { AutoUpdateBLFList(manager->GetDssKeyModule(DMT_LINEKEY_MODULE, -1), next); };
    auto memory = [&] { AutoUpdateBLFList(manager->GetDssKeyModule(DMT_MEMKEY_MODULE, -1), next); };
    auto modules = [&] {
        for (int i = 0; i < GetRavoHelperInstance()->GetRavoModuleNum(); ++i)
            AutoUpdateBLFList(manager->GetDssKeyModule(CRavoHelper::GetCurrentRavoType(), i), next);
    };
    if (configParser_GetConfigInt("AutoBlfListSequenceType") == 0) {
        lines();
        memory();
        modules();
    } else {
        modules();
        memory();
        lines();
    }
}

// A set whose file does not load leaves next alone, so its members go to the following set. True
// means the set was processed, not that a key changed.
bool CAutoBLFList::AutoUpdateBLFList(CDssKeyModule* set, int& next) {
    if (!Enabled() || !set) return false;
    FileLock lock(FileMutex());
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!LoadSetFile(set->GetFullPath(), doc, root)) return false;
    DSSKEY_MODULE_TYPE type = set->GetModuleType();
    int ravo = set->GetRavoModuleIndex();
    bool changed = false;
    int i = 0;
    // Item and key index advance together, so a key without an item in the file gets no member.
    for (pugi::xml_node item = root.child("item"); item && i < set->GetAllDsskeyNum(); item = NextKey(item), ++i) {
        CDssKey* key = set->GetDSSKey(i, true);
        if (!IsFreeKey(key)) continue;
        int line = -1;
        BLF_DATE* member = GetBlfListInfo(next, line);
        // The members are used up. Later keys stay as they are, and changes made so far are still
        // saved below.
        if (!member) break;
        auto* held = dynamic_cast<CDssKeyBLFList*>(key);
        if (held && held->GetDsskeyType() == DT_BLFLIST && held->GetLineID() == line &&
            held->GetExtension() == member->strExt && held->GetValue() == member->strUser &&
            held->GetLabel() == member->strName && held->GetMouleType() == type && held->GetDsskeyID() == i) {
            // The key holds the member already: at most its status moves,
            // without a rebuild or a rewrite of the file.
            if (held->GetRemoteStatus() == member->nStatus)
                DSSKEY_INFO("BlfList:[%s] nochange\n", member->strUser.c_str());
            else
                held->UpdateRemoteStatus((char)member->nStatus);
            ++next;
            continue;
        }
        long long id = TakenId(set, i);
        // A key that is already a list key is not recorded again: its item now describes a list
        // key, and storing it would overwrite the original kept for the unbind.
        bool takeOver = !key || key->GetDsskeyType() != DT_BLFLIST;
        DssKeyLogicData record;
        record.type = DT_BLFLIST;
        record.line = line;
        record.keyIndex = i;
        record.moduleType = type;
        record.ravoIndex = ravo;
        record.keyInfo = DSSKEYINFO(type, i, ravo);
        // The key's item as it stood, for the unbind to give back.
        std::unique_ptr<pugi::xml_document> earlier;
        if (takeOver) {
            // Copied before the edits below change the item in place.
            earlier.reset(new pugi::xml_document);
            earlier->append_copy(item);
        }
        auto* placed = dynamic_cast<CDssKeyBLFList*>(set->ModifyDsskey(record.keyInfo, record));
        // The key was not turned into a list key: its item stays as it was, and the same member is
        // tried on the next free key.
        if (!placed) continue;
        if (earlier) m_mapTaken[id] = std::move(earlier);
        // The member's texts and status go to the live key only; the file receives just the type
        // and the line.
        placed->SetLabel(member->strName);
        placed->SetValue(member->strUser);
        placed->SetExt(member->strExt);
        placed->UpdateRemoteStatus((char)member->nStatus);
        changed |= Change(item, "type", "39");
        pugi::xml_node data = ItemData(item, changed);
        changed |= Change(data, "line", std::to_string(line));
        ++next;
    }
    if (changed) SaveSetFile(set, doc);
    return true;
}

// With the feature off, only a non-zero force gets through, here and again in ResetSet.
void CAutoBLFList::UnboundBLFlist(int force) {
    if (!Enabled() && !force) return;
    ResetBlflistLineKey(force);
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    ResetBlflistDssKey(manager->GetDssKeyModule(DMT_MEMKEY_MODULE, -1), force);
    for (int i = 0; i < GetRavoHelperInstance()->GetRavoModuleNum(); ++i)
        ResetBlflistDssKey(manager->GetDssKeyModule(CRavoHelper::GetCurrentRavoType(), i), force);
}

void CAutoBLFList::ResetBlflistLineKey(int force) {
    ResetSet(GetDsskeyManagerInstance()->GetDssKeyModule(DMT_LINEKEY_MODULE, -1), true, force);
}

void CAutoBLFList::ResetBlflistDssKey(CDssKeyModule* set, int force) { ResetSet(set, false, force); }

// Empties and refills the existing item instead of replacing it, so the caller's handle and its
// walk over the siblings stay valid. The record is then dropped, so a later unbind without a new
// takeover uses the defaults.
bool CAutoBLFList::RestoreTaken(CDssKeyModule* set, int keyIndex, pugi::xml_node item) {
    auto it = m_mapTaken.find(TakenId(set, keyIndex));
    if (it == m_mapTaken.end()) return false;
    pugi::xml_node earlier = it->second->first_child();
    while (item.first_attribute()) item.remove_attribute(item.first_attribute());
    while (item.first_child()) item.remove_child(item.first_child());
    for (pugi::xml_attribute a = earlier.first_attribute(); a; a = a.next_attribute()) item.append_copy(a);
    for (pugi::xml_node c = earlier.first_child(); c; c = c.next_sibling()) item.append_copy(c);
    m_mapTaken.erase(it);
    return true;
}

void CAutoBLFList::ResetSet(CDssKeyModule* set, bool lineKeys, int force) {
    if ((!Enabled() && !force) || !set) return;
    FileLock lock(FileMutex());
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!LoadSetFile(set->GetFullPath(), doc, root)) return;
    int accounts = CAccountManager::GetInstance()->GetMaxAccountNum(true);
    bool changed = false;
    int i = 0;
    for (pugi::xml_node item = root.child("item"); item && i < set->GetAllDsskeyNum(); item = NextKey(item), ++i) {
        CDssKey* key = set->GetDSSKey(i, true);
        if (!key || key->GetDsskeyType() != DT_BLFLIST) continue;
        if (RestoreTaken(set, i, item)) {
            changed = true;
        } else {
            bool line = lineKeys && i < accounts;
            int type = line ? DT_LINE : DT_NA;
            int lineOf = line ? i : lineKeys ? -1 : i + 1;
            changed |= Change(item, "type", std::to_string(type));
            pugi::xml_node data = ItemData(item, changed);
            changed |= Change(data, "line", std::to_string(lineOf));
            changed |= Change(data, "value", "");
            changed |= Change(data, "label", "");
        }
        // Built from the edited item, so the live key matches what is about to be saved; this runs
        // even when the item needed no change.
        Rebuild(set, i, item);
    }
    if (changed) SaveSetFile(set, doc);
}

// These functions forward to the one instance, which the first call creates.
void AutoBLFList_Init() { CAutoBLFList::GetInstance()->Init(); }
void AutoBLFList_AutoSetBLFList(int lineId, CBLFListParse* parser) {
    CAutoBLFList::GetInstance()->AutoSetBLFList(lineId, parser);
}
void AutoBLFList_SetUpdateLaterFlag(int on) { CAutoBLFList::GetInstance()->SetUpdateLaterFlag(on); }
bool AutoBLFList_IsNeedUpdate() { return CAutoBLFList::GetInstance()->IsNeedUpdate(); }
void AutoBLFList_Clear(int lineId) { CAutoBLFList::GetInstance()->Clear(lineId); }
void AutoBLFList_UnboundBLFlist(int force) { CAutoBLFList::GetInstance()->UnboundBLFlist(force); }
void AutoBLFList_UpdateBlfListDsskey(int force) { CAutoBLFList::GetInstance()->UpdateBlfListDsskey(force); }
