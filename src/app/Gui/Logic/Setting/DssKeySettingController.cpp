/*
 * Reads and writes the programmable keys, translating between the list positions the GUI uses and
 * the type numbers kept in the key files. A click action is resolved to a key and its set, the old
 * data is compared with the new, and WriteKey then changes one item of that set's XML file under a
 * shared lock. After a successful save the key is copied to an INI file and the change is
 * announced. A locked line key on the first page is also mirrored to the next two pages, and
 * cleared there when the lock is lifted.
 */
#include "DssKeySettingController.h"

#include <cstdio>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_log.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "plat/plat_xml.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"
#include "rir/rir_sync.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {

struct NamedType {
    const char* name;
    int type;
};

// The screen's key list; entry 1 stands for the key-event list, and
// "ShareLine" has no type this page may write.
const char* const kKeyList[] = {"N/A", "",    "SpeedDial", "Intercom", "Line",     "BLF",      "BLFList",  "URL",  "ShareLine",
                                "URLRecord", "ACD", "Meet-me",   "Hoteling", "Trace", "DispCode", "Emergency", "RetrievePark"};
// Runs in parallel with kKeyList: the same position in both describes one entry, so the two must
// be changed together. -1 marks an entry without a type of its own.
const int kKeyListTypes[] = {0, -1, 13, 14, 15, 16, 39, 17, -1, 35, 42, 55, 57, 58, 59, 60, 56};

// The position in this table is what DssKeyData carries as keyEvent, so moving a row changes the
// meaning of the positions the GUI holds. A name added here also needs a row in kNameToType, or
// WriteKey leaves the key as it is.
const NamedType kKeyEvents[] = {
    {"Conference", 1},   {"Forward", 2},     {"Transfer", 3},    {"Hold", 4},         {"DND", 5},
    {"Redial", 6},       {"CallReturn", 7},  {"SMS", 8},         {"PickUp", 9},       {"CallPark", 10},
    {"DTMF", 11},        {"VoiceMail", 12},  {"GroupListen", 18}, {"Zero-SP-Touch", 41}, {"Prefix", 40},
    {"PublicHold", 19},  {"PrivateHold", 20}, {"XMLGroup", 22},   {"GroupPickUp", 23}, {"Paging", 24},
    {"Record", 25},      {"LDAP", 38},       {"LocalGroup", 45}, {"BroadSoftGroup", 46}, {"Directories", 61},
    {"XMLBrowser", 27},  {"KeyGuard", 50},   {"HotDesking", 34},
};

const int kKeyListSize = (int)(sizeof kKeyList / sizeof kKeyList[0]);
const int kKeyEventSize = (int)(sizeof kKeyEvents / sizeof kKeyEvents[0]);

// Every name of both lists with the type written for it; the type 66 ends it.
const NamedType kNameToType[] = {
    {"N/A", 0},          {"SpeedDial", 13},   {"Intercom", 14},    {"Line", 15},          {"BLF", 16},
    {"BLFList", 39},     {"URL", 17},         {"URLRecord", 35},   {"ACD", 42},           {"Meet-me", 55},
    {"Hoteling", 57},    {"Trace", 58},       {"DispCode", 59},    {"Emergency", 60},     {"RetrievePark", 56},
    {"Conference", 1},   {"Forward", 2},      {"Transfer", 3},     {"Hold", 4},           {"DND", 5},
    {"Redial", 6},       {"CallReturn", 7},   {"SMS", 8},          {"PickUp", 9},         {"CallPark", 10},
    {"DTMF", 11},        {"VoiceMail", 12},   {"GroupListen", 18}, {"Zero-SP-Touch", 41}, {"Prefix", 40},
    {"PublicHold", 19},  {"PrivateHold", 20}, {"XMLGroup", 22},    {"GroupPickUp", 23},   {"Paging", 24},
    {"Record", 25},      {"LDAP", 38},        {"LocalGroup", 45},  {"BroadSoftGroup", 46}, {"Directories", 61},
    {"XMLBrowser", 27},  {"KeyGuard", 50},    {"HotDesking", 34},  {"", 66},
};

