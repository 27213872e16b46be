/*
 * Puts the sound, language, contrast and resource pages on top of the configuration store, the
 * voice module and the GUI's language helper. Controllers forward to a model that reads and writes
 * stored keys, while volume and ring playback go straight to the voice module. A language change
 * has three parts that must agree: the stored name, the notice to the GUI and the helper's loaded
 * language. The language controller keeps them together for changes made through it, for
 * configuration messages from elsewhere, and at start-up when the stored name is not installed.
 */
#include "SoundLanguageControllers.h"

#include "CommonUnits/common_units_api.h"
#include "CommonUnits/media_api.h"
#include "PageKeys.h"
#include "VoiceChannel/voice_api.h"
#include "_chArray.h"
#include "gui/language.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {

using LangArray = RIR_ArrayHelper::chObjArray<CLangInfo, true, 4>;

void NotifyLanguage(const std::string& name) {
    // The size counts the terminating zero, so a receiver can read the data as a C string:
    // "English" is sent as 8 bytes.
    RirMsgHandler_NotifyAppEx(false, SETTING_LANGUAGE_CHANGED, 0, 0, (int)name.size() + 1, name.c_str());
}

// The helper drops its language and loads the named one.
void ReloadLanguage(const std::string& name) {
    CLanguageHelper* helper = GetLanguageHelper();
    if (helper == nullptr) {
        SETTING_WARN("language helper missing: [%s] not loaded\n", name.c_str());
        return;
    }
    helper->UninitializeLangHelper();
    helper->InitializeLangHelper(name.c_str());
}

// A language change made outside the page: the GUI is told the name, the
// helper reloads, and the GUI is told it has.
int OnLanguageMessage(msgObject& msg) {
    if (msg.message != BROAD_MSG_CONFIG_CHANGE || msg.wParam != ST_LANGUAGE) return 0;
    std::string name = CLanguageController::GetInstance()->GetCurrentLanguage();
    NotifyLanguage(name);
    // The name is read again after the first notice, so the helper loads what is current at that
    // moment.
    ReloadLanguage(CLanguageController::GetInstance()->GetCurrentLanguage());
    RirMsgHandler_NotifyApp(true, SETTING_LANGUAGE_CHANGED, 0, 0);
    return 0;
}

}  // namespace

void CSoundModel::SetCurrentRingPath(const std::string& realPath) {
    // CommonUnits_Real2Hide rewrites its argument in place, so it works on a copy of the caller's
    // path.
    std::string alias = realPath;
    CommonUnits_Real2Hide(alias, PHFILE_RING);
    WriteText("CurrentRing", alias);
}

std::string CSoundModel::GetCurrentRingPath() const {
    std::string path = KeyText("CurrentRing");
    return CommonUnits_Hide2Real(path, PHFILE_RING);
}

void CSoundModel::SetKeypressSound(bool on) { WriteInt("VolumeButtonSoundOn", on ? 1 : 0); }
bool CSoundModel::IsKeypressSoundOn() const { return KeySwitch("VolumeButtonSoundOn"); }

void CSoundController::SetVolumeData(const VolumeData& data) { voice_SetVolume(data.m_nVolume, VT_AUTO, false); }

bool CSoundController::GetVolumeData(VolumeData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_nVolume = voice_GetVolume(VT_AUTO);
    return true;
}

void CSoundController::PlayRing(const std::string& path) { voice_PlayRing(path); }
void CSoundController::StopRing() { voice_StopRingInMenu(); }
int CSoundController::RemoveStringByPath(const std::string& path) { return CommonUnits_RemoveRing(path); }
std::string CSoundController::GetDefaultRingPath() const { return CommonUnits_GetDefaultRingPath(); }

void CSoundController::SetCurrentRingPath(const std::string& realPath) {
    if (m_pModel != nullptr) m_pModel->SetCurrentRingPath(realPath);
}

std::string CSoundController::GetCurrentRingPath() const {
    return m_pModel == nullptr ? std::string() : m_pModel->GetCurrentRingPath();
}

// Reduces the numeric answer of Common units to a bool: any non-zero value counts as success.
bool CSoundController::GetRingFileList(RingFileListData* list) const {
    return list != nullptr && CommonUnits_GetRingFileList(list) != 0;
}

