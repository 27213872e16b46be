/*
 * Keeps the directory menu's shortcuts in one shared list and hands out pages of them. GetInstance
 * builds the list on first use, and ReleaseInstance drops it on a platform reset, so the next
 * GetInstance starts afresh. Each page request reads the file again, filters by priority and
 * service switches, then cuts the window out of what is left. The item pointers belong to
 * m_vecItems and live only until the next reload.
 */
#include "DirectoryShortcut.h"

#include "ContactRemoteModel.h"
#include "DirectoryShortcutReader.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "host/host.h"
#include "rir/rir_misc.h"
#include "plat/plat_fs.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogError = 3;
const char* const kShortcutFile = "/config/data/favorite_setting.xml";

// Whether the service of a shortcut with a condition is switched on.
bool Shown(const std::string& id, bool broadSoft, bool ldap) {
    // An id that none of these tests knows has no switch and counts as shown.
    if (id == "broadsoftdirectory" || id == "networkcalllog") return broadSoft;
    if (id == "ldap") return ldap;
    if (id == "remotedirectory") {
        CContactRemoteModel* remote = CContactRemoteModel::GetInstance();
        return remote && remote->IsRemotePhoneBookConfigured();
    }
    return true;
}
}  // namespace

CDirectoryShortcut* CDirectoryShortcut::m_pInst = nullptr;

bool CDirectoryShortcut::ItemData::CompareVal(const ItemData* a, const ItemData* b) {
    // Two null records also give false, as a strict ordering for a sort requires.
    if (!a) return false;
    if (!b) return true;
    return a->m_nPriority < b->m_nPriority;
}

CDirectoryShortcut& CDirectoryShortcut::GetInstance() {
    if (!m_pInst) {
        // A reset of the platform drops the list with the root it was read from.
        static const bool hooked = (host::AddResetHook([] { ReleaseInstance(); }), true);
        (void)hooked;
        m_pInst = new CDirectoryShortcut();
        m_pInst->Init();
    }
    return *m_pInst;
}

void CDirectoryShortcut::ReleaseInstance() {
    CDirectoryShortcut* p = m_pInst;
    // Cleared before the deletion, so m_pInst never points at a freed object. Final empties the
    // list, and the destructor's own ClearVec then finds nothing to delete.
    m_pInst = nullptr;
    if (p) p->Final();
    delete p;
}

CDirectoryShortcut::~CDirectoryShortcut() { ClearVec(); }

bool CDirectoryShortcut::Init() { return LoadConfigure(); }

bool CDirectoryShortcut::ReloadConfigure() {
    ClearVec();
    return LoadConfigure();
}

bool CDirectoryShortcut::LoadConfigure() {
    // A missing file fails without a log line; only a file that is there but can't be read or
    // parsed is logged. Items are appended to m_vecItems, so the list must be empty beforehand,
    // which ReloadConfigure sees to.
    if (!plat_fs::Exists(kShortcutFile)) return false;
    std::string data;
    std::vector<ShortcutRecord> records;
    if (!plat_fs::ReadFile(kShortcutFile, data) || !ReadDirectoryShortcuts(data.data(), data.size(), records)) {
        app_log(kLogModule, kLogError, "Directory shortcut: %s is no shortcut list, no shortcuts\n", kShortcutFile);
        return false;
    }
    // The reader sorted them (equal priorities in file order).
    for (ShortcutRecord& r : records) {
        ItemData* item = new ItemData;
        item->m_strIdName = std::move(r.idName);
        item->m_strDisplayName = std::move(r.displayName);
        item->m_nPriority = r.priority;
        item->m_bEnabled = r.enabled;
        m_vecItems.push_back(item);
    }
    return true;
}

bool CDirectoryShortcut::Final() { return ClearVec(); }

bool CDirectoryShortcut::ClearVec() {
    for (ItemData* item : m_vecItems) delete item;
    m_vecItems.clear();
    return m_vecItems.empty();
}

bool CDirectoryShortcut::GetShortcutList(DirShortcutListData* list) {
    if (!list) return false;
    // Every call sees the file and the switches as they are now; the window
    // is taken over the shortcuts that are shown.
    ReloadConfigure();
    const bool broadSoft = configParser_GetConfigInt("BSFTActive") == 1;
    const bool ldap = configParser_GetConfigInt("LDAPSwitch") == 1;
    // Indexes count shown shortcuts only: with three enabled entries and the second being "ldap"
    // while LDAPSwitch is 0, index 1 is the third entry.
    std::vector<const ItemData*> shown;
    for (const ItemData* item : m_vecItems)
        if (item && item->m_nPriority != kShortcutHidden && Shown(item->m_strIdName, broadSoft, ldap))
            shown.push_back(item);
    // Set before the early returns, so a refused window also reports 0.
    list->m_nRetCount = 0;
    if (shown.empty()) return true;
    int from = 0, to = 0;
    if (!CommonAPI_GetFromAndToIndex(&from, &to, list->m_nBeginIndex, list->m_nCount, (int)shown.size()))
        return false;
    for (int n = from; n < to; ++n) {
        DirShortcutData d;
        d.m_strIdName = shown[n]->m_strIdName;
        list->m_listShortcut.push_back(d);
    }
    list->m_nRetCount = to - from;
    return true;
}

}  // namespace NS_DIRECTORY