const int kLastType = 65;
// The position of "Line" in kKeyList, not its type number, which is 15. It has to follow if that
// list is reordered.
const int kLineKeyEntry = 4;
// The key field of a key address has six bits; the expansion modules are 0 to 5.
const int kMaxKey = 63;
const int kMaxModule = 5;
// Line keys 0 to 8 are copied to the same key of the next two pages.
const int kSpreadKeys = 8;
const char* const kDalmorIni = "/config/user/Dalmor.ini";

// The row of a name, or -1 when the table lacks it.
int TypeOfName(const std::string& name) {
    for (const NamedType& row : kNameToType) {
        // Tested before the name is compared, so an empty name gives -1 and not the closing row's
        // 66. WriteKey relies on this to leave a key alone when it has no name for it.
        if (row.type == 66) break;
        if (name == row.name) return row.type;
    }
    return -1;
}

std::string KeyFilePath(int set, int moduleIndex) {
    if (set == DMT_LINEKEY_MODULE) return "/config/data/linekey.xml";
    if (set == DMT_MEMKEY_MODULE) return "/config/data/memkey.xml";
    // A set that is no expansion module, or a negative module index, gives an empty path, which
    // WriteKey treats like a file that cannot be loaded. Module 0 gives
    // "/config/data/ravokey0.xml".
    if (!DSSKEYINFO::IsRavoModule((DSSKEY_MODULE_TYPE)set) || moduleIndex < 0) return "";
    char path[40];
    snprintf(path, sizeof path, "%s%d.xml", "/config/data/ravokey", moduleIndex);
    return path;
}

void SetAttr(pugi::xml_node node, const char* name, const std::string& value) {
    // Overwrites an attribute that exists and adds one only when it is missing, so repeated saves
    // do not pile up duplicates. The node is a handle, so the change lands in the caller's
    // document although it is passed by value.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(value.c_str());
}

// Held for the load, change and save of a key-set file, as every writer of
// these files holds it.
class FileLock {
public:
    // The lock is released by the destructor, so every early return of the function that holds it
    // gives it back.
    FileLock() : m_mutex("DsskeyFile") { m_mutex.Lock(); }
    ~FileLock() { m_mutex.Unlock(); }

private:
    chMutex m_mutex;
};

}  // namespace

// Returns true when listIndex is a position in kKeyEvents, false when it is one in kKeyList. Type
// 15 gives false and 4 ("Line"); type 5 gives true and 4 ("DND"), so the position means nothing
// without the result. An unknown type gives true and -1.
bool CDssKeyController::MapDssKeyTypeToUI(int type, int& listIndex) const {
    for (int i = 0; i < kKeyListSize; ++i)
        if (kKeyListTypes[i] >= 0 && kKeyListTypes[i] == type) {
            listIndex = i;
            return false;
        }
    for (int i = 0; i < kKeyEventSize; ++i)
        if (kKeyEvents[i].type == type) {
            listIndex = i;
            return true;
        }
    listIndex = -1;
    return true;
}

std::string CDssKeyController::GetDssKeyNameByType(int listIndex, bool keyEvent) const {
    // The empty name for a position outside the list has no type, so a key that was read with an
    // unknown type and is written back keeps its stored type.
    if (listIndex < 0) return "";
    if (keyEvent) return listIndex < kKeyEventSize ? kKeyEvents[listIndex].name : "";
    return listIndex < kKeyListSize ? kKeyList[listIndex] : "";
}

int CDssKeyController::GetDssKeyType(const std::string& name) const {
    int type = TypeOfName(name);
    // An unknown name gives 0, the same as "N/A". WriteKey calls TypeOfName directly because it
    // has to tell the two apart.
    return type < 0 ? 0 : type;
}

bool CDssKeyController::BeSameDsskeyData(const DssKeyData& a, const DssKeyData& b) const {
    bool same = a.type == b.type && a.keyEvent == b.keyEvent && a.index == b.index && a.extension == b.extension &&
                a.value == b.value && a.label == b.label && a.line == b.line;
    SETTING_INFO(same ? "dsskey data need not save\n" : "dsskey data need save\n");
    return same;
}

