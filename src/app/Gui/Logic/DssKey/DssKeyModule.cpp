/*
 * Keeps one set of keys: the records read from its key file, the key objects built from them, and
 * the page arithmetic over both. LoadFromFile fills the records before it builds objects, because
 * createDsskey takes the type from the record and the new key reads the rest back through
 * GetDssKeyAttrib. Records and objects share the key index, and a changed record goes through
 * createDsskey again, which replaces the object. The objects belong to the set and still use it
 * while they are destroyed. Line state, lamp and timer events are handed on to them from here.
 */
#include "DssKeyModule.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "DssKeyFactory.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "KeyFile.h"
#include "LineRedraw.h"
#include "Talk/DsskeyBindManager.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "gui/keyguard.h"
#include "plat/plat_fs.h"
#include "rir/rir_timer.h"

namespace {
const int kLongPressMs = 3000;

bool BsftActive() { return configParser_GetConfigInt("BSFTActive") != 0; }

// The set's file read and corrected; a correction is written back whole.
// A file that does not parse is left as it is.
bool ReadSetFile(const std::string& path, DSSKEY_MODULE_TYPE type, int ravoIndex, KeyFileContent& content,
                 int onlyKey) {
    std::string bytes;
    if (!plat_fs::ReadFile(path.c_str(), bytes)) {
        DSSKEY_INFO("key file %s missing\n", path.c_str());
        // A missing file gives the caller an empty set, not whatever content held before.
        content = KeyFileContent();
        return false;
    }
    ReadKeyFile(bytes.data(), bytes.size(), type, ravoIndex, BsftActive(), content, onlyKey);
    if (!content.parsed) {
        DSSKEY_INFO("key file %s does not parse; left unchanged\n", path.c_str());
        return false;
    }
    // A failed save is only logged: the corrected content is already in memory and the caller goes
    // on with it, so the result stays true.
    if (content.changed && !plat_fs::WriteFileAtomic(path.c_str(), content.text))
        DSSKEY_ERR("key file %s: saving the corrections failed\n", path.c_str());
    return true;
}

// Several types share one creator, which is handed the type. The caller owns the object. A type
// without a case gives null, which createDsskey reports; DT_NA does get an object.
CDssKey* CreateByType(DssKey_Type type) {
    switch ((int)type) {
        case DT_LINE:
            return dsskey_CreateLineKey(type);
        case DT_INTERCOM:
        case DT_BLF:
        case DT_BLFLIST:
            return dsskey_CreateMonitorKey(type);
        case DT_CALLPARK:
            return dsskey_CreateCallParkKey(type);
        case DT_PICKUP:
        case DT_VOICEMAIL:
        case DT_SPEEDDIAL:
        case DT_GROUPPICKUP:
        case DT_PAGING:
        case DT_MEET_ME:
            return dsskey_CreateDialKey(type);
        case DT_NA:
        case DT_PUBLICHOLD:
        case DT_CONF:
        case DT_FWD:
        case DT_TRAN:
        case DT_HOLD:
        case DT_DND:
        case DT_CALLRETURN:
        case DT_SMS:
        case DT_DTMF:
        case DT_GROUPLISTEN:
        case DT_PRIVATEHOLD:
        case DT_RECORD:
        case DT_URLRECORD:
        case DT_PREFIX:
            return dsskey_CreateFeatureKey(type);
        case DT_XMLGROUP:
        case DT_XMLBROWSER:
        case DT_HOTDESKING:
        case DT_LDAP:
        case DT_ZERO_TOUCH:
        case DT_LOCALGROUP:
        case DT_BSGROUP:
        case DT_KEYGUARD:
        case DT_RETRIEVE_PARK:
        case DT_FAVORITES:
            return dsskey_CreateScreenKey(type);
        case DT_URL:
            return dsskey_CreateURLKey(type);
        case DT_ACD:
        case DT_HOTELING:
        case DT_ACD_TRACE:
        case DT_DISPCODE:
        case DT_ESCALATE:
            return dsskey_CreateCallCentreKey(type);
        default:
            return nullptr;
    }
}
}  // namespace

CDssKeyModule::CDssKeyModule() : CDssKeyModule(DMT_NON, -1) {}

CDssKeyModule::CDssKeyModule(DSSKEY_MODULE_TYPE type, int ravoIndex) : m_eModuleType(type), m_iRavoIndex(ravoIndex) {}

