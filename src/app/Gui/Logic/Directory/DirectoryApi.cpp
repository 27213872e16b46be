// The directory's entry points and message handlers: each forwards to a
// singleton and answers a fixed fallback when none can be had.
#include "ContactBroadSoftModel.h"
#include "ContactGeneralModel.h"
#include "ContactImport.h"
#include "ContactLocalSaveAction.h"
#include "ContactRemoteModel.h"
#include "DirectoryControllers.h"
#include "DirectoryNetworkApi.h"
#include "CommonUnits/media_api.h"
#include "directory_api.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"

using NS_DIRECTORY::CContactGeneralModel;
using NS_DIRECTORY::CContactGroupController;

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const int kLogError = 3;
const unsigned kSaveTimer = 0x144EB;

CContactGeneralModel* Model() { return CContactGeneralModel::GetInstance(); }
}  // namespace

// Configuration changes go to OnDirectoryMessage and timers to OnTimerOut. The answer is true
// whatever the registrations return.
extern "C" bool Directory_RegisterMessage() {
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, NS_DIRECTORY::OnDirectoryMessage);
    RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, NS_DIRECTORY::OnTimerOut);
    return true;
}

// Asking for both instances here matters later: the configuration and timer handlers and the
// BroadSoft name look-up test HasInstance and do nothing for a model that was never made. Only the
// local model decides the answer.
extern "C" bool Directory_PreLoadConfigureFile() {
    NS_DIRECTORY::CContactBroadSoftModel::GetInstance();
    return Model() != nullptr;
}

extern "C" bool Directory_ReloadConfigureFile() {
    // Each result is stored before the two are combined, so a failed group reload does not keep
    // the contacts from being reloaded.
    const bool groups = CContactGroupController::GetInstance()->ReloadGroupXml();
    CContactGeneralModel* m = Model();
    const bool contacts = m && m->ReloadContactXml();
    return groups && contacts;
}

extern "C" bool Directory_UnInit() {
    // Its refresh timer and handler end with the directory.
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    // Groups and contacts are both written even if the first save fails, because a direct && would
    // skip the contacts and lose their changes at shutdown. The error is logged once for either
    // failure.
    const bool groups = CContactGroupController::GetInstance()->SaveGroupToXml();
    CContactGeneralModel* m = Model();
    const bool contacts = m && m->SaveContactToXml();
    if (!groups || !contacts)
        app_log(kLogModule, kLogError, "Directory: the local directory could not be written at shutdown\n");
    return groups && contacts;
}

// -1 means there is no model, so callers can tell that from a count of 0.
int Directory_GetLocalGroupCount() {
    CContactGeneralModel* m = Model();
    return m ? m->GetCurrentGroupCount() : -1;
}

std::string Directory_GetGroupNameByIndex(int index) {
    CContactGeneralModel* m = Model();
    return m ? m->GetGroupNameByIndex(index) : std::string();
}

bool Directory_IsBlacklistIndex(int index) { return CContactGroupController::GetInstance()->IsBlacklistIndex(index); }

int Directory_GetGIdByGName(const std::string& name) {
    return CContactGroupController::GetInstance()->GetGIdByGName(name);
}

// Asks for the list without the blacklist group. A null out is refused by the controller.
extern "C" bool Directory_GetGroupList(ContactGroupListData* out) {
    return CContactGroupController::GetInstance()->GetGroupList(out, false);
}

// A null number is answered before the model is asked for, so it never causes the model to be
// loaded.
std::string Directory_GetContactNameByNumber(const char* number) {
    if (!number) return std::string();
    CContactGeneralModel* m = Model();
    return m ? m->GetContactNameByPhoneNumber(number) : std::string();
}

std::string Directory_GetContactRingByNumber(const char* number, const char* server) {
    if (!number) return std::string();
    CContactGeneralModel* m = Model();
    return m ? m->GetContactRingByNumber(number, server) : std::string();
}

std::string Directory_GetContactImageByNumber(const char* number, const char* server) {
    std::string result;
    // A null number takes the same path as a missing model: result stays empty and the default
    // image is chosen below.
    CContactGeneralModel* m = number ? Model() : nullptr;
    if (m) result = m->GetContactImageByNumber(number, server);
    // The path is checked on disk because a contact may still name an image that has since been
    // deleted. Any such path is replaced by the default image, so the GUI is not handed a contact
    // image that does not exist.
    if (result.empty() || !RIR_MiscHelper::pathFileExist(result.c_str())) result = CommonUnits_GetDefaultContactImage();
    return result;
}

