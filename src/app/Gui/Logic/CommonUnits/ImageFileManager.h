// The image lists: photos (created on first use, never re-scanned) and
// contact images (started by the common units, the default icon first,
// re-scanned on configuration change 88 by a handler of its own).
#pragma once

#include "MediaFileList.h"
#include "msghandler/rir_msg_handler.h"

struct PhotoListData;
struct ContactImageListData;

namespace NS_CU {

class CPhotoFileManager : public CMediaFileList {
public:
    using PhotoData = MediaData;

    static CPhotoFileManager* GetInstance();
    static void ReleaseInstance();

    int AddPhoto(const std::string& path) { return Add(path); }
    int RemovePhoto(const std::string& path) { return Remove(path); }
    std::string GetPhotoByIndex(int index) const { return PathAt(index); }
    int GetPhotoList(PhotoListData* out) const;

private:
    CPhotoFileManager();
    int MyInit();
    int MyFinal();
    bool MyLoadConfigureFile() { return LoadConfigure(); }
    bool MyLoadPhotoList() { return LoadList(); }

    static CPhotoFileManager* m_pInst;
};

class CContactImageManager : public CMediaFileList {
public:
    using ContactImageData = MediaData;

    static CContactImageManager* GetInstance();
    static void ReleaseInstance();

    int AddImage(const std::string& path) { return Add(path); }
    int RemoveImage(const std::string& path) { return Remove(path); }
    bool IsCanRemove(const std::string& path) const { return CanRemove(path); }
    bool IsImageExist(const std::string& path) const { return Exist(path); }
    // Index 0 is the default entry and answers "".
    std::string GetImagePathByIndex(int index) const { return index <= 0 ? std::string() : PathAt(index); }
    // One page: the window CommonAPI_GetFromAndToIndex gives.
    int GetImageList(ContactImageListData* out) const;
    std::string GetDefaultImage() const { return m_strDefault; }
    int GetContactImageType(const std::string&) const { return 0; }

    static int OnMessage(msgObject& msg);

private:
    CContactImageManager();
    int MyInit();
    int MyFinal();
    bool MyLoadConfigureFile() { return LoadConfigure(); }
    bool MyLoadContactImageList() { return LoadList(); }
    void MyClearImageList() { ClearList(); }
    void MyClearConfigure() { ClearConfigure(); }
    int MyHandleXLoad(msgObject& msg);

    static CContactImageManager* m_pInst;
};

}  // namespace NS_CU
