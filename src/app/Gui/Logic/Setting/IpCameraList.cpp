/*
 * Keeps the camera list in memory as heap records owned by the model, loaded on construction and
 * written back after an edit and again on destruction if still unsaved. The controller forwards
 * page actions to the model, which turns an action into an index, the index into an id such as
 * "IPCamera3", and looks up the record by that id. m_bDirty marks edits not yet on disk;
 * m_bKeepFile blocks saving over a file that exists but could not be read.
 */
#include "IpCameraList.h"

#include "gui/common_api.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {
std::string CameraFile(const std::string& name) {
    std::string dir = "/config/data/";
    if (dir.back() != '/') dir += "/";
    return dir + name;
}
const char* const kFileName = "ipcameradata.xml";

// Loading and editing both call this before the PIN enters the list, so a new path that stores a
// PIN should do the same.
void KeepPinSecret(const IPCameraData& c) {
    if (!c.m_strAccessPin.empty()) host::AddSecret(c.m_strAccessPin);
}
}  // namespace

CIPCameraModel::CIPCameraModel() { MyInit(); }

CIPCameraModel::~CIPCameraModel() { MyFinal(); }

bool CIPCameraModel::MyInit() { return MyLoadXmlFile(kFileName); }

bool CIPCameraModel::MyFinal() {
    // The save must come before the deletes, because it renders the records through these
    // pointers.
    bool ok = MySaveXmlFile();
    for (IPCameraData* c : m_vecCamera) delete c;
    m_vecCamera.clear();
    return ok;
}

std::string CIPCameraModel::MyId2Name(int index) const { return "IPCamera" + std::to_string(index); }

bool CIPCameraModel::MyLoadXmlFile(const std::string&) {
    // The list is always the one file, whatever name the caller gives.
    const std::string path = CameraFile(kFileName);
    // A reload drops unsaved edits and invalidates any pointer GetDataByIDName has handed out.
    for (IPCameraData* c : m_vecCamera) delete c;
    m_vecCamera.clear();
    m_bDirty = false;
    m_bKeepFile = false;
    std::string bytes;
    if (!plat_fs::ReadFile(path.c_str(), bytes)) {
        // A file that is there but unreadable is protected from later saves; an absent one is not,
        // so a save may create it.
        m_bKeepFile = plat_fs::Exists(path.c_str());
        return false;
    }
    std::vector<IPCameraData> cameras;
    IPCameraFileResult r = ReadIPCameraFile(bytes.data(), bytes.size(), cameras);
    if (r == IPCAMERA_NOT_A_LIST) {
        SETTING_WARN("ip camera file unreadable; left as it is\n");
        m_bKeepFile = true;
        return false;
    }
    for (const IPCameraData& c : cameras) {
        KeepPinSecret(c);
        m_vecCamera.push_back(new IPCameraData(c));
    }
    // A list without items returns false too, but m_bKeepFile stays false, so it can still be
    // saved over.
    return r == IPCAMERA_READ;
}

bool CIPCameraModel::MySaveXmlFile() {
    // With no edits pending this is a success, even when m_bKeepFile is set.
    if (!m_bDirty) return true;
    if (m_bKeepFile) {
        SETTING_ERROR("ip camera file not saved: the file on the phone could not be read\n");
        return false;
    }
    std::vector<const IPCameraData*> cameras(m_vecCamera.begin(), m_vecCamera.end());
    // The access PINs are in this file: owner-only.
    if (!plat_fs::WriteFileAtomic(CameraFile(kFileName).c_str(), RenderIPCameraFile(cameras), 0600)) {
        SETTING_ERROR("ip camera file not saved\n");
        return false;
    }
    // Reached only after a good write; a failed one leaves the flag set, so the next edit or
    // MyFinal tries again.
    m_bDirty = false;
    return true;
}

// With duplicate ids the first record wins. The pointer is the model's own record, and changes
// made through it do not set m_bDirty.
IPCameraData* CIPCameraModel::GetDataByIDName(const std::string& id) {
    for (IPCameraData* c : m_vecCamera)
        if (c->m_strIdName == id) return c;
    return nullptr;
}

const IPCameraData* CIPCameraModel::GetDataByIDName(const std::string& id) const {
    for (const IPCameraData* c : m_vecCamera)
        if (c->m_strIdName == id) return c;
    return nullptr;
}

// Edits an existing record only; an unknown index adds nothing. The whole record is replaced, id
// included, so data must carry the same id or later lookups by this index will miss it. Equal data
// causes no write.
void CIPCameraModel::SetDataByClickAction(const IPCameraData& data, const std::string& action) {
    int index = CommonAPI_ParseIdByClickAction(action, "setting_x");
    if (index < 0) return;
    IPCameraData* entry = GetDataByIDName(MyId2Name(index));
    if (entry == nullptr) return;
    KeepPinSecret(data);
    if (*entry == data) return;
    *entry = data;
    m_bDirty = true;
    MySaveXmlFile();
}

// Hands out a copy, so the page can change it freely until it passes it to SetDataByClickAction.
bool CIPCameraModel::GetDataByClickAction(IPCameraData* data, const std::string& action) const {
    int index = CommonAPI_ParseIdByClickAction(action, "setting_x");
    if (index < 0 || data == nullptr) return false;
    const IPCameraData* entry = GetDataByIDName(MyId2Name(index));
    if (entry == nullptr) return false;
    *data = *entry;
    return true;
}

void CIPCameraController::SetIPCameraDataByClickAction(const IPCameraData& data, const std::string& action) {
    if (m_pModel != nullptr) m_pModel->SetDataByClickAction(data, action);
}

bool CIPCameraController::GetIPCameraDataByClickAction(IPCameraData* data, const std::string& action) const {
    return m_pModel != nullptr && m_pModel->GetDataByClickAction(data, action);
}

}  // namespace NS_SETTING