bool CDssKeyController::GetDssKeyDataById(DssKeyData* out, int key, int moduleType, int moduleIndex) const {
    SETTING_INFO("CDssKeyController::GetDssKeyDataById %d %d %d\n", key, moduleType, moduleIndex);
    DssKeyLogicData logic;
    bool ok = dsskey_GetDataForUI((DSSKEY_MODULE_TYPE)moduleType, key, logic, moduleIndex);
    SETTING_INFO("CDssKeyController::GetDssKeyDataById dsskey_GetDataForUI:%s\n", ok ? "sucess" : "failed");
    // With a null record the call only reports whether the key can be read.
    if (out == nullptr) return ok;
    int listIndex = -1;
    // Key events share the single list entry 1, with the event's position in keyEvent; other keys
    // carry their own list position and keyEvent 0. WriteKey undoes this: type 5 is read as entry
    // 1 with event 4, which names "DND" and is stored as 5 again.
    if (MapDssKeyTypeToUI((int)logic.type, listIndex)) {
        out->type = 1;
        out->keyEvent = listIndex;
    } else {
        out->type = listIndex;
        out->keyEvent = 0;
    }
    out->line = logic.line;
    out->extension = logic.extension;
    out->value = logic.value;
    out->label = logic.label;
    out->index = logic.selectedIndex;
    out->lockType = logic.lockType;
    return ok;
}

namespace {
// The key and its set from a click action; key -1 when no pattern matches.
int KeyOfAction(const std::string& action, int& set) {
    // The patterns are tried in turn and the first match decides the set. The expansion set is
    // filled in even when its pattern fails too, so callers must check the key for -1 before using
    // the set.
    int key = CommonAPI_ParseIdByClickAction(action, "memory_key_item_x");
    if (key != -1) {
        set = DMT_MEMKEY_MODULE;
        return key;
    }
    key = CommonAPI_ParseIdByClickAction(action, "line_key_item_x");
    if (key != -1) {
        set = DMT_LINEKEY_MODULE;
        return key;
    }
    set = dsskey_GetRavoType();
    return CommonAPI_ParseIdByClickAction(action, "expand_key_item_x");
}
}  // namespace

bool CDssKeyController::GetDssKeyDataByClickAction(DssKeyData* out, const std::string& action, int moduleIndex) {
    int set = 0;
    int key = KeyOfAction(action, set);
    if (key == -1) return false;
    return GetDssKeyDataById(out, key, set, moduleIndex);
}

void CDssKeyController::SetDssKeyDataByClickAction(const DssKeyData& data, const std::string& action,
                                                   int moduleIndex) {
    int set = 0;
    int key = KeyOfAction(action, set);
    SETTING_INFO("SetDssKeyDataByClickAction %s set %d key %d module %d\n", action.c_str(), set, key, moduleIndex);
    if (key == -1) return;
    DssKeyData old;
    // Needed twice: to skip a write that changes nothing, and further down to learn whether the
    // key was a locked line before this change.
    GetDssKeyDataById(&old, key, set, moduleIndex);
    if (BeSameDsskeyData(old, data)) {
        SETTING_ERROR("BeSameDsskeyData!!!\n");
        return;
    }
    // Takes and releases the file lock within the call; the copies below each take it anew, so the
    // lock is never held across two writes.
    bool saved = SetDssKeyDataById(data, key, set, moduleIndex);
    SETTING_INFO("currentItemData.m_iIndex = %d\n", data.index);
    // The copies of a locked line key on the next two pages follow it; only
    // the first page's keys have copies, so a copy is never spread again.
    if (!saved || set != DMT_LINEKEY_MODULE || key < 0 || key > kSpreadKeys) return;
    // A line key counts as locked when its lock type is 2.
    bool isLocked = data.type == kLineKeyEntry && data.lockType == 2;
    if (isLocked && data.index <= kSpreadKeys) {
        for (int page = 1; page <= 2; ++page) {
            DssKeyData copy = data;
            // Pages are nine keys apart: locking key 3 writes copies to keys 12 and 21, each with
            // its own key number as the selected index.
            copy.index = key + 9 * page;
            WriteKey(copy, key + 9 * page, set, moduleIndex, false);
        }
    } else if (!isLocked && old.type == kLineKeyEntry && old.lockType == 2 && old.index <= kSpreadKeys) {
        DssKeyData copy = data;
        // Entry 0 is "N/A", for which WriteKey stores type 0 and removes the item's data.
        // Unlocking key 2 thus empties keys 11 and 20.
        copy.type = 0;
        copy.lockType = 0;
        copy.index = -1;
        for (int page = 1; page <= 2; ++page) WriteKey(copy, key + 9 * page, set, moduleIndex, false);
    }
}

