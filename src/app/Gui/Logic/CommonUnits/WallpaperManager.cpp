// The wallpaper list and its entry points.
#include "WallpaperManager.h"

#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"

namespace NS_CU {

namespace {
constexpr int kWallpaperChange = 86;  // ST_WALLPAPER

const CMediaFileList::Kind kWallpaperKind = {"wallpaper_file_list.xml", "RootWallpaper", "wallpaper/", -1, 3,
                                             false, true, false};

// The setting holds the hidden form of the path. It is turned into the real one here so that it
// can be compared with the paths in the list.
std::string CurrentWallpaper() {
    std::string current = configParser_GetConfigString("CurrentWallpaper");
    return CommonUnits_Hide2Real(current, PHFILE_WALLPAPER);
}

void NotifyWallpaper(const std::string& path) {
    // The size includes the terminating zero, so the receiver can read the extra data as a C
    // string.
    RirMsgHandler_NotifyAppEx(false, SETTING_WALLPAPER_CHANGED, 0, 0, (int)path.size() + 1, path.c_str());
}
}  // namespace

CWallpaperManager* CWallpaperManager::m_pInst = nullptr;

CWallpaperManager::CWallpaperManager() : CMediaFileList(kWallpaperKind) {
    m_strDefault = "/phone/resource/sys-res/image/Default.jpg";
}

CWallpaperManager* CWallpaperManager::GetInstance() {
    if (!m_pInst) {
        // The list is read from the files at the first use after a platform
        // reset, not kept from the root before it.
        static const bool hooked = (host::AddResetHook([] { ReleaseInstance(); }), true);
        (void)hooked;
        m_pInst = new CWallpaperManager();
        m_pInst->MyInit();
    }
    return m_pInst;
}

void CWallpaperManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

// Without a configuration neither the scan nor the check of the current wallpaper takes place. The
// result is 1 in either case.
int CWallpaperManager::MyInit() {
    if (MyLoadConfigureFile()) MyLoadWallpaperList();
    return 1;
}

int CWallpaperManager::MyFinal() {
    MyClearWallpaperList();
    ClearConfigure();
    return 1;
}

bool CWallpaperManager::MyLoadWallpaperList() {
    bool ok = LoadList();
    CU_INFO("CWallpaperManager::MyLoadWallpaperList size = %d\n", (int)m_listData.size());
    // Has to follow LoadList, since it looks the current wallpaper up in the new list. It runs
    // even if loading failed, and the value returned is still that of LoadList.
    SynDefaultWallpaper();
    return ok;
}

int CWallpaperManager::GetWallpaperList(WallPaperListData* out) const {
    if (!out) return 0;
    CU_INFO("CWallpaperManager::GetWallpaperList: size = %d\n", (int)m_listData.size());
    return AppendAll(&out->m_listWallpaper);
}

void CWallpaperManager::SynDefaultWallpaper() {
    // A current wallpaper that is listed is left alone, so repeated calls neither write the
    // setting nor notify.
    if (FindByPath(CurrentWallpaper())) return;
    // Works on a copy because the conversion changes its argument, and the real path is still
    // needed for the notice.
    std::string alias = m_strDefault;
    CommonUnits_Real2Hide(alias, PHFILE_WALLPAPER);
    // The setting is written before the notice, so a receiver that reads it finds the new value. A
    // failed write or an empty alias sends no notice.
    if (configParser_SetConfigString("CurrentWallpaper", alias.c_str()) && !alias.empty())
        NotifyWallpaper(m_strDefault);
}

// The wallpaper just deleted was on the screen: show the default at once.
void CWallpaperManager::OnRemoved(const std::string& path) {
    // SynDefaultWallpaper acts only if the path is no longer listed, so this must be called after
    // the entry has left the list.
    if (CurrentWallpaper() == path) SynDefaultWallpaper();
}

int CWallpaperManager::OnConfigChange(msgObject& msg) {
    if (msg.message != BROAD_MSG_CONFIG_CHANGE || (int)msg.wParam != kWallpaperChange) return 0;
    return MyHandleConfigureMessage(msg);
}

int CWallpaperManager::MyHandleConfigureMessage(msgObject& msg) {
    CU_INFO("CWallpaperManager::MyHandleConfigureMessage: MSG[%d] wParam[%d] lParam[%d]\n", (int)msg.message,
            (int)msg.wParam, (int)msg.lParam);
    // A non-zero lParam rescans the folders, and the rescan also checks the current wallpaper.
    // With 0 the list is kept, the current wallpaper is announced and the result is 0.
    if (msg.lParam != 0) {
        MyClearWallpaperList();
        return MyLoadWallpaperList() ? 1 : 0;
    }
    NotifyWallpaper(CurrentWallpaper());
    return 0;
}

}  // namespace NS_CU

using NS_CU::CWallpaperManager;

int CommonUnits_GetWallpaperList(WallPaperListData* out) {
    return CWallpaperManager::GetInstance()->GetWallpaperList(out);
}
std::string CommonUnits_GetWallpaperByIndex(int index) {
    // A negative index is answered before GetInstance, so it does not cause the list to be created
    // and scanned.
    if (index < 0) return std::string();
    return CWallpaperManager::GetInstance()->GetWallpaperByIndex(index);
}
int CommonUnits_AddWallpaper(const std::string& path) { return CWallpaperManager::GetInstance()->AddWallpaper(path); }
int CommonUnits_RemoveWallpaper(const std::string& path) {
    return CWallpaperManager::GetInstance()->RemoveWallpaper(path);
}
bool CommonUnits_IsWallpaperCanRemove(const std::string& path) {
    return CWallpaperManager::GetInstance()->IsCanRemove(path);
}
std::string CommonUnits_GetDefaultWallpaper() { return CWallpaperManager::GetInstance()->GetDefaultWallpaper(); }