CDssKeyModule::~CDssKeyModule() {
    // The timer id is the address of a field of this object, so the timer has to end before the
    // object does.
    timerKillThreadTimer(LongPressTimerId());
    Clear();
}

// The accepted numbers have gaps: 25 and 27 pass, 26 does not. This differs from the plain range 1
// to 65 used by GetValidDssKeyNum and CorrectPerPageCount, which also leaves out 0.
bool CDssKeyModule::IsValidDsskeyType(DssKey_Type type) {
    switch ((int)type) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
        case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
        case 23: case 24: case 25: case 27: case 34: case 35: case 38: case 39: case 40: case 41: case 42:
        case 45: case 46: case 55: case 57: case 58: case 59: case 60: case 61:
            return true;
        default:
            return false;
    }
}

void CDssKeyModule::Clear() {
    m_strConfigFile.clear();
    m_vecRecords.clear();
    std::vector<CDssKey*> keys;
    // The vector is emptied before the first delete, so a key destructor that looks into the set
    // finds neither itself nor a key already deleted.
    keys.swap(m_vecKeys);
    for (CDssKey* key : keys) delete key;
}

// A null path keeps the present set and only works out the page size again. Otherwise the old set
// is dropped first, so a missing file leaves a set with a path but no records.
void CDssKeyModule::LoadFromFile(const char* path) {
    if (!path) {
        CorrectPerPageCount();
        return;
    }
    Clear();
    m_strConfigFile = path;
    KeyFileContent content;
    ReadSetFile(m_strConfigFile, m_eModuleType, m_iRavoIndex, content, -1);
    m_vecRecords = content.records;
    for (size_t i = 0; i < m_vecRecords.size(); ++i) createDsskey(DSSKEYINFO(m_eModuleType, (int)i, m_iRavoIndex));
    CorrectPerPageCount();
}

// Takes one key anew from the file and leaves the other records in memory alone. It returns false
// without a file name, for an index out of range, for an unusable file and for a type that has no
// class; in that last case the record has already been replaced.
bool CDssKeyModule::ReloadDssKeyAttrib(int keyIndex) {
    if (m_strConfigFile.empty() || keyIndex < 0 || keyIndex >= DSSKEY_MAX_KEYS_PER_SET) {
        if (!m_strConfigFile.empty())
            DSSKEY_INFO("CDssKeyModule::ReloadDssKeyAttrib m_strConfigFile:%s\n", m_strConfigFile.c_str());
        return false;
    }
    KeyFileContent content;
    if (!ReadSetFile(m_strConfigFile, m_eModuleType, m_iRavoIndex, content, keyIndex)) {
        DSSKEY_INFO("CDssKeyModule::ReloadDssKeyAttrib Load file failed\n");
        return false;
    }
    // Both lists are checked because the file may by now hold another number of keys than was
    // loaded; a reload of one key does not grow the set.
    if (keyIndex >= (int)content.records.size() || keyIndex >= (int)m_vecRecords.size()) {
        CorrectPerPageCount();
        return false;
    }
    DssKeyLogicData& record = m_vecRecords[keyIndex];
    record = content.records[keyIndex];
    record.keyInfo = DSSKEYINFO(m_eModuleType, keyIndex, m_iRavoIndex);
    DSSKEY_INFO("new type=%d\n", (int)record.type);
    // The new type may add or remove a key beyond the first page, so the page size is settled
    // before the redraw.
    CorrectPerPageCount();
    CDssKey* key = createDsskey(DSSKEYINFO(m_eModuleType, keyIndex, m_iRavoIndex));
    if (!key) return false;
    // The key fills in a copy, so that screen data, such as the label a line key takes from its
    // account, does not end up in the stored record.
    DssKeyLogicData shown = record;
    key->GetDataForUI(&shown);
    shown.moduleType = m_eModuleType;
    shown.ravoIndex = m_iRavoIndex;
    ShowDsskey(shown);
    return true;
}

