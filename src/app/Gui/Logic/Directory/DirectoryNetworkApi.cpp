// The entry points of the network phonebooks and the shortcuts: each forwards
// to its model, "" or false when there is none; and the reloads of their
// configuration changes.
#include "DirectoryNetworkApi.h"

#include <new>

#include "ContactBroadSoftModel.h"
#include "ContactRemoteAction.h"
#include "ContactRemoteModel.h"
#include "DirectoryShortcut.h"
#include "config/config_parser.h"
#include "directory_api.h"
#include "gui/ldap_dir.h"
#include "gui/menu.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"

using NS_DIRECTORY::CContactBroadSoftModel;
using NS_DIRECTORY::CContactRemoteModel;
using NS_DIRECTORY::CDirectoryShortcut;

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;

CContactRemoteModel* Remote() { return CContactRemoteModel::GetInstance(); }
CContactBroadSoftModel* BroadSoft() { return CContactBroadSoftModel::GetInstance(); }

// The title the menu module shows for a click action, when there is a menu module.
void SetMenuTitle(const char* clickAction, const std::string& title) {
    if (NS_MENU::CMenuTitleManager* menu = NS_MENU::CMenuTitleManager::GetInstance()) menu->SetTitle(clickAction, title);
}

// The shortcuts are read again before the notice goes out, so a listener that answers it with
// Directory_GetShortcutList gets the new list.
void ReloadShortcuts(const char* log) {
    // The text goes in as an argument, not as the format, so a percent sign in it would be printed
    // as it is.
    app_log(kLogModule, kLogInfo, "%s", log);
    CDirectoryShortcut::GetInstance().ReloadConfigure();
    RirMsgHandler_NotifyApp(false, DIRECTORY_SHORTCUT_CHANGED, 0, 0);
}

// lParam chooses the work: 1 runs only the automatic update and answers 0, 0 reloads the whole
// configuration, and any other value is ignored. Only a successful reload answers 1, so 0 alone
// does not mean failure.
int ReloadRemote(long lParam) {
    CContactRemoteModel* remote = Remote();
    if (!remote) return 0;
    if (lParam == 1) {
        app_log(kLogModule, kLogInfo, "remote update change\n");
        remote->ProcessAutoUpdate();
        return 0;
    }
    if (lParam != 0) return 0;
    app_log(kLogModule, kLogInfo, "Begin to reload romote config file!\n");
    const int result = remote->ReloadConfigure() ? 1 : 0;
    // Read after the reload so that the menu shows the newly configured name. The title is set
    // even when the reload fails, with a fixed text if no name is configured.
    const std::string name = Directory_GetRemoteDisplayName();
    SetMenuTitle("OpenDirectoryPage(remote_contact_list.xml)", name.empty() ? "Remote DIR" : name);
    // A failed reload sends no notices and leaves the shortcuts as they were. On success the
    // shortcuts are read again before their own notice, in the same order as in ReloadShortcuts.
    if (result != 0) {
        RirMsgHandler_NotifyApp(false, DIRECTORY_REMOTE_CONFIG_CHANGED, 0, 0);
        CDirectoryShortcut::GetInstance().ReloadConfigure();
        RirMsgHandler_NotifyApp(false, DIRECTORY_SHORTCUT_CHANGED, 0, 0);
    }
    return result;
}

int ReloadBroadSoft(bool xsi) {
    // A configuration change does not make the BroadSoft model; without one there is nothing to
    // refresh, and neither the setting nor the title is touched.
    if (!CContactBroadSoftModel::HasInstance()) return 0;
    if (xsi) {
        app_log(kLogModule, kLogInfo, "Begin to reload broadsoft config file!\n");
        // Another server has other custom directories.
        configParser_SetConfigString("BsftCustomListUse", "");
    }
    // Must stay after the setting is reset, so that anything reading the custom list during the
    // reload finds the new state and not the old server's choice.
    const int result = BroadSoft()->ReloadConfigure();
    const std::string name = Directory_GetBroadSoftDisplayName();
    SetMenuTitle("OpenDirectoryPage(broadsoft_contact_list.xml)", name.empty() ? "BroadSoft PhoneBook" : name);
    // Whatever the reload did, the GUI reads the settings again.
    RirMsgHandler_NotifyApp(false, DIRECTORY_BSFT_CONFIG_CHANGED, 0, 0);
    return result;
}
}  // namespace

// The result travels back through OnDirectoryMessage as the reply to the sender. The shortcut
// areas answer 0 even though they did their work.
int NS_DIRECTORY::OnNetworkConfigChange(unsigned long area, long lParam) {
    switch (area) {
        case ST_SUPERSEARCH:
        case ST_SUPERSEARCH_2:
            ReloadShortcuts("OnDirectoryMessage Handle ST_SUPERSEARCH\n");
            return 0;
        case ST_FAVORITE_CONFIG:
            ReloadShortcuts("OnDirectoryMessage ST_FAVORITE_CONFIG\n");
            return 0;
        case ST_REMOTE_PHONEBOOK:
            return ReloadRemote(lParam);
        case ST_BSFT_PHONEBOOK:
        case ST_BSFT_PHONEBOOK_2:
            // false leaves the stored custom list alone: a change of the phonebook settings keeps
            // the user's choice, and only ST_BSFT_XSI resets it.
            return ReloadBroadSoft(false);
        case ST_BSFT_XSI:
            return ReloadBroadSoft(true);
        default:
            return 0;
    }
}

