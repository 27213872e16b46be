// The screen keys: each press opens a screen of the GUI or another subsystem.
#include "ScreenKeys.h"

#include <pugixml.hpp>

#include "Directory/directory_api.h"
#include "DssKeyFactory.h"
#include "KeyRecord.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "dsskey_log.h"
#include "gui/app_hooks.h"
#include "gui/directory_ui.h"
#include "gui/keyguard.h"
#include "gui/menu.h"
#include "gui/ui_manager.h"

namespace {
// Directory keys hand this on as an argument and leave the decision to the directory, while hot
// desking and zero touch test it themselves before opening anything.
bool NoCall() { return !talkLogic_SessionExist(false); }

// False when there is no menu controller yet or the controller does not enter the page.
bool EnterPage(int page) {
    NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
    return menu && menu->EnterPageByType(page, 0, true);
}

const int kZeroTouchPage = 115;
const int kDirectoriesPage = 121;
}  // namespace

// Each call creates a new key that passes to the caller; a type that opens no screen gives
// nullptr.
CDssKey* dsskey_CreateScreenKey(DssKey_Type type) {
    switch ((int)type) {
        case DT_XMLGROUP: return new CDssKeyXMLGroup();
        case DT_XMLBROWSER: return new CDssKeyXMLBrowser();
        case DT_HOTDESKING: return new CDssKeyHotDesking();
        case DT_LDAP: return new CDssKeyLDAP();
        case DT_ZERO_TOUCH: return new CDssKeyZero();
        case DT_LOCALGROUP: return new CDssKeyLocalGroup();
        case DT_BSGROUP: return new CDssKeyBSGroup();
        case DT_KEYGUARD: return new CDssKeyKeyGuard();
        case DT_RETRIEVE_PARK: return new CDssKeyRetrievePark();
        case DT_FAVORITES: return new CDssKeyFavorites();
        default: return nullptr;
    }
}

// ---- directory groups ----

void CDssKeyGroupBase::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKey::InitDssKeyImpl(data);
    // The key record has no field of its own for a group, so "line" is reused. Until this has run
    // the index is -1, which the local group key refuses.
    m_iSelectedIndex = data.line;
}

// Picks the label in three steps: the key's own label, then the directory's name for the group,
// then the default text. A local group key without a label whose group has no name shows "Local
// Group".
void CDssKeyGroupBase::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    data->type = GetDsskeyType();
    data->keyIndex = GetDsskeyID();
    data->selectedIndex = m_iSelectedIndex;
    if (!m_strLabel.empty()) {
        data->label = m_strLabel;
        // Cleared only for the key's own label; with a looked-up or default name the flag keeps
        // the value the caller put there.
        data->labelFlag = 0;
        return;
    }
    std::string name = GroupName();
    data->label = name.empty() ? DefaultLabel() : name;
}

CDssKeyXMLGroup::CDssKeyXMLGroup() { m_eType = DT_XMLGROUP; }

bool CDssKeyXMLGroup::OnKeyPress() { return DM_EnterRemoteDir(m_iSelectedIndex, 1, NoCall()); }

void CDssKeyXMLGroup::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    DSSKEY_INFO("m_iSelectedIndex(%d)\n", m_iSelectedIndex);
    CDssKeyGroupBase::GetDataForUI(data);
}

std::string CDssKeyXMLGroup::GroupName() { return Directory_GetRemoteGroupName(m_iSelectedIndex); }

CDssKeyLocalGroup::CDssKeyLocalGroup() { m_eType = DT_LOCALGROUP; }

// The directory's last local group is the blacklist: no key opens it.
bool CDssKeyLocalGroup::OnKeyPress() {
    // With four local groups the indexes 0 to 2 open and 3 is refused. With no groups the limit is
    // -1, so no index passes.
    if (m_iSelectedIndex < 0 || m_iSelectedIndex >= Directory_GetLocalGroupCount() - 1) return false;
    return DM_EnterLocalDir(m_iSelectedIndex, 1, NoCall());
}

std::string CDssKeyLocalGroup::GroupName() {
    // The same limit as in OnKeyPress, so a key that would open nothing shows the default label
    // and not the name of the last group.
    if (m_iSelectedIndex < 0 || m_iSelectedIndex >= Directory_GetLocalGroupCount() - 1) return "";
    return Directory_GetGroupNameByIndex(m_iSelectedIndex);
}

CDssKeyBSGroup::CDssKeyBSGroup() { m_eType = DT_BSGROUP; }