// Only the index of the address is used here; its module type and number are just logged. The old
// object is gone even when null is returned for a missing record or an unknown type.
CDssKey* CDssKeyModule::createDsskey(DSSKEYINFO address) {
    int keyIndex = address.KeyIndex();
    DSSKEY_INFO("createDsskey:currenttype:%d, module type: %d, keyindex:%d, ravoIndex:%d\n", (int)m_eModuleType,
                address.ModuleType(), keyIndex, address.RavoIndex());
    // The old key goes first: its destructor turns off the lamp at this position and would
    // otherwise put out what the new key shows.
    DestoryDSSKey(keyIndex);
    if (keyIndex >= (int)m_vecRecords.size()) return nullptr;
    DssKey_Type type = m_vecRecords[keyIndex].type;
    CDssKey* key = CreateByType(type);
    if (!key) {
        DSSKEY_WARN("[DSSKEY][***Warning:CreateDsskey()***] Invalid Dsskey Type [%d]\n", (int)type);
        return nullptr;
    }
    if ((int)m_vecKeys.size() <= keyIndex) m_vecKeys.resize((size_t)keyIndex + 1);
    // Entered before InitDssKey, so a lookup by index during the setup finds this object and does
    // not create a second one.
    m_vecKeys[(size_t)keyIndex] = key;
    key->InitDssKey(keyIndex, this);
    return key;
}

// With create set, a gap is filled on demand, though null still comes back when there is no record
// or no class for its type. The object stays the set's own and lives until it is replaced or
// destroyed.
CDssKey* CDssKeyModule::GetDSSKey(int keyIndex, bool create) {
    if (keyIndex >= 0 && keyIndex < (int)m_vecKeys.size() && m_vecKeys[(size_t)keyIndex])
        return m_vecKeys[(size_t)keyIndex];
    if (!create || keyIndex < 0 || keyIndex >= DSSKEY_MAX_KEYS_PER_SET) return nullptr;
    return createDsskey(DSSKEYINFO(m_eModuleType, keyIndex, m_iRavoIndex));
}

void CDssKeyModule::DestoryDSSKey(int keyIndex) {
    if (keyIndex < 0 || keyIndex >= (int)m_vecKeys.size()) return;
    CDssKey* key = m_vecKeys[(size_t)keyIndex];
    // Out of the set first: the key's destructor may ask the set about it.
    m_vecKeys[(size_t)keyIndex] = nullptr;
    delete key;
}

// Only the index of the key is used, so the key must belong to this set.
void CDssKeyModule::DestoryDSSKey(CDssKey* key) {
    if (key) DestoryDSSKey(key->GetDsskeyID());
}

// Changes the record in memory and rebuilds the object; the key file is not written here. Index
// and module type are made to fit the position whatever the caller's record says.
CDssKey* CDssKeyModule::ModifyDsskey(DSSKEYINFO address, DssKeyLogicData& record) {
    int keyIndex = address.KeyIndex();
    if (keyIndex >= (int)m_vecRecords.size()) {
        DSSKEY_WARN("ModifyDsskey dsskey Ravo:[%d] Key:[%d]failed!\n", m_iRavoIndex, keyIndex);
        return nullptr;
    }
    m_vecRecords[keyIndex] = record;
    m_vecRecords[keyIndex].keyIndex = keyIndex;
    m_vecRecords[keyIndex].moduleType = m_eModuleType;
    CorrectPerPageCount();
    return createDsskey(address);
}

bool CDssKeyModule::GetDssKeyAttrib(int keyIndex, DssKeyLogicData& out) {
    if (keyIndex < 0 || keyIndex >= (int)m_vecRecords.size()) return false;
    out = m_vecRecords[keyIndex];
    return true;
}

// With 5 records, first 3 and count 4 give records 3 and 4. A first outside the set leaves out
// untouched, while a count of 0 empties it; both return false.
bool CDssKeyModule::GetDssKeyAttrib(int first, int count, std::list<DssKeyLogicData>& out) {
    if (first < 0 || first >= (int)m_vecRecords.size()) return false;
    out.clear();
    for (int i = first; i < (int)m_vecRecords.size() && i - first < count; ++i) out.push_back(m_vecRecords[i]);
    return !out.empty();
}

int CDssKeyModule::GetValidDssKeyNum() const {
    int n = 0;
    for (const DssKeyLogicData& r : m_vecRecords)
        if (r.type >= 1 && r.type <= 65) ++n;
    return n;
}

// An empty set gives 0 and a set holding nothing but DT_NA gives -1, so a result of 0 alone does
// not prove that there is a key.
int CDssKeyModule::GetMaxVaildDsskeyIndex() const {
    if (m_vecRecords.empty()) return 0;
    for (int i = (int)m_vecRecords.size() - 1; i >= 0; --i)
        if (m_vecRecords[i].type != DT_NA) return i;
    return -1;
}

