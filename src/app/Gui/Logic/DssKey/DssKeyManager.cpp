/*
 * Key sets are held in one map under a number packed from module type and expansion-module index,
 * and lookups of a set or a key go through that number. RefeshDssKeyCache puts the sets in: it
 * creates a set on first use and fills it from the XML file named by GetConfigFilePath, so lookups
 * give null until it has run for that type and index. SaveConfigToINI goes the other way and
 * writes a record held in memory to a second, INI-style copy. The manager owns the sets and
 * deletes them at a platform reset or in its destructor.
 */
#include "DssKeyManager.h"

#include <cstdio>
#include <cstring>

#include "Account/Account.h"
#include "DssKeyModule.h"
#include "RavoHelper.h"
#include "dsskey_api.h"
#include "config/config_parser.h"
#include "dsskey_log.h"
#include "host/host.h"
#include "rir/rir_registry.h"

namespace {
struct NamedType {
    const char* name;
    DssKey_Type type;
};
// Names used in configuration and web pages; the empty row ends the table.
const NamedType kNames[] = {
    {"N/A", DT_NA},
    {"Line", DT_LINE},
    {"SpeedDial", DT_SPEEDDIAL},
    {"BLF", DT_BLF},
    {"BLFList", DT_BLFLIST},
    {"VoiceMail", DT_VOICEMAIL},
    {"PickUp", DT_PICKUP},
    {"GroupPickUp", DT_GROUPPICKUP},
    {"CallPark", DT_CALLPARK},
    {"Intercom", DT_INTERCOM},
    {"DTMF", DT_DTMF},
    {"Prefix", DT_PREFIX},
    {"LocalGroup", DT_LOCALGROUP},
    {"XMLGroup", DT_XMLGROUP},
    {"XMLBrowser", DT_XMLBROWSER},
    {"LDAP", DT_LDAP},
    {"BroadSoftGroup", DT_BSGROUP},
    {"Conference", DT_CONF},
    {"Forward", DT_FWD},
    {"Transfer", DT_TRAN},
    {"Hold", DT_HOLD},
    {"DND", DT_DND},
    {"Redial", DT_REDIAL},
    {"CallReturn", DT_CALLRETURN},
    {"SMS", DT_SMS},
    {"Record", DT_RECORD},
    {"URLRecord", DT_URLRECORD},
    {"Paging", DT_PAGING},
    {"GroupListen", DT_GROUPLISTEN},
    {"PublicHold", DT_PUBLICHOLD},
    {"PrivateHold", DT_PRIVATEHOLD},
    {"ShareLine", DT_SHARELINE},
    {"ACD", DT_ACD},
    {"Zero-SP-Touch", DT_ZERO_TOUCH},
    {"URL", DT_URL},
    {"HotDesking", DT_HOTDESKING},
    {"Directories", DT_FAVORITES},
    {"Meet-me", DT_MEET_ME},
    {"Hoteling", DT_HOTELING},
    {"Trace", DT_ACD_TRACE},
    {"DispCode", DT_DISPCODE},
    {"Emergency", DT_ESCALATE},
    {"", DT_LAST},
};
}  // namespace

// The manager is built on the first call, and its constructor reads two settings, so the
// configuration must be readable by then.
CDssKeyManager* GetDsskeyManagerInstance() {
    // Lives to the end of the process with its sets and keys.
    static CDssKeyManager* manager = new CDssKeyManager();
    return manager;
}

CDssKeyManager::CDssKeyManager()
    : m_iCurrentFWDKey(configParser_GetConfigInt("MemoryLightFWD")),
      m_iCurrentDNDKey(configParser_GetConfigInt("MemoryLightDND")) {
    // A re-created platform has no timers and has not sent the array yet,
    // and its key sets are read again from its own files.
    host::AddResetHook([this] {
        // The map is emptied before any set is deleted, so a lookup made while keys are being
        // destroyed finds no set instead of one that is already gone.
        std::map<int, CDssKeyModule*> sets;
        sets.swap(m_mapModules);
        for (auto& entry : sets) delete entry.second;
        memset(m_szRemoteStatus, 0, sizeof m_szRemoteStatus);
        m_bSlowTimerRunning = false;
        m_bQuickTimerRunning = false;
        m_bCableConnected = true;
    });
}

CDssKeyManager::~CDssKeyManager() {
    for (auto& entry : m_mapModules) delete entry.second;
}


// The type goes into the upper 16 bits and the index into the lower ones: type 2 with index 3
// gives 131075, and GetTypeByPrimaryKey shifts that back to 2. An expansion type without an index
// gives -1, under which no set is stored.
int CDssKeyManager::GetPrimaryKey(DSSKEY_MODULE_TYPE type, int ravoIndex) {
    if (ravoIndex < 0) return DSSKEYINFO::IsRavoModule(type) ? -1 : (int)((unsigned)type << 16);
    return (int)(((unsigned)type << 16) | (unsigned)ravoIndex);
}

// The match is exact, including upper and lower case. An unknown or empty name gives DT_NA, the
// same answer as "N/A"; the loop stops before it could compare with the closing row.
DssKey_Type CDssKeyManager::GetDssKeyType(const std::string& name) {
    for (const NamedType& row : kNames) {
        if (row.type == DT_LAST) break;
        if (name == row.name) return row.type;
    }
    return DT_NA;
}

