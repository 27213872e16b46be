// The IP camera list file "/config/data/ipcameradata.xml" as bytes: its
// reader and its writer, with no model or file access. The file is
// provisioned data, read as outside input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct IPCameraData {
    std::string m_strIdName;
    int m_nDeviceModel;
    std::string m_strDisplayName;
    std::string m_strPhoneNumber;
    int m_nAccount;
    std::string m_strAccessPin;
    bool m_bFullScreen;
    bool m_bNotSendVideo;
    bool m_bNotSendAudio;

    IPCameraData() { Reset(); }
    IPCameraData(const IPCameraData&) = default;
    IPCameraData& operator=(const IPCameraData&) = default;
    void Reset() {
        m_strIdName.clear();
        m_nDeviceModel = -1;
        m_strDisplayName.clear();
        m_strPhoneNumber.clear();
        m_nAccount = 0;
        m_strAccessPin.clear();
        m_bFullScreen = false;
        m_bNotSendVideo = false;
        m_bNotSendAudio = false;
    }
    bool operator==(const IPCameraData& o) const {
        return m_strIdName == o.m_strIdName && m_nDeviceModel == o.m_nDeviceModel &&
               m_strDisplayName == o.m_strDisplayName && m_strPhoneNumber == o.m_strPhoneNumber &&
               m_nAccount == o.m_nAccount && m_strAccessPin == o.m_strAccessPin && m_bFullScreen == o.m_bFullScreen &&
               m_bNotSendVideo == o.m_bNotSendVideo && m_bNotSendAudio == o.m_bNotSendAudio;
    }
};

namespace NS_SETTING {

enum IPCameraFileResult {
    IPCAMERA_READ = 0,       // the cameras from the first "item" on
    IPCAMERA_NO_ITEM = 1,    // an "IPCamera" root without any "item": no cameras
    IPCAMERA_NOT_A_LIST = 2  // not XML, or no "IPCamera" root
};

// Every element from the root's first "item" on is a camera, whatever its name.
IPCameraFileResult ReadIPCameraFile(const char* data, size_t size, std::vector<IPCameraData>& out);
// The whole file: declaration, root and one "item" per camera, tab-indented.
std::string RenderIPCameraFile(const std::vector<const IPCameraData*>& cameras);

}  // namespace NS_SETTING