// A negative n puts the whole set on one page, by the number of records at this moment; a later
// load does not adjust it.
void CDssKeyModule::SetPerPageCount(int n) {
    m_iPerPageCount = n < 0 ? (int)m_vecRecords.size() : n;
    m_iConfigPerPageCount = m_iPerPageCount;
    CorrectPerPageCount();
}

// A line-key set with a key beyond the first page gives one key of each
// page to the page key.
void CDssKeyModule::CorrectPerPageCount() {
    if (m_eModuleType != DMT_LINEKEY_MODULE) return;
    // Starting from the configured size keeps repeated calls from shrinking the page further: with
    // 10 configured and a typed key at index 10 the result is 9 however often this runs, and 10
    // again once no such key is left.
    m_iPerPageCount = m_iConfigPerPageCount;
    for (int p = m_iConfigPerPageCount; p >= 0 && p < (int)m_vecRecords.size(); ++p) {
        int type = m_vecRecords[p].type;
        if (type >= 1 && type <= 65) {
            m_iPerPageCount = m_iConfigPerPageCount - 1;
            return;
        }
    }
}

int CDssKeyModule::PositionOf(int keyIndex) const {
    if (keyIndex < 0) return -1;
    for (size_t p = 0; p < m_vecRecords.size(); ++p)
        if (m_vecRecords[p].keyIndex == keyIndex) return (int)p;
    return -1;
}

// Pages count from 1: with 9 keys a page, position 8 is on page 1 and position 9 on page 2.
// lockType is written only when a page is returned.
int CDssKeyModule::QueryDsskeyLocalPage(int keyIndex, int* lockType) {
    int p = PositionOf(keyIndex);
    if (p < 0 || m_iPerPageCount < 1) return -1;
    if (lockType) *lockType = m_vecRecords[p].lockType;
    return p / m_iPerPageCount + 1;
}

// Looks for a record of lock type 2 at the same place on any page. lockType receives the asked
// key's own lock type, even if the search then returns -1.
int CDssKeyModule::QueryLockDssKey(int keyIndex, int* lockType) {
    int p = PositionOf(keyIndex);
    if (p < 0) return -1;
    if (lockType) *lockType = m_vecRecords[p].lockType;
    if (m_iPerPageCount <= 0) return -1;
    // This page and those before it come first, then those after: with 9 keys a page and position
    // 20 the order is 20, 11, 2, then 29, 38. A step of 0 would never end, hence the test above.
    for (int q = p; q >= 0; q -= m_iPerPageCount)
        if (m_vecRecords[q].lockType == 2) return q;
    for (int q = p + m_iPerPageCount; q < (int)m_vecRecords.size(); q += m_iPerPageCount)
        if (m_vecRecords[q].lockType == 2) return q;
    return -1;
}

// Answers with the page number, not a position, and only for lock type 1.
int CDssKeyModule::QueryIsFloatDssKey(int keyIndex, int* lockType) {
    if (keyIndex < 0 || keyIndex >= (int)m_vecRecords.size() || m_vecRecords[keyIndex].lockType != 1) return -1;
    if (lockType) *lockType = 1;
    return QueryDsskeyLocalPage(keyIndex, nullptr);
}

bool CDssKeyModule::OnKeyPress(int keyIndex) {
    CDssKey* key = GetDSSKey(keyIndex, true);
    if (!key) return false;
    DSSKEY_INFO("[Dsskey]CDssKeyModule::OnKeyPress Type[%d] ID[%d]\n", (int)key->GetDsskeyType(), keyIndex);
    return key->OnKeyPress();
}

// One key per set can be held at a time; a second start replaces the first.
void CDssKeyModule::StartLongPress(DSSKEYINFO key) {
    m_tLongPressKey = key;
    m_bLongPress = true;
    timerSetThreadTimer(LongPressTimerId(), kLongPressMs);
}