bool CDssKeyController::SetDssKeyDataById(const DssKeyData& data, int key, int moduleType, int moduleIndex) {
    // A key set directly may lengthen the file, whereas the page copies pass false and skip keys
    // the file does not have.
    return WriteKey(data, key, moduleType, moduleIndex, true);
}

bool CDssKeyController::WriteKey(const DssKeyData& data, int key, int moduleType, int moduleIndex, bool growFile) {
    DSSKEY_INFO(" CDssKeyController::SetDssKeyDataById : dsskeyId = %d,\n", key);
    if (key < 0) return false;
    const bool ravo = DSSKEYINFO::IsRavoModule((DSSKEY_MODULE_TYPE)moduleType);
    // The module limit holds for expansion sets only; the index is not looked at for line and
    // memory keys.
    if (key > kMaxKey || (ravo && moduleIndex > kMaxModule)) {
        SETTING_WARN("dsskey %d of set %d module %d refused\n", key, moduleType, moduleIndex);
        return false;
    }
    const std::string path = KeyFilePath(moduleType, moduleIndex);
    // Taken before the load and held until the function returns. If it covered only the save, two
    // writers could load the same state and the later save would lose the other's key.
    FileLock lock;
    pugi::xml_document doc;
    if (path.empty() || !plat_fs::LoadXml(doc, path.c_str(), pugi::parse_default)) {
        SETTING_ERROR("load dsskey file fail!\n");
        return false;
    }
    pugi::xml_node root = doc.child("dsskey");
    if (!root) root = doc.append_child("dsskey");

    pugi::xml_node item = root.child("item");
    int n = 0;
    // Keys have no number in the file; a key is its place among the "item" children, counted from
    // 0. Stopping at the last item keeps it in hand together with its place in n, which the growth
    // below continues from.
    for (; item && n < key; ++n) {
        pugi::xml_node next = item.next_sibling("item");
        if (!next) break;
        item = next;
    }
    if (!item || n < key) {
        if (!growFile) {
            SETTING_WARN("dsskey %d is past the file's last key; left alone\n", key);
            return false;
        }
        // Fills the gap with empty items so that the position stays right. With three items and
        // key 5 the walk stops at n = 2, three items are appended, and the last of them is number
        // 5. An empty file first gets item 0.
        if (!item) item = root.append_child("item");
        for (; n < key; ++n) item = root.append_child("item");
    }

    const std::string name = data.type == 1 ? GetDssKeyNameByType(data.keyEvent, true)
                                            : GetDssKeyNameByType(data.type, false);
    const int typeNumber = TypeOfName(name);
    // A name without a type ("ShareLine", an unknown entry) keeps the key as it is.
    if (typeNumber >= 0) {
        SetAttr(item, "type", std::to_string(typeNumber));
        // Type 0 has no data, so its itemdata is removed; otherwise the values of the former key
        // would remain in the file.
        if (typeNumber > 0 && typeNumber <= kLastType) {
            pugi::xml_node itemData = item.child("itemdata");
            if (!itemData) itemData = item.append_child("itemdata");
            std::string value = data.value;
            if (data.type == kLineKeyEntry) {
                // A line key keeps its lock type in the value attribute, so whatever the caller
                // put into value is dropped: a locked line is stored with value "2".
                value = std::to_string(data.lockType);
                SETTING_INFO("DSS_KEY_TYPE_LINE... eLockType:%s\n", value.c_str());
            }
            SetAttr(itemData, "value", value);
            SetAttr(itemData, "extension", data.extension);
            SetAttr(itemData, "label", data.label);
            // -1 means no selection and is stored by leaving the attribute out.
            if (data.index != -1)
                SetAttr(itemData, "selectedindex", std::to_string(data.index));
            else
                itemData.remove_attribute("selectedindex");
            SetAttr(itemData, "line", std::to_string(data.line));
        } else {
            item.remove_child("itemdata");
        }
    }

    SETTING_INFO("bWriteToFile:%d\n", 1);
    // The key file first: its INI copy and the announcements follow only a
    // saved file, so the two never disagree and no failure is told as a change.
    if (!plat_fs::SaveXml(doc, path.c_str(), "\t", pugi::format_indent)) {
        SETTING_ERROR("save dsskey [%s] failed\n", path.c_str());
        return false;
    }
    SETTING_INFO("save dsskey [%s] successful\n", path.c_str());
    // With the INI file present only the changed key is copied. Without it every key of the set
    // is, so that the keys not touched now are carried over as well.
    if (plat_fs::Exists(kDalmorIni)) {
        SETTING_INFO("SaveConfigToINI...\n");
        SaveConfigToINI(key, item, moduleType, moduleIndex);
    } else {
        SETTING_INFO("CopyXMLConfigToINI...\n");
        CopyXMLConfigToINI(root, moduleType, moduleIndex);
    }

    // The key travels as a one-character string. Counting from 1 keeps key 0 from being sent as
    // the terminating zero; the highest key, 63, becomes 64 and still fits a char.
    const char keys[2] = {(char)(key + 1), 0};
    const bool toModule = ravo && moduleIndex >= 0;
    // The application thread is told which module or set changed, with the key in the attached
    // string. The broadcast after it carries one combined number: key 5 of module 2 is 30 + 80 + 5
    // = 115, while line and memory keys send their plain number.
    msgPostMsgToThreadEx(msgGetThreadByName("app_Dalmor"), BROAD_MSG_CONFIG_CHANGE, toModule ? ST_RAVO_KEY : ST_DSSKEY,
                         toModule ? moduleIndex : moduleType, (int)sizeof keys, keys);
    msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY_ITEM, toModule ? 30 + 40 * moduleIndex + key : key);
    return true;
}

