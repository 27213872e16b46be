// The media file lists (rings, wallpapers, photos, contact images) and the
// themes, as the GUI, the settings pages and the directory use them. Paths in
// and out are full real paths. All on "app_Dalmor".
#pragma once

#include <list>
#include <string>

struct RingFileListData {
    std::list<std::string> m_listRing;
};
struct WallPaperListData {
    std::list<std::string> m_listWallpaper;
};
struct PhotoListData {
    std::list<std::string> m_listPhoto;
};
// One page of contact images: from the first index, up to the count.
struct ContactImageListData {
    std::list<std::string> m_listImage;
    int m_nIndexFrom = 0;
    int m_nCount = 0;
};
struct ThemeListData {
    std::list<std::string> m_listTheme;
};

// Delete answers: 0 deleted, 1 refused, 2 the file could not be removed (the
// entry stays), 3 no listed folder holds the path.

int CommonUnits_GetRingFileList(RingFileListData* out);
std::string CommonUnits_GetRingFileByIndex(int index);
int CommonUnits_AddRing(const std::string& path);
int CommonUnits_RemoveRing(const std::string& path);
bool CommonUnits_IsRingCanRemove(const std::string& path);
bool CommonUnits_IsRingExist(const std::string& path);
void CommonUnits_SetDefaultRingPath(int index);
std::string CommonUnits_GetDefaultRingPath();
std::string CommonUnits_GetDefaultRingFolder();
std::string CommonUnits_GetUserUploadRingFolder();

int CommonUnits_GetWallpaperList(WallPaperListData* out);
std::string CommonUnits_GetWallpaperByIndex(int index);
int CommonUnits_AddWallpaper(const std::string& path);
int CommonUnits_RemoveWallpaper(const std::string& path);
bool CommonUnits_IsWallpaperCanRemove(const std::string& path);
std::string CommonUnits_GetDefaultWallpaper();

int CommonUnits_GetPhotoList(PhotoListData* out);
std::string CommonUnits_GetPhotoPathByIndex(int index);
int CommonUnits_AddPhoto(const std::string& path);
int CommonUnits_RemovePhoto(const std::string& path);

int CommonUnits_GetContactImageList(ContactImageListData* out);
std::string CommonUnits_GetImagePathByIndex(int index);
int CommonUnits_AddContactImage(const std::string& path);
int CommonUnits_RemoveContactImage(const std::string& path);
bool CommonUnits_IsContactImageCanRemove(const std::string& path);
bool CommonUnits_IsContactImageExist(const std::string& path);
std::string CommonUnits_GetDefaultContactImage();

// 1 system, 2 booked, 3 user folder family, 0 otherwise.
int CommonUnits_GetImageType(const std::string& path);

int CommonUnits_GetThemeList(ThemeListData* out);
std::string CommonUnits_GetThemePathByIndex(int index);
std::string CommonUnits_GetDefThemePath();
