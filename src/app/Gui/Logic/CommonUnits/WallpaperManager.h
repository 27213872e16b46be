// The wallpaper list: the default wallpaper first, "CurrentWallpaper" kept
// naming a listed wallpaper, the GUI told of a change (0x527).
#pragma once

#include "MediaFileList.h"
#include "msghandler/rir_msg_handler.h"

struct WallPaperListData;

namespace NS_CU {

class CWallpaperManager : public CMediaFileList {
public:
    using WallpaperData = MediaData;

    static CWallpaperManager* GetInstance();
    static void ReleaseInstance();

    int AddWallpaper(const std::string& path) { return Add(path); }
    int RemoveWallpaper(const std::string& path) { return Remove(path); }
    bool IsCanRemove(const std::string& path) const { return CanRemove(path); }
    std::string GetWallpaperByIndex(int index) const { return PathAt(index); }
    int GetWallpaperList(WallPaperListData* out) const;
    std::string GetDefaultWallpaper() const { return m_strDefault; }

    // Makes "CurrentWallpaper" name a listed wallpaper, the default otherwise.
    void SynDefaultWallpaper();
    int OnConfigChange(msgObject& msg);

private:
    CWallpaperManager();
    int MyInit();
    int MyFinal();
    bool MyLoadConfigureFile() { return LoadConfigure(); }
    bool MyLoadWallpaperList();
    void MyClearWallpaperList() { ClearList(); }
    int MyHandleConfigureMessage(msgObject& msg);
    void OnNotListed() override { SynDefaultWallpaper(); }
    void OnRemoved(const std::string& path) override;

    static CWallpaperManager* m_pInst;
};

}  // namespace NS_CU