bool CDssKeyController::SaveConfigToINI(int key, pugi::xml_node item, int moduleType, int moduleIndex) {
    if (!item) return false;
    char section[32];
    std::string file = kDalmorIni;
    // Sections for line and memory keys count from 1, those for expansion keys from 0: key 0 is
    // "memory1" in one case and "Key0" in the other.
    snprintf(section, sizeof section, "memory%d", key + 1);
    if (DSSKEYINFO::IsRavoModule((DSSKEY_MODULE_TYPE)moduleType)) {
        snprintf(section, sizeof section, "Key%d", key);
        file.clear();
        if (moduleIndex >= 0) {
            char name[64];
            // Each expansion module has a file of its own, numbered from 1 and padded with zeros
            // to 14 digits; module 0 uses the number 00000000000001.
            snprintf(name, sizeof name, "%s%.14d.cfg", "/config/user/Ulmo52_", moduleIndex + 1);
            file = name;
        }
    }
    RIR_RegistryHelper::regSection* h = registryOpen(file.c_str(), section);
    if (h == nullptr) {
        SETTING_WARN("create section failed\n");
        return false;
    }
    int type = item.attribute("type").as_int(0);
    // Checked before anything is set, so a type beyond the range leaves the section's values as
    // they were.
    if (type > kLastType) return false;
    pugi::xml_node itemData = item.child("itemdata");
    registrySetInt(h, "DKtype", type);
    // A key without itemdata, such as "N/A", gives empty text here and so overwrites the value and
    // line of the former key.
    registrySetString(h, "Value", itemData.attribute("value").as_string(""));
    registrySetString(h, "Line", itemData.attribute("line").as_string(""));
    registryFlush(h);
    return true;
}

void CDssKeyController::CopyXMLConfigToINI(pugi::xml_node root, int moduleType, int moduleIndex) {
    SETTING_INFO("Copy XML Config to INI\n");
    if (!root) return;
    int i = 0;
    // The counter has to follow the item order, since the position is the key number from which
    // SaveConfigToINI builds the section name.
    for (pugi::xml_node node = root.child("item"); node; node = node.next_sibling(), ++i)
        SaveConfigToINI(i, node, moduleType, moduleIndex);
}

// Only a stored 1 switches it on; any other number counts as off.
bool CDssKeyController::IsAutoBlfListEnable() const { return configParser_GetConfigInt("AutoBlfListEnable") == 1; }

int CDssKeyController::GetUsableAccountId() const {
    CAccount* account = CAccountManager::GetInstance()->GetUsableAccount(false);
    // -1 tells the caller that no usable account was found.
    return account == nullptr ? -1 : account->GetAccountId();
}

int CDssKeyController::GetAccountNum() const { return CAccountManager::GetInstance()->GetAccountNum(true); }

}  // namespace NS_SETTING
