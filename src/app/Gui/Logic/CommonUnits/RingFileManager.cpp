// The ring list and its entry points.
#include "RingFileManager.h"

#include "CommonUnits/common_units_api.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"

namespace NS_CU {

namespace {
constexpr int kRingListChange = 53;  // ST_RING_LIST

const CMediaFileList::Kind kRingKind = {"ring_file_list.xml", "RootRing", "sound/", -1, 1, true, false, true};
}  // namespace

CRingFileManager* CRingFileManager::m_pInst = nullptr;

CRingFileManager::CRingFileManager() : CMediaFileList(kRingKind) {
    m_strDefault = "/phone/resource/sysdata/sound/Ring1.wav";
}

CRingFileManager* CRingFileManager::GetInstance() {
    // The static initializer runs once per process, so the reset hook is registered a single time
    // however often the manager is released and created again.
    if (!m_pInst) {
        // The list is read from the files at the first use after a platform
        // reset, not kept from the root before it.
        static const bool hooked = (host::AddResetHook([] { ReleaseInstance(); }), true);
        (void)hooked;
        m_pInst = new CRingFileManager();
        m_pInst->MyInit();
    }
    return m_pInst;
}

// MyFinal empties the list and the configuration before the object goes. Nulling the pointer makes
// the next GetInstance load both again.
void CRingFileManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

// The scan needs the folders from the configuration, so it is skipped when that fails to load. The
// result is 1 either way and does not tell whether any ring was found.
int CRingFileManager::MyInit() {
    if (MyLoadConfigreFile()) MyLoadRingFileList();
    return 1;
}

int CRingFileManager::MyFinal() {
    MyClearRingFileList();
    ClearConfigure();
    return 1;
}

int CRingFileManager::GetRingList(RingFileListData* out) const {
    return out ? AppendAll(&out->m_listRing) : 0;
}

// An index that finds no entry leaves the default as it was. The choice is kept in this object
// only, so a manager created later starts with Ring1.wav again.
void CRingFileManager::SetDefaultRingFile(int index) {
    if (const MediaData* d = FindByIndex(index)) m_strDefault = d->Path();
}

// The first configured folder that cannot be written to wins. The stored path gets a leading
// slash, so "a/b/" is returned as "/a/b/"; with no read-only folder the result is empty.
std::string CRingFileManager::GetDefaultRingFolder() const {
    for (const ConfigureItem& c : m_configure.m_listItem)
        if (!c.m_bCanWrite) return "/" + c.m_strPath;
    return std::string();
}

// Both the message and its wParam must match; anything else returns 0 and leaves the list alone.
int CRingFileManager::OnConfigChange(msgObject& msg) {
    if (msg.message != BROAD_MSG_CONFIG_CHANGE || (int)msg.wParam != kRingListChange) return 0;
    return MyHandleConfigureMessage(msg);
}

// The old entries are cleared first, so the scan starts from an empty list. The folder
// configuration read by MyInit is reused, not read again.
int CRingFileManager::MyHandleConfigureMessage(msgObject&) {
    MyClearRingFileList();
    return MyLoadRingFileList() ? 1 : 0;
}

}  // namespace NS_CU

using NS_CU::CRingFileManager;

int CommonUnits_GetRingFileList(RingFileListData* out) { return CRingFileManager::GetInstance()->GetRingList(out); }
std::string CommonUnits_GetRingFileByIndex(int index) {
    return CRingFileManager::GetInstance()->GetRingByIndex(index);
}
int CommonUnits_AddRing(const std::string& path) { return CRingFileManager::GetInstance()->AddRingFile(path); }
int CommonUnits_RemoveRing(const std::string& path) { return CRingFileManager::GetInstance()->RemoveRingFile(path); }
bool CommonUnits_IsRingCanRemove(const std::string& path) {
    return CRingFileManager::GetInstance()->IsCanRemove(path);
}
bool CommonUnits_IsRingExist(const std::string& path) { return CRingFileManager::GetInstance()->IsRingExist(path); }
// A negative index is treated as 0, while one past the end is passed on unchanged and then changes
// nothing in SetDefaultRingFile.
void CommonUnits_SetDefaultRingPath(int index) {
    CRingFileManager::GetInstance()->SetDefaultRingFile(index < 0 ? 0 : index);
}
std::string CommonUnits_GetDefaultRingPath() { return CRingFileManager::GetInstance()->GetDefaultRingFile(); }
std::string CommonUnits_GetDefaultRingFolder() { return CRingFileManager::GetInstance()->GetDefaultRingFolder(); }
std::string CommonUnits_GetUserUploadRingFolder() {
    return CRingFileManager::GetInstance()->GetUserUploadRingFolder();
}