bool Directory_GetContactDataByNumber(ContactGeneralItemData* out, const char* number) {
    CContactGeneralModel* m = Model();
    return m && m->GetContactDataByNumber(out, number);
}

bool Directory_GetContactDataByName(ContactGeneralItemData* out, const char* name) {
    if (!name) return false;
    CContactGeneralModel* m = Model();
    return m && m->GetContactData(out, name);
}

extern "C" bool Directory_IsBlackContact(const char* number) {
    CContactGeneralModel* m = Model();
    return m && m->IsBlackContactNumber(number);
}

std::string Directory_GetGroupGeneralImage() { return Directory_GetDefaultIcon(DDIT_GROUP_GENERAL); }
std::string Directory_GetContactGeneralImage() { return Directory_GetDefaultIcon(DDIT_CONTACT_GENERAL); }

// The caller must give the action back through Directory_DestroyLocalSaveAction, which calls
// Release and does not delete it directly.
NS_DIRECTORY::CContactLocalSaveAction* Directory_CreateLocalSaveAction() {
    return NS_TA::CreateObject<NS_DIRECTORY::CContactLocalSaveAction>();
}

void Directory_DestroyLocalSaveAction(NS_DIRECTORY::CContactLocalSaveAction* action) {
    if (action) action->Release();
}

namespace NS_DIRECTORY {

// wParam names the configuration area that changed and lParam carries its detail. Each area sets
// result, which is both sent as the reply and returned; an unknown area still gets a reply, with
// 0.
int OnDirectoryMessage(RIR_MsgQueueHelper::msgObject& msg) {
    app_log(kLogModule, kLogInfo, "message(0x%x), wparam(0x%x), lparam(0x%x)\n", (unsigned)msg.message,
            (unsigned)msg.wParam, (unsigned)msg.lParam);
    int result = 0;
    switch (msg.wParam) {
        case ST_CONTACTS:
            // A change that arrives before the local model exists must not load it, since a later
            // load reads the files anyway. The answer is 1 in both cases.
            if (CContactGeneralModel::HasInstance()) {
                app_log(kLogModule, kLogInfo, "Local contact: begin to reload contact and group.\n");
                Model()->ReloadGroupAndItemByHttp();
                SetContactUpdateMark(3);
            }
            result = 1;
            break;
        case ST_CONTACT_XPORT:
            result = OnContactXportRequest((long)msg.lParam);
            break;
        case ST_BLACKLIST_SHOW:
            // Nothing is reloaded for this area: the contacts are the same and only their display
            // changes, so the GUI is just told to read them again.
            app_log(kLogModule, kLogInfo, "Contact, Black list show changed, begin to post message.\n");
            RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_CHANGED, 0, 0);
            break;
        case ST_SUPERSEARCH:
        case ST_REMOTE_PHONEBOOK:
        case ST_BSFT_PHONEBOOK:
        case ST_SUPERSEARCH_2:
        case ST_BSFT_XSI:
        case ST_BSFT_PHONEBOOK_2:
        case ST_FAVORITE_CONFIG:
            // These areas belong to the network phonebooks and shortcuts. OnNetworkConfigChange
            // switches on the same wParam again, so an area added there must be added to this list
            // too, or it ends in the default branch.
            result = OnNetworkConfigChange(msg.wParam, (long)msg.lParam);
            break;
        default:
            break;
    }
    msg.ReplyMessage(result);
    app_log(kLogModule, kLogInfo, "Directory:refObj.lResult: %d\n", msg.lResult);
    return result;
}

int OnTimerOut(RIR_MsgQueueHelper::msgObject& msg) {
    // Every library's timers come here: they load no model.
    if (msg.message != TM_TIMER || !CContactGeneralModel::HasInstance()) return -1;
    // Groups and contacts are both offered the timer id before the results are combined, so
    // neither hides the timer from the other. The answer is 0 only when both return true.
    const bool group = CContactGroupController::GetInstance()->OnTimeoutSaveGroup((unsigned)msg.wParam);
    CContactGeneralModel* m = Model();
    const bool contact = m && m->OnTimeoutSaveContact((unsigned)msg.wParam);
    return group && contact ? 0 : -1;
}

CContactGroupController* CContactGroupController::m_pInst = nullptr;
CContactEditorController* CContactEditorController::m_pInst = nullptr;