bool CDssKeyBSGroup::OnKeyPress() { return DM_EnterBroadSoftUI(m_iSelectedIndex, 1, NoCall()); }

std::string CDssKeyBSGroup::GroupName() {
    return Directory_GetBroadSoftConfiguredItemNameInConfigured(m_iSelectedIndex);
}

// ---- screens ----

CDssKeyLDAP::CDssKeyLDAP() { m_eType = DT_LDAP; }
bool CDssKeyLDAP::OnKeyPress() { return DM_EnterLDAPDir(0, 0, NoCall()); }
void CDssKeyLDAP::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "LDAP", false);
}

CDssKeyXMLBrowser::CDssKeyXMLBrowser() {
    m_eType = DT_XMLBROWSER;
    m_strValue = "";
}
bool CDssKeyXMLBrowser::OnKeyPress() {
    // The value is the address to open; without one the press is reported as not handled.
    if (m_strValue.empty()) return false;
    xmlbrowser_Enter(m_strValue.c_str(), true);
    return true;
}
void CDssKeyXMLBrowser::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    // The common fields are filled first and the value is added afterwards, as the screen needs
    // the address besides the label.
    keyrecord::Plain(this, data, "XML Browser", false);
    data->value = m_strValue;
}

CDssKeyHotDesking::CDssKeyHotDesking() {
    m_eType = DT_HOTDESKING;
    m_strValue = "";
}
bool CDssKeyHotDesking::OnKeyPress() {
    // During a call the press does nothing but still counts as handled, unlike the zero-touch key,
    // which returns false then.
    if (NoCall()) hotDesking_Enter(nullptr, -1);
    return true;
}
void CDssKeyHotDesking::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "Hot Desking", false);
}

CDssKeyZero::CDssKeyZero() { m_eType = DT_ZERO_TOUCH; }
bool CDssKeyZero::OnKeyPress() {
    if (!NoCall()) return false;
    EnterPage(kZeroTouchPage);
    // Reports the press as handled whether or not the menu entered the page; only a call in
    // progress gives false.
    return true;
}
void CDssKeyZero::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "Zero Touch", false);
}

CDssKeyFavorites::CDssKeyFavorites() { m_eType = DT_FAVORITES; }
// Has no test for a call, so the directory menu opens during one too, and the menu's own result is
// passed on.
bool CDssKeyFavorites::OnKeyPress() { return EnterPage(kDirectoriesPage); }
void CDssKeyFavorites::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "Directories", false);
}

CDssKeyKeyGuard::CDssKeyKeyGuard() { m_eType = DT_KEYGUARD; }
bool CDssKeyKeyGuard::OnKeyPress() {
    // Locks only from the idle screen and only with the key guard enabled. In other cases the
    // press is swallowed without effect, since the result is true either way.
    if (UIManager_IsInIdle() && keyGuard_IsEnable()) keyGuard_Lock(true);
    return true;
}
void CDssKeyKeyGuard::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "KeyGuard", false);
}
void CDssKeyKeyGuard::LoadFromFile(const pugi::xml_node* element) {
    // An element without the attribute yields an empty string and so clears the label; a null
    // element leaves the label as it was.
    if (element) m_strLabel = element->attribute("label").as_string();
}

// ---- retrieve park ----

CDssKeyRetrievePark::CDssKeyRetrievePark() {
    m_eType = DT_RETRIEVE_PARK;
    // Gives the key a label from the start, before any key record has been loaded into it.
    m_strLabel = "Retrieve Park";
    m_strValue = "";
}

void CDssKeyRetrievePark::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKey::InitDssKeyImpl(data);
    // Kept apart from the common fields because OnKeyPress hands the line to call control together
    // with the value; it is -1 until the key is initialised.
    m_iLine = data.line;
}

// With a value call control retrieves the call parked there; without one it
// opens the retrieve-park dial screen.
bool CDssKeyRetrievePark::OnKeyPress() {
    talkLogic_EnterRetrieveParkUI(RIR_StringHelper::chReferenceStringT<char>(m_strValue.c_str()), m_iLine);
    // The press counts as handled whatever call control makes of it, as no result is looked at
    // here.
    return true;
}

void CDssKeyRetrievePark::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Plain(this, data, "RetrievePark", false);
    // Set after the shared helper has filled the record, so the park value is shown alongside the
    // label.
    data->value = m_strValue;
}

void CDssKeyRetrievePark::OnLangChange() { m_strLabel = "Retrieve Park"; }
