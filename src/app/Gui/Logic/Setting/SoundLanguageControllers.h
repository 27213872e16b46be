// The sound, language, contrast, calibration and resource pages.
#pragma once

#include <list>
#include <string>

#include "PageController.h"

struct RingFileListData;
class CLangInfo;
namespace RIR_ArrayHelper {
template <class T, bool b, int n>
class chObjArray;
}

struct VolumeData {
    int m_nVolume = 0;
};

struct SoundGeneralData {
    bool m_bKeypressSoundOn = false;
};

// One language as the page lists it: the name, then the helper's second and
// third texts.
struct LanguageItemData {
    std::string m_strName;
    std::string m_strFile;
    std::string m_strShowName;

    LanguageItemData() { Reset(); }
    void Reset() {
        m_strName.clear();
        m_strFile.clear();
        m_strShowName.clear();
    }
};

struct LanguageItemListData {
    std::list<LanguageItemData> m_listLanguage;
};

// The resource page's lists; nothing fills them.
struct UsbFileListData {
    std::list<std::string> m_listFile;
};
struct SdFileListData {
    std::list<std::string> m_listFile;
};

namespace NS_SETTING {

class CSoundModel {
public:
    // Stored in the alias form, read back as the real path; no notice.
    void SetCurrentRingPath(const std::string& realPath);
    std::string GetCurrentRingPath() const;
    void SetKeypressSound(bool on);
    bool IsKeypressSoundOn() const;
};

class CSoundController : public CPageController<CSoundController, CSoundModel> {
public:
    // The current channel's volume, not saved.
    void SetVolumeData(const VolumeData& data);
    bool GetVolumeData(VolumeData* data);
    void PlayRing(const std::string& path);
    void StopRing();
    // Common units' answer as it stands.
    int RemoveStringByPath(const std::string& path);
    std::string GetDefaultRingPath() const;
    void SetCurrentRingPath(const std::string& realPath);
    std::string GetCurrentRingPath() const;
    bool GetRingFileList(RingFileListData* list) const;
    void SetGeneralData(const SoundGeneralData& data);
    bool GetGeneralData(SoundGeneralData* data);
};

class CLanguageModel {
public:
    std::string GetCurrentLanguage() const;
    // Tells the GUI the name when the stored value changed.
    void SetCurrentLanguage(const std::string& name);
};

// Keeps the GUI's language helper in step with the stored language: at its
// creation (an uninstalled stored language is replaced) and on a language
// change made outside the page.
class CLanguageController : public CPageController<CLanguageController, CLanguageModel> {
public:
    CLanguageController();
    ~CLanguageController();

    bool MyInit();
    std::string GetCurrentLanguage() const;
    void SetCurrentLanguage(const std::string& name);
    bool GetLanguageList(LanguageItemListData* list) const;
    bool FindLanguage(const RIR_ArrayHelper::chObjArray<CLangInfo, true, 4>& all, std::string name);
    void VeryfyLanguage();
};

class CContrastController : public CPageController<CContrastController, NoModel> {
public:
    // Written every time, told to nobody.
    void SetCurrentContrastLevel(int level);
    int GetCurrentContrastLevel() const;
};

class CCalibrationController : public CPageController<CCalibrationController, NoModel> {};

class CResourceController : public CPageController<CResourceController, NoModel> {
public:
    bool GetUsbFileListData(UsbFileListData* data) const;
    bool GetSdFileListData(SdFileListData* data) const;
};

}  // namespace NS_SETTING
