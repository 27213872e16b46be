/*
 * Stores the display page's settings, tells the GUI about those it must react to, and fetches the
 * lists of themes, wallpapers and photos. The controller guards against null records and a missing
 * model; the model limits the values, writes the keys and posts the notifications. Theme and
 * wallpaper lists, their defaults and the removal of files are left to the common units, and video
 * playback to the voice calls. The one state held in memory is the model's list of video paths,
 * read from a fixed folder at construction.
 */
#include "DisplayController.h"

#include <algorithm>

#include "CommonUnits/common_units_api.h"
#include "CommonUnits/media_api.h"
#include "PageKeys.h"
#include "VoiceChannel/voice_api.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {
const char kVideoFolder[] = "/phone/resource/sysdata/AD/";

// The lower limit is applied first, then the upper: -5 becomes 0, 2400 becomes 1800, and 600 stays
// as it is.
int Clamp1800(int seconds) { return std::min(std::max(seconds, 0), 1800); }

// Written and told every time, changed or not.
void WriteAndTell(const char* key, int value, UINT id) {
    // Stored before the message goes out, so a receiver that reads the key finds the new value,
    // which the message also carries as its last argument.
    WriteInt(key, value);
    RirMsgHandler_NotifyApp(false, id, 0, value);
}
}  // namespace

CDisplayModel::CDisplayModel() { MyLoadVideoList(); }

void CDisplayModel::SetActiveLevel(int level) { WriteInt("ActiveLevel", level); }
int CDisplayModel::GetActiveLevel() const { return KeyInt("ActiveLevel"); }
void CDisplayModel::SetInactiveLevel(int level) { WriteInt("InactiveLevel", level); }
int CDisplayModel::GetInactiveLevel() const { return KeyInt("InactiveLevel"); }
void CDisplayModel::SetBackLightTime(int seconds) {
    // The limited value is both stored and sent, so the GUI and the configuration see the same
    // number.
    WriteAndTell("BacklightTime", Clamp1800(seconds), SETTING_BACKLIGHT_TIME_CHANGED);
}
int CDisplayModel::GetBackLightTime() const { return KeyInt("BacklightTime"); }

void CDisplayModel::SetScreenSaverType(int type) {
    // A type outside 1 and 2 leaves the stored type alone and sends no message; unlike the times,
    // it is not moved to the nearest limit.
    if (type < 1 || type > 2) {
        SETTING_WARN("SetScreenSaverType: type %d refused\n", type);
        return;
    }
    WriteAndTell("ScreenSaverType", type, SETTING_SCREENSAVER_TYPE_CHANGED);
}

void CDisplayModel::SetScreenSaverInterval(int seconds) {
    WriteAndTell("ScreenSaverTime", Clamp1800(seconds), SETTING_SCREENSAVER_TIME_CHANGED);
}
void CDisplayModel::SetScreenTimeout(int seconds) { WriteInt("ScreenSaverTimeout", seconds); }
int CDisplayModel::GetScreenTimeout() const { return KeyInt("ScreenSaverTimeout"); }

bool CDisplayModel::GetScreenData(ScreenSaverData* data) const {
    if (data == nullptr) return false;
    // Read as stored: the limits are applied only by the setters, so a value put into the
    // configuration by other means comes back unchanged.
    data->m_nType = KeyInt("ScreenSaverType");
    data->m_nInterval = KeyInt("ScreenSaverTime");
    data->m_nTimeout = GetScreenTimeout();
    return true;
}

void CDisplayModel::SetCurrentTheme(const std::string& theme) {
    // A nonzero result means the stored text changed. The length sent counts the terminating zero,
    // so the receiver gets a complete C string.
    if (WriteText("CurrentTheme", theme) != 0)
        RirMsgHandler_NotifyAppEx(false, SETTING_THEME_CHANGED, 0, 0, (int)theme.size() + 1, theme.c_str());
}
std::string CDisplayModel::GetCurrentTheme() const { return KeyText("CurrentTheme"); }

void CDisplayModel::SetCurrentWallpaper(const std::string& realPath) {
    std::string alias = realPath;
    // Works on a copy because the conversion changes its argument, while the real path is still
    // needed for the message below. The comparison with the stored value is thus made between
    // aliases.
    CommonUnits_Real2Hide(alias, PHFILE_WALLPAPER);
    if (WriteText("CurrentWallpaper", alias) != 0)
        RirMsgHandler_NotifyAppEx(false, SETTING_WALLPAPER_CHANGED, 0, 0, (int)realPath.size() + 1, realPath.c_str());
}

std::string CDisplayModel::GetCurrentWallpaper() const {
    std::string path = KeyText("CurrentWallpaper");
    // The reverse of the conversion in SetCurrentWallpaper, so callers deal in real paths only.
    return CommonUnits_Hide2Real(path, PHFILE_WALLPAPER);
}

void CDisplayModel::SetIdleShortcutSwitchValue(int value) { WriteInt("EnableIdleShortCuts", value); }
int CDisplayModel::GetIdleShortcutSwitchValue() const { return KeyInt("EnableIdleShortCuts"); }

bool CDisplayModel::IsVideoExist(const std::string& path) const {
    return std::find(m_listVideo.begin(), m_listVideo.end(), path) != m_listVideo.end();
}

bool CDisplayModel::AddVideo(const std::string& path) {
    // Keeps each path in the list once; a duplicate is refused without a message. Paths are
    // compared as exact text, so two spellings of one file count as two entries.
    if (IsVideoExist(path)) return false;
    m_listVideo.push_back(path);
    RirMsgHandler_NotifyApp(false, SETTING_VIDEO_LIST_CHANGED, 0, 0);
    return true;
}

