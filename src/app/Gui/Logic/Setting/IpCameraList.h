// The IP camera page: the camera list of "/config/data/ipcameradata.xml",
// loaded once, saved when a change is not yet saved.
#pragma once

#include <string>
#include <vector>

#include "IpCameraFile.h"
#include "PageController.h"

namespace NS_SETTING {

class CIPCameraModel {
public:
    CIPCameraModel();
    ~CIPCameraModel();
    CIPCameraModel(const CIPCameraModel&) = delete;
    CIPCameraModel& operator=(const CIPCameraModel&) = delete;

    void SetDataByClickAction(const IPCameraData& data, const std::string& action);
    bool GetDataByClickAction(IPCameraData* data, const std::string& action) const;
    IPCameraData* GetDataByIDName(const std::string& id);
    const IPCameraData* GetDataByIDName(const std::string& id) const;
    std::string MyId2Name(int index) const;

    bool MyLoadXmlFile(const std::string& name);
    bool MySaveXmlFile();
    bool MyInit();
    bool MyFinal();

private:
    std::vector<IPCameraData*> m_vecCamera;
    // A change not written yet.
    bool m_bDirty = false;
    // The file is there but could not be read: it is never written over.
    bool m_bKeepFile = false;
};

class CIPCameraController : public CPageController<CIPCameraController, CIPCameraModel> {
public:
    void SetIPCameraDataByClickAction(const IPCameraData& data, const std::string& action);
    bool GetIPCameraDataByClickAction(IPCameraData* data, const std::string& action) const;
};

}  // namespace NS_SETTING