extern "C" bool Directory_IsLdapContactConfigured() { return Ldap_IsOn(); }

extern "C" bool Directory_IsRemoteContactConfigured() {
    CContactRemoteModel* remote = Remote();
    return remote && remote->IsRemotePhoneBookConfigured();
}

extern "C" bool Directory_IsBroadSoftContactConfigured() {
    CContactBroadSoftModel* bsft = BroadSoft();
    return bsft && bsft->IsBroadSoftPhoneBookConfigured();
}

extern "C" bool Directory_IsOtherLocalContactConfigured() {
    // Evaluation stops at the first phonebook that is configured, so LDAP is asked only when the
    // remote and BroadSoft ones are both off.
    return Directory_IsRemoteContactConfigured() || Directory_IsBroadSoftContactConfigured() ||
           Directory_IsLdapContactConfigured();
}

bool Directory_GetShortcutList(DirShortcutListData* out) { return CDirectoryShortcut::GetInstance().GetShortcutList(out); }

// "" stands both for a missing model and for an empty name. Callers supply their own text for it,
// as ReloadRemote does with "Remote DIR".
std::string Directory_GetRemoteDisplayName() {
    CContactRemoteModel* remote = Remote();
    return remote ? remote->GetDisplayName() : std::string();
}

std::string Directory_GetRemoteGroupName(int index) {
    CContactRemoteModel* remote = Remote();
    return remote ? remote->GetConfiguredItemName(index) : std::string();
}

bool Directory_GetAllConfiguredItemName(std::list<std::string>* out) {
    if (!out) return false;
    CContactRemoteModel* remote = Remote();
    if (!remote) return false;
    // Cleared only once a model is at hand, so on false the caller's list keeps its old content.
    // True with an empty list means that nothing is configured.
    out->clear();
    // The loop covers every configurable place, but the list closes the gaps. With places 0 and 2
    // of 3 configured, it holds two names and the second belongs to index 2, so a position in the
    // list must not be used as an index for Directory_GetRemoteGroupName.
    const int n = remote->GetTotalConfigurableItemCount();
    for (int i = 0; i < n; ++i)
        if (remote->IsItemConfigured(i)) out->push_back(remote->GetConfiguredItemName(i));
    return true;
}

NS_DIRECTORY::CContactRemoteAction* Directory_CreateContactRemoteAction(const char* localFile, const char* remoteUrl) {
    // Null arguments become empty strings, because a std::string must not be built from a null
    // pointer. With nothrow, a failed allocation gives null, so the caller has to test the result.
    NS_DIRECTORY::CContactRemoteAction* action =
        new (std::nothrow) NS_DIRECTORY::CContactRemoteAction(localFile ? localFile : "", remoteUrl ? remoteUrl : "");
    if (!action) return nullptr;
    // This reference belongs to the caller and is the one that
    // Directory_DestroyContactRemoteAction drops. Each created action therefore needs exactly one
    // such call.
    action->AddRef();
    action->SetCreatFlag(true);
    return action;
}

// Release instead of delete, so that an action still referenced elsewhere, such as by a running
// task, is not destroyed under its holder. Null is accepted and ignored.
void Directory_DestroyContactRemoteAction(NS_DIRECTORY::CContactRemoteAction* action) {
    if (action) action->Release();
}

std::string Directory_GetBroadSoftDisplayName() {
    CContactBroadSoftModel* bsft = BroadSoft();
    return bsft ? bsft->GetDisplayName() : std::string();
}

std::string Directory_GetBroadSoftGroupName(int index) {
    CContactBroadSoftModel* bsft = BroadSoft();
    return bsft ? bsft->GetConfiguredItemName(index) : std::string();
}

std::string Directory_GetBroadSoftConfiguredItemNameInConfigured(int index) {
    CContactBroadSoftModel* bsft = BroadSoft();
    return bsft ? bsft->GetConfiguredItemNameInConfigured(index) : std::string();
}

bool Directory_IsBroadSoftPersonal(const std::string& clickAction) {
    CContactBroadSoftModel* bsft = BroadSoft();
    return bsft && bsft->IsPersonalV2(clickAction);
}

// The callers' names and the number look-ups for call control and the keys.
std::string Directory_GetRemoteContactNameByNumber(const std::string& number) {
    CContactRemoteModel* remote = Remote();
    return remote ? remote->GetContactNameByNumber(number) : std::string();
}

extern "C" bool Directory_SearchRemoteWithOneNumber(NS_DIRECTORY::RemoteSearchListData* out) {
    CContactRemoteModel* remote = Remote();
    return remote && remote->SearchWithOneNumber(out);
}

extern "C" bool Directory_SearchRemoteWithMultNumber(NS_DIRECTORY::RemoteSearchListData* out) {
    CContactRemoteModel* remote = Remote();
    return remote && remote->SearchWithMultNumber(out);
}

// The BroadSoft model is made at start-up; a look-up does not make one.
std::string Directory_GetBstContactNameByNumber(const std::string& number) {
    // The answer stays "" until Directory_PreLoadConfigureFile or another BroadSoft entry point
    // has made the model. The remote look-up above differs: it asks for its instance directly.
    return CContactBroadSoftModel::HasInstance() ? BroadSoft()->GetContactNameByNumber(number)
                                                 : std::string();
}