void CSoundController::SetGeneralData(const SoundGeneralData& data) {
    if (m_pModel != nullptr) m_pModel->SetKeypressSound(data.m_bKeypressSoundOn);
}

bool CSoundController::GetGeneralData(SoundGeneralData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bKeypressSoundOn = m_pModel->IsKeypressSoundOn();
    return true;
}

std::string CLanguageModel::GetCurrentLanguage() const { return KeyText("LanguageGuiLang"); }

void CLanguageModel::SetCurrentLanguage(const std::string& name) {
    // A zero result from WriteText sends no notice, so writing the same name again does not
    // disturb the GUI.
    if (WriteText("LanguageGuiLang", name) != 0) NotifyLanguage(name);
}

CLanguageController::CLanguageController() {
    // The destructor unregisters with the same arguments; the two calls must be changed together.
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnLanguageMessage);
}

CLanguageController::~CLanguageController() {
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnLanguageMessage);
}

bool CLanguageController::MyInit() {
    // The base goes first: without a model GetCurrentLanguage returns an empty name, which the
    // check would take for a language that is not installed.
    if (!CPageController::MyInit()) return false;
    VeryfyLanguage();
    return true;
}

std::string CLanguageController::GetCurrentLanguage() const {
    return m_pModel == nullptr ? std::string() : m_pModel->GetCurrentLanguage();
}

void CLanguageController::SetCurrentLanguage(const std::string& name) {
    // Choosing the current language again ends here, with no write, no notice and no reload of the
    // helper.
    if (name == KeyText("LanguageGuiLang")) return;
    if (m_pModel != nullptr) m_pModel->SetCurrentLanguage(name);
    // The reload follows the store write, so code that reads the setting during the reload finds
    // the new name.
    ReloadLanguage(name);
}

bool CLanguageController::GetLanguageList(LanguageItemListData* list) const {
    CLanguageHelper* helper = GetLanguageHelper();
    if (list == nullptr || m_pModel == nullptr || helper == nullptr) return false;
    // Languages are appended to what the caller's list already holds; a false result leaves the
    // list untouched.
    LangArray all;
    if (!helper->GetAllLangInfo(all)) return false;
    for (int i = 0; i < all.GetSize(); ++i) {
        LanguageItemData item;
        item.m_strName = all[i].m_strName;
        item.m_strFile = all[i].m_strFile;
        item.m_strShowName = all[i].m_strShowName;
        list->m_listLanguage.push_back(item);
    }
    return true;
}

bool CLanguageController::FindLanguage(const LangArray& all, std::string name) {
    // An empty stored name never counts as installed, so VeryfyLanguage goes on to a fallback.
    if (name.empty()) return false;
    for (int i = 0; i < all.GetSize(); ++i)
        if (all[i].m_strName == name) return true;
    return false;
}

void CLanguageController::VeryfyLanguage() {
    CLanguageHelper* helper = GetLanguageHelper();
    if (helper == nullptr) {
        SETTING_WARN("language helper missing: the stored language is not checked\n");
        return;
    }
    LangArray all;
    // When the installed languages cannot be read the stored name is kept, since there is nothing
    // to judge it against.
    if (!helper->GetAllLangInfo(all)) return;
    if (FindLanguage(all, GetCurrentLanguage())) return;
    // The fallback is English if installed, otherwise the first language in the list. With German
    // and French installed and "Danish" stored, German is chosen and stored; with an empty list
    // the stored name stays.
    if (FindLanguage(all, "English")) {
        SetCurrentLanguage("English");
    } else if (all.GetSize() > 0) {
        SetCurrentLanguage(all[0].m_strName);
    }
}

void CContrastController::SetCurrentContrastLevel(int level) { WriteInt("ContrastLevel", level); }
int CContrastController::GetCurrentContrastLevel() const { return KeyInt("ContrastLevel"); }

bool CResourceController::GetUsbFileListData(UsbFileListData*) const { return true; }
bool CResourceController::GetSdFileListData(SdFileListData*) const { return true; }

}  // namespace NS_SETTING
