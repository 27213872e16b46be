// The photo and contact-image lists and their entry points.
#include "ImageFileManager.h"

#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "gui/common_api.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"

namespace NS_CU {

namespace {
// The wParam of BROAD_MSG_CONFIG_CHANGE on which OnMessage reloads the contact images.
constexpr int kContactImageChange = 88;

// These values are matched by position, so they must follow the member order of
// CMediaFileList::Kind.
const CMediaFileList::Kind kPhotoKind = {"photo_file_list.xml", "RootPhoto", "ePhoto/", -1, 3, false, false, false};
const CMediaFileList::Kind kContactImageKind = {"contact_image_file_list.xml", "RootContactImage", "contact-image/",
                                                0, 1, true, true, false};
}  // namespace

CPhotoFileManager* CPhotoFileManager::m_pInst = nullptr;

CPhotoFileManager::CPhotoFileManager() : CMediaFileList(kPhotoKind) {}

// The hook sits in a function-level static, so it is added once even though the manager may be
// released and created many times.
CPhotoFileManager* CPhotoFileManager::GetInstance() {
    if (!m_pInst) {
        // The list is read from the files at the first use after a platform
        // reset, not kept from the root before it.
        static const bool hooked = (host::AddResetHook([] { ReleaseInstance(); }), true);
        (void)hooked;
        m_pInst = new CPhotoFileManager();
        m_pInst->MyInit();
    }
    return m_pInst;
}

// The reset hook may run when no manager exists, which the first test allows for.
void CPhotoFileManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

// The list is read only after its configuration loaded. The answer is 1 either way, and
// GetInstance does not look at it.
int CPhotoFileManager::MyInit() {
    if (MyLoadConfigureFile()) MyLoadPhotoList();
    return 1;
}

int CPhotoFileManager::MyFinal() {
    ClearList();
    ClearConfigure();
    return 1;
}

// A null out gives 0 and nothing is appended.
int CPhotoFileManager::GetPhotoList(PhotoListData* out) const { return out ? AppendAll(&out->m_listPhoto) : 0; }

CContactImageManager* CContactImageManager::m_pInst = nullptr;

// The default icon is read once: the GUI stores it before the common units start.
CContactImageManager::CContactImageManager() : CMediaFileList(kContactImageKind) {
    m_strDefault = CommonUnits_GetDefaultIcon(CU_DEFAULT_ICON_CONTACT);
}

// Built like the photo manager, but MyInit also registers a message handler, which ReleaseInstance
// takes back through MyFinal.
CContactImageManager* CContactImageManager::GetInstance() {
    if (!m_pInst) {
        // The list is read from the files at the first use after a platform
        // reset, not kept from the root before it.
        static const bool hooked = (host::AddResetHook([] { ReleaseInstance(); }), true);
        (void)hooked;
        m_pInst = new CContactImageManager();
        m_pInst->MyInit();
    }
    return m_pInst;
}

void CContactImageManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

int CContactImageManager::MyInit() {
    // Registered whether or not the configuration loads, so a later change message can still fill
    // the list.
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnMessage);
    if (MyLoadConfigureFile()) MyLoadContactImageList();
    return 1;
}

int CContactImageManager::MyFinal() {
    MyClearImageList();
    MyClearConfigure();
    // Takes the same ids and function as the registration in MyInit, and must come before the
    // object is deleted.
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnMessage);
    return 1;
}

// Returns 0 and leaves out untouched when it is null or the window cannot be worked out from the
// index, the count and the list size.
int CContactImageManager::GetImageList(ContactImageListData* out) const {
    if (!out) return 0;
    int from = 0, to = 0;
    if (!CommonAPI_GetFromAndToIndex(&from, &to, out->m_nIndexFrom, out->m_nCount, (int)m_listData.size()))
        return 0;
    int number = 0;
    // The window runs from from up to but not including to, counted from the head of the list.
    // With 4 and 8 the loop visits entries 0 to 7, logs all eight and adds 4 to 7.
    for (auto it = m_listData.begin(); it != m_listData.end() && number < to; ++it, ++number) {
        CU_INFO("Contact image: path with mask is %s\n", it->m_strSortKey.c_str());
        if (number >= from) out->m_listImage.push_back(it->Path());
    }
    return 1;
}

// Static, as the handler table needs a plain function. It tests m_pInst and does not call
// GetInstance, so a configuration change never creates the manager.
int CContactImageManager::OnMessage(msgObject& msg) {
    if (msg.message != BROAD_MSG_CONFIG_CHANGE || (int)msg.wParam != kContactImageChange || !m_pInst) return 0;
    return m_pInst->MyHandleXLoad(msg);
}

// Only the list is emptied and read again; the configuration loaded by MyInit stays in use.
int CContactImageManager::MyHandleXLoad(msgObject&) {
    MyClearImageList();
    return MyLoadContactImageList() ? 1 : 0;
}

}  // namespace NS_CU

using NS_CU::CContactImageManager;
using NS_CU::CPhotoFileManager;

// Like the other entry points below, this creates its manager on first use, which loads the list.
int CommonUnits_GetPhotoList(PhotoListData* out) { return CPhotoFileManager::GetInstance()->GetPhotoList(out); }
std::string CommonUnits_GetPhotoPathByIndex(int index) {
    // A negative index is answered here, without creating the manager or reaching PathAt.
    if (index < 0) return std::string();
    return CPhotoFileManager::GetInstance()->GetPhotoByIndex(index);
}
int CommonUnits_AddPhoto(const std::string& path) { return CPhotoFileManager::GetInstance()->AddPhoto(path); }
int CommonUnits_RemovePhoto(const std::string& path) { return CPhotoFileManager::GetInstance()->RemovePhoto(path); }

int CommonUnits_GetContactImageList(ContactImageListData* out) {
    return CContactImageManager::GetInstance()->GetImageList(out);
}
// Index 0, the default entry, also gives an empty string; its picture comes from
// CommonUnits_GetDefaultContactImage.
std::string CommonUnits_GetImagePathByIndex(int index) {
    if (index < 0) return std::string();
    return CContactImageManager::GetInstance()->GetImagePathByIndex(index);
}
int CommonUnits_AddContactImage(const std::string& path) {
    return CContactImageManager::GetInstance()->AddImage(path);
}
int CommonUnits_RemoveContactImage(const std::string& path) {
    return CContactImageManager::GetInstance()->RemoveImage(path);
}
bool CommonUnits_IsContactImageCanRemove(const std::string& path) {
    return CContactImageManager::GetInstance()->IsCanRemove(path);
}
bool CommonUnits_IsContactImageExist(const std::string& path) {
    return CContactImageManager::GetInstance()->IsImageExist(path);
}
std::string CommonUnits_GetDefaultContactImage() { return CContactImageManager::GetInstance()->GetDefaultImage(); }

// Sorts a path by the folder named in it, wherever that stands, so the root in front does not
// matter: "/x/phone/resource/vardata/a.png" gives 2. The first match wins, and 0 means an empty
// path or none of the three folders. The file itself is not looked at.
int CommonUnits_GetImageType(const std::string& path) {
    if (path.empty()) return 0;
    if (path.find("phone/resource/sysdata/") != std::string::npos) return 1;
    if (path.find("phone/resource/vardata/") != std::string::npos) return 2;
    if (path.find("data/userdata/") != std::string::npos) return 3;
    return 0;
}