void CDssKeyManager::RefeshDssKeyCache(DSSKEY_MODULE_TYPE type, int ravoIndex) {
    int key = GetPrimaryKey(type, ravoIndex);
    if (key < 0) return;
    DSSKEY_INFO("CDssKeyManager::RefeshDssKeyCache eType[%d] iRavoIndex[%d] iPrimaryKey[%d]\n", (int)type, ravoIndex,
                key);
    // The reference points into the map, so the new set is stored by the assignment below. On a
    // later call the same set object is kept and only loaded again, which keeps pointers to the
    // set valid.
    CDssKeyModule*& module = m_mapModules[key];
    if (!module) module = new CDssKeyModule(type, ravoIndex);
    std::string path = GetConfigFilePath(type, ravoIndex);
    if (!path.empty()) module->LoadFromFile(path.c_str());
}

// Uses find and not the index operator, so that asking for an unknown set does not leave an empty
// entry in the map.
CDssKeyModule* CDssKeyManager::GetDssKeyModule(DSSKEY_MODULE_TYPE type, int ravoIndex) {
    auto it = m_mapModules.find(GetPrimaryKey(type, ravoIndex));
    return it == m_mapModules.end() ? nullptr : it->second;
}

CDssKey* CDssKeyManager::GetDsskeyInfoByKeyIndex(int absoluteIndex) {
    if (absoluteIndex < 0) return nullptr;
    // Keys from 30 on belong to the expansion modules of the current kind,
    // forty to a module; a module never attached has no set.
    CDssKeyModule* module =
        absoluteIndex < 30 ? GetDssKeyModule(DMT_LINEKEY_MODULE, -1)
                           : GetDssKeyModule(CRavoHelper::GetCurrentRavoType(), (absoluteIndex - 30) / 40);
    // For index 75 the part above the line keys is 45, which gives module 45 / 40 = 1 and key 45 %
    // 40 = 5.
    int key = absoluteIndex < 30 ? absoluteIndex : (absoluteIndex - 30) % 40;
    return module ? module->GetDSSKey(key, false) : nullptr;
}

CDssKeyBindSession* CDssKeyManager::GetUnboundLineDsskey(CAccount* account) {
    if (!account) return nullptr;
    CDssKeyModule* lines = GetDssKeyModule(DMT_LINEKEY_MODULE, -1);
    return lines ? lines->GetUnboundLineDsskey(account) : nullptr;
}

std::string CDssKeyManager::GetConfigFilePath(DSSKEY_MODULE_TYPE type, int ravoIndex) {
    if (type == DMT_LINEKEY_MODULE) return "/config/data/linekey.xml";
    if (type == DMT_MEMKEY_MODULE) return "/config/data/memkey.xml";
    if (!DSSKEYINFO::IsRavoModule(type) || ravoIndex < 0) return "";
    // Large enough for any index: 20 characters of path, up to 10 digits, 4 for the ending and the
    // closing zero make 35.
    char path[36];
    snprintf(path, sizeof path, "%s%d.xml", "/config/data/ravokey", ravoIndex);
    return path;
}

// Writes the record the set holds in memory, so a changed key file must be loaded before its copy
// is made. False means no set, no record or no section, and nothing has been written then.
bool CDssKeyManager::SaveConfigToINI(DSSKEY_MODULE_TYPE type, int keyIndex, int ravoIndex) {
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    DssKeyLogicData record;
    if (!module || !module->GetDssKeyAttrib(keyIndex, record)) return false;
    char section[32];
    std::string file;
    if (DSSKEYINFO::IsRavoModule(type)) {
        if (ravoIndex < 0) return false;
        char name[64];
        // The file number is the module index plus one, padded to 14 digits: module 0 writes to a
        // name ending in 00000000000001.cfg.
        snprintf(name, sizeof name, "%s%.14d.cfg", "/config/user/Ulmo52_", ravoIndex + 1);
        file = name;
        snprintf(section, sizeof section, "Key%d", keyIndex);
    } else {
        file = "/config/user/Dalmor.ini";
        // Sections count from 1 here but from 0 in the expansion files: key 0 is "memory1" here
        // and "Key0" there.
        snprintf(section, sizeof section, "memory%d", keyIndex + 1);
    }
    RIR_RegistryHelper::regSection* h = registryOpen(file.c_str(), section);
    if (!h) {
        DSSKEY_INFO("create section failed\n");
        return false;
    }
    registrySetInt(h, "DKtype", (int)record.type);
    registrySetString(h, "Value", record.value.c_str());
    registrySetString(h, "Line", std::to_string(record.line).c_str());
    registryFlush(h);
    return true;
}

// A key that can't be saved is passed over, and the remaining keys are still written.
void CDssKeyManager::CopyXMLConfigToINI(DSSKEY_MODULE_TYPE type, int ravoIndex) {
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    if (!module) return;
    for (int i = 0; i < module->GetAllDsskeyNum(); ++i) SaveConfigToINI(type, i, ravoIndex);
}