bool CDssKeyModule::OnTimer(UINT_PTR id) {
    if (id == LongPressTimerId()) {
        // Ended before anything else, so one hold opens the page only once.
        timerKillThreadTimer(LongPressTimerId());
        m_bLongPress = false;
        // A locked keypad never leads into key configuration.
        if (m_tLongPressKey.valid() && !talkLogic_SessionExist(false) &&
            keyGuard_IsEnableModuld(KGM_KEY_INPUT, nullptr))
            dsskeyUI_EnterDssKeyConfigPage(m_tLongPressKey.ModuleType(), m_tLongPressKey.KeyIndex(),
                                           m_tLongPressKey.RavoIndex());
        // Forgotten even if the page was not opened.
        m_tLongPressKey = DSSKEYINFO();
        return true;
    }
    // By index: a key's timer may create keys.
    for (size_t i = 0; i < m_vecKeys.size(); ++i)
        if (m_vecKeys[i] && m_vecKeys[i]->OnTimer(id)) return true;
    return false;
}

// Visits existing objects and creates none. The message only names the account; the state drawn is
// read from the account itself.
bool CDssKeyModule::OnLineStateChange(msgObject& msg) {
    int changed = (int)msg.wParam;
    for (size_t i = 0; i < m_vecKeys.size(); ++i) {
        auto* line = dynamic_cast<CDssKeyLine*>(m_vecKeys[i]);
        if (!line) continue;
        // This key has no account yet, and a change of any account may bring one, so it is
        // resolved again.
        if (line->GetRealBindAccount() < 0) {
            line->UpdateLineInfo();
        } else if (line->GetRealBindAccount() == changed) {
            if (CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(changed))
                line->UpdateLineStatus(account->GetAccountState());
        }
    }
    return true;
}

// Goes by the records, so a missing object is created first. In the base class light 1 is green
// without flashing and 0 is off.
void CDssKeyModule::UpdateFWDLight() {
    for (size_t i = 0; i < m_vecRecords.size(); ++i) {
        CDssKey* key = GetDSSKey((int)i, true);
        if (key && key->GetDsskeyType() == DT_FWD) key->LightCtrl(fwd_IsForwardOn(-1, 0) ? 1 : 0, false);
    }
}

void CDssKeyModule::UpdateDNDLight() {
    for (size_t i = 0; i < m_vecRecords.size(); ++i) {
        CDssKey* key = GetDSSKey((int)i, true);
        if (key && key->GetDsskeyType() == DT_DND) key->LightCtrl(dnd_IsDNDOn(-1) ? 1 : 0, false);
    }
}

// A type of -1 stands for every key.
void CDssKeyModule::TurnLightOff(DssKey_Type type) {
    for (size_t i = 0; i < m_vecRecords.size(); ++i) {
        CDssKey* key = GetDSSKey((int)i, true);
        if (key && ((int)type == -1 || key->GetDsskeyType() == type)) key->LightCtrl(0, false);
    }
}

void CDssKeyModule::UpdateLinekeyLable(int account) {
    // The scope spans the loop, so keys on the same account share one lookup and one label.
    CLineRedrawScope scope;
    for (size_t i = 0; i < m_vecRecords.size(); ++i) {
        auto* line = dynamic_cast<CDssKeyLine*>(GetDSSKey((int)i, true));
        if (!line || (account != -1 && line->GetRealBindAccount() != account)) continue;
        if (CAccount* a = scope.Account(line->GetRealBindAccount())) line->UpdateLineStatus(a->GetAccountState());
    }
}

// The line keys of the named account (all of them for -1) refresh their
// line; an account logged in elsewhere leaves the others alone.
void CDssKeyModule::UpdateLinekey(int account) {
    for (size_t i = 0; i < m_vecRecords.size(); ++i) {
        auto* line = dynamic_cast<CDssKeyLine*>(GetDSSKey((int)i, true));
        // The test uses the account resolved earlier; UpdateLineInfo then resolves it anew.
        if (line && (account == -1 || line->GetRealBindAccount() == account)) line->UpdateLineInfo();
    }
}

// Gives the first line key by index that is resolved to this account and has no call. Nothing is
// bound here.
CDssKeyBindSession* CDssKeyModule::GetUnboundLineDsskey(CAccount* account) {
    if (!account) return nullptr;
    for (size_t i = 0; i < m_vecRecords.size(); ++i) {
        auto* line = dynamic_cast<CDssKeyLine*>(GetDSSKey((int)i, true));
        if (line && line->GetRealBindAccount() == account->GetAccountId() &&
            !CDsskeyBindManager::GetInstance()->GetSessionByDsskey(line))
            return line;
    }
    return nullptr;
}

void CDssKeyModule::ShowDsskey(DssKeyLogicData& record) { dsskeyUI_RefreshDsskey(record); }