// Made on the first call and kept until ReleaseInstance. A pointer saved by a caller is invalid
// after that, so fetch it anew for each use.
CContactGroupController* CContactGroupController::GetInstance() {
    if (!m_pInst) m_pInst = new CContactGroupController();
    return m_pInst;
}
// Deleting a null pointer is harmless, so a second release does nothing. The reset lets a later
// GetInstance make a new object; nothing is lost, as the controller has no data members of its
// own.
void CContactGroupController::ReleaseInstance() {
    delete m_pInst;
    m_pInst = nullptr;
}

// Like the forwards below, this fetches the model on every call and keeps no pointer to it.
// Without a model, yes-or-no questions answer false and those with a number answer -1.
bool CContactGroupController::IsBlacklistIndex(int index) {
    CContactGeneralModel* m = Model();
    return m && m->IsBlacklistIndex(index);
}
int CContactGroupController::GetGIdByGName(const std::string& name) {
    CContactGeneralModel* m = Model();
    return m ? m->GetGIdByGName(name) : -1;
}
int CContactGroupController::GetGroupIdByGroupName(const std::string& name) {
    CContactGeneralModel* m = Model();
    return m ? m->GetGroupIdByGroupName(name) : -1;
}
int CContactGroupController::GetCurrentGroupCount() {
    CContactGeneralModel* m = Model();
    return m ? m->GetCurrentGroupCount() : -1;
}
int CContactGroupController::GetMaxGroupCount() {
    CContactGeneralModel* m = Model();
    return m ? m->GetMaxGroupCount() : -1;
}
int CContactGroupController::SetMaxGroupCount(int n) {
    CContactGeneralModel* m = Model();
    return m ? m->SetMaxGroupCount(n) : -1;
}
bool CContactGroupController::SaveGroupToXml() {
    CContactGeneralModel* m = Model();
    return m && m->SaveGroupToXml();
}
bool CContactGroupController::ReloadGroupXml() {
    CContactGeneralModel* m = Model();
    return m && m->ReloadGroupXml();
}
bool CContactGroupController::OnTimeoutSaveGroup(unsigned int timerId) {
    CContactGeneralModel* m = Model();
    return m && m->OnTimeoutSaveGroup(timerId);
}
bool CContactGroupController::GetGroupSimpleList(ContactGroupSimpleListData* out) {
    CContactGeneralModel* m = Model();
    return out && m && m->GetGroupSimpleList(out);
}
// out is tested first, so a null pointer never reaches the model. withBlacklist is passed on as it
// is, which leaves the choice to the caller, unlike Directory_GetGroupList.
bool CContactGroupController::GetGroupList(ContactGroupListData* out, bool withBlacklist) {
    CContactGeneralModel* m = Model();
    return out && m && m->GetGroupList(out, withBlacklist);
}
bool CContactGroupController::GetGroupDataByClickAction(ContactGroupData* out, const std::string& clickAction) {
    if (!out || clickAction.empty()) return false;
    // A negative id means that no id could be taken from the click action, and the look-up is
    // skipped. Id 0 is a valid group and passes the test.
    const int id = CommonAPI_ParseIdByClickAction(clickAction, "local_contact_x");
    CContactGeneralModel* m = Model();
    return id >= 0 && m && m->GetGroupDataById(out, id);
}
int CContactGroupController::AddGroup(const ContactGroupData& data) {
    CContactGeneralModel* m = Model();
    return m ? m->AddGroup(data) : -1;
}
int CContactGroupController::UpdateGroupData(const std::string& name, const ContactGroupData& data) {
    CContactGeneralModel* m = Model();
    return m ? m->UpdateGroupData(name, data) : -1;
}
bool CContactGroupController::RemoveGroup(const std::string& name) {
    CContactGeneralModel* m = Model();
    return m && m->RemoveGroup(name);
}

CContactEditorController* CContactEditorController::GetInstance() {
    if (!m_pInst) m_pInst = new CContactEditorController();
    return m_pInst;
}
void CContactEditorController::ReleaseInstance() {
    delete m_pInst;
    m_pInst = nullptr;
}
int CContactEditorController::AddContact(const ContactGeneralItemData&) { return -1; }
int CContactEditorController::UpdateContactData(const std::string&, const ContactGeneralItemData&) { return -1; }

}  // namespace NS_DIRECTORY