bool CDisplayModel::RemoveVideo(const std::string& path) {
    auto it = std::find(m_listVideo.begin(), m_listVideo.end(), path);
    // An unknown path changes nothing and sends nothing, so the GUI refreshes only after a real
    // removal.
    if (it == m_listVideo.end()) return false;
    m_listVideo.erase(it);
    RirMsgHandler_NotifyApp(false, SETTING_VIDEO_LIST_CHANGED, 0, 0);
    return true;
}

void CDisplayModel::MyLoadVideoList() {
    std::list<std::string> found;
    // The result goes into a separate list and is swapped in only when the search succeeds, so a
    // failed search keeps the previous entries. A successful one replaces them all, including
    // paths added by AddVideo, and sends no message.
    if (CommonAPI_FindFilesInDirectory(found, kVideoFolder, "", false, false)) m_listVideo.swap(found);
}

void CDisplayController::SetGeneralData(const DisplayGeneralData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetActiveLevel(data.m_nActiveLevel);
    m_pModel->SetInactiveLevel(data.m_nInactiveLevel);
    m_pModel->SetBackLightTime(data.m_nBacklightTime);
}

bool CDisplayController::GetGeneralData(DisplayGeneralData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_nActiveLevel = m_pModel->GetActiveLevel();
    data->m_nInactiveLevel = m_pModel->GetInactiveLevel();
    data->m_nBacklightTime = m_pModel->GetBackLightTime();
    return true;
}

void CDisplayController::SetScreenSaverData(const ScreenSaverData& data) {
    if (m_pModel == nullptr) return;
    // Each value is handled on its own: a refused type does not keep the interval and the timeout
    // from being written.
    m_pModel->SetScreenSaverType(data.m_nType);
    m_pModel->SetScreenSaverInterval(data.m_nInterval);
    m_pModel->SetScreenTimeout(data.m_nTimeout);
}

bool CDisplayController::GetScreenSaverData(ScreenSaverData* data) const {
    return data != nullptr && m_pModel != nullptr && m_pModel->GetScreenData(data);
}

void CDisplayController::SetCurrentTheme(const std::string& theme) {
    if (m_pModel != nullptr) m_pModel->SetCurrentTheme(theme);
}

std::string CDisplayController::GetCurrentTheme() const {
    return m_pModel == nullptr ? std::string() : m_pModel->GetCurrentTheme();
}

std::string CDisplayController::GetDefaultTheme() const { return CommonUnits_GetDefThemePath(); }

bool CDisplayController::GetThemeListData(ThemeListData* list) const {
    // The model is not used for the list itself; without one the page counts as not ready and the
    // caller's list stays untouched. The wallpaper and photo lists follow the same rule.
    if (list == nullptr || m_pModel == nullptr) return false;
    return CommonUnits_GetThemeList(list) != 0;
}

void CDisplayController::SetCurrentWallpaper(const std::string& realPath) {
    if (m_pModel != nullptr) m_pModel->SetCurrentWallpaper(realPath);
}

std::string CDisplayController::GetCurrentWallpaper() const {
    return m_pModel == nullptr ? std::string() : m_pModel->GetCurrentWallpaper();
}

std::string CDisplayController::GetDefaultWallpaper() const { return CommonUnits_GetDefaultWallpaper(); }

bool CDisplayController::GetWallpaperListData(WallPaperListData* list) const {
    if (list == nullptr || m_pModel == nullptr) return false;
    return CommonUnits_GetWallpaperList(list) != 0;
}

// Passes the common units' result through and needs no model. The current wallpaper key is not
// touched here.
int CDisplayController::RemoveWallpaper(const std::string& path) { return CommonUnits_RemoveWallpaper(path); }

bool CDisplayController::GetPhotoListData(PhotoListData* list) const {
    if (list == nullptr || m_pModel == nullptr) return false;
    return CommonUnits_GetPhotoList(list) != 0;
}

int CDisplayController::RemovePhoto(const std::string& path) { return CommonUnits_RemovePhoto(path); }

bool CDisplayController::GetVideoListData(VideoListData*) const { return false; }

int CDisplayController::RemoveVideo(const std::string& path) {
    // A missing model gives 2 as well, the same answer as for a path that is not listed.
    return m_pModel != nullptr && m_pModel->RemoveVideo(path) ? 0 : 2;
}

bool CDisplayController::PlayVideo(const std::string& path) {
    voice_PlayVideo(path);
    return true;
}

bool CDisplayController::PauseVideo() {
    voice_PauseVideo();
    return true;
}

bool CDisplayController::SetVideoVolume(int volume) {
    voice_SetVolume(volume, VT_AUTO, false);
    return true;
}

bool CDisplayController::MuteVideo() {
    // Muting is just volume 0 on the same channel type as SetVideoVolume. The earlier level is not
    // remembered, so a caller that wants it back must read GetVideoVolume first.
    voice_SetVolume(0, VT_AUTO, false);
    return true;
}

int CDisplayController::GetVideoVolume() const { return voice_GetVolume(VT_AUTO); }

void CDisplayController::SetIdleShortcutSwitchValue(int value) {
    if (m_pModel != nullptr) m_pModel->SetIdleShortcutSwitchValue(value);
}

int CDisplayController::GetIdleShortcutSwitchValue() {
    // 0 also stands for a missing model, so callers cannot tell that case from a stored 0.
    return m_pModel == nullptr ? 0 : m_pModel->GetIdleShortcutSwitchValue();
}

}  // namespace NS_SETTING
