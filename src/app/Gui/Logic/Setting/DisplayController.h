// The display page: backlight, screen saver, theme, wallpaper, photos,
// screen-saver videos and the idle-screen shortcuts. The backlight time and
// the screen saver are written and told to the GUI on every set; the levels,
// the timeout and the shortcut switch are written and told nothing; theme and
// wallpaper only on change.
#pragma once

#include <list>
#include <string>

#include "PageController.h"

struct ThemeListData;
struct WallPaperListData;
struct PhotoListData;

struct DisplayGeneralData {
    int m_nActiveLevel = 0;
    int m_nInactiveLevel = 0;
    int m_nBacklightTime = 0;
};

struct ScreenSaverData {
    int m_nType = 0;
    int m_nInterval = 0;
    int m_nTimeout = 0;
};

struct VideoListData {
    std::list<std::string> m_listVideo;
};

namespace NS_SETTING {

class CDisplayModel {
public:
    // Reads the video folder.
    CDisplayModel();

    void SetActiveLevel(int level);
    int GetActiveLevel() const;
    void SetInactiveLevel(int level);
    int GetInactiveLevel() const;
    // Clamped to 0..1800.
    void SetBackLightTime(int seconds);
    int GetBackLightTime() const;
    // Only 1 and 2 are stored.
    void SetScreenSaverType(int type);
    // Clamped to 0..1800.
    void SetScreenSaverInterval(int seconds);
    void SetScreenTimeout(int seconds);
    int GetScreenTimeout() const;
    bool GetScreenData(ScreenSaverData* data) const;
    void SetCurrentTheme(const std::string& theme);
    std::string GetCurrentTheme() const;
    // Stored in the alias form; the GUI is told the real path.
    void SetCurrentWallpaper(const std::string& realPath);
    std::string GetCurrentWallpaper() const;
    void SetIdleShortcutSwitchValue(int value);
    int GetIdleShortcutSwitchValue() const;

    bool IsVideoExist(const std::string& path) const;
    bool AddVideo(const std::string& path);
    bool RemoveVideo(const std::string& path);
    void MyLoadVideoList();
    bool MyInit() { return true; }
    bool MyFinal() { return true; }

private:
    std::list<std::string> m_listVideo;
};

class CDisplayController : public CPageController<CDisplayController, CDisplayModel> {
public:
    void SetGeneralData(const DisplayGeneralData& data);
    bool GetGeneralData(DisplayGeneralData* data) const;
    void SetScreenSaverData(const ScreenSaverData& data);
    bool GetScreenSaverData(ScreenSaverData* data) const;
    void SetCurrentTheme(const std::string& theme);
    std::string GetCurrentTheme() const;
    std::string GetDefaultTheme() const;
    bool GetThemeListData(ThemeListData* list) const;
    void SetCurrentWallpaper(const std::string& realPath);
    std::string GetCurrentWallpaper() const;
    std::string GetDefaultWallpaper() const;
    bool GetWallpaperListData(WallPaperListData* list) const;
    int RemoveWallpaper(const std::string& path);
    bool GetPhotoListData(PhotoListData* list) const;
    int RemovePhoto(const std::string& path);
    // The GUI's video record is not filled here: always false.
    bool GetVideoListData(VideoListData* list) const;
    // 0 removed from the list (no file is deleted), 2 not listed.
    int RemoveVideo(const std::string& path);
    bool PlayVideo(const std::string& path);
    bool PauseVideo();
    bool SetVideoVolume(int volume);
    bool MuteVideo();
    int GetVideoVolume() const;
    void SetIdleShortcutSwitchValue(int value);
    int GetIdleShortcutSwitchValue();
};

}  // namespace NS_SETTING
