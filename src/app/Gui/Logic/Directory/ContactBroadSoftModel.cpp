// The BroadSoft phonebook model: configuration, URLs, downloads, completion,
// refresh and lifecycle.
#include "ContactBroadSoftModel.h"

#include <climits>
#include <set>

#include "CommonUnits/common_units_api.h"
#include "ContactBroadSoftSearch.h"
#include "ContactGeneralModel.h"
#include "DirectoryNetwork.h"
#include "Talk/talklogic_api.h"
#include "TaskAction/FileAction.h"
#include "TaskAction/LoadUrl.h"
#include "TaskAction/taskaction_api.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {

const int kLogModule = 6;
const int kLogInfo = 6;
const char* const kAllContact = "All Contact";
const char* const kCustomContact = "CustomContact";
const int kAnswerFileRotation = 5;

// One directory kind: sw is the setting that must be 1 to show it, segment ends its URL,
// displayKey is the setting with its title, and defaultName replaces an empty title.
struct Kind {
    const char* sw;
    const char* segment;
    const char* displayKey;
    const char* defaultName;
};
// The row order becomes the order of the directories in m_vecConfig, and so decides the index the
// GUI uses for them.
const Kind kKinds[] = {
    {"BsftGroup", "Group", "NetworkDirectoryGroupDisplayname", "Group"},
    {"BsftEnterprise", "Enterprise", "NetworkDirectoryEnterpriseDisplayname", "Enterprise"},
    {"BsftGroupCommon", "GroupCommon", "NetworkDirectoryGroupCommonDisplayname", "G-Common"},
    {"BsftEnterpriseCommon", "EnterpriseCommon", "NetworkDirectoryEnterpriseCommonDisplayname", "E-Common"},
    {"BsftPersonal", "Personal", "NetworkDirectoryPersonalDisplayname", "Personal"},
};
// The row of Enterprise in kKinds, counted from 0. It has to follow if the rows are moved, or
// m_bEnterprise is set for the wrong kind.
const int kEnterpriseKind = 1;

std::string Account0(const char* key) {
    return configParser_GetConfigString(configParser_GetAccountConfigName(key, 0).c_str());
}

std::string Lower(const std::string& s) { return CommonAPI_StringConvert(s, STRING_CONVERT_TO_LOWER); }

BroadSoftConfigItem* NewConfig(const std::string& name, const std::string& url) {
    BroadSoftConfigItem* item = new BroadSoftConfigItem;
    item->m_strDisplayName = name;
    item->m_strUrl = url;
    return item;
}

}  // namespace

CContactBroadSoftModel* CContactBroadSoftModel::s_pInstance = nullptr;

// The result of new is not stored here because the constructor sets s_pInstance itself. The static
// makes sure the reset hook is added once, however often the model is released and created again.
CContactBroadSoftModel* CContactBroadSoftModel::GetInstance() {
    if (!s_pInstance) {
        // A reset of the platform drops the model with its timer and lists.
        static const bool hooked = (host::AddResetHook([] { ReleaseInstance(); }), true);
        (void)hooked;
        new CContactBroadSoftModel();
    }
    return s_pInstance;
}

void CContactBroadSoftModel::ReleaseInstance() {
    CContactBroadSoftModel* m = s_pInstance;
    if (!m) return;
    // Cleared before the delete, so a nested ReleaseInstance finds nothing to free.
    s_pInstance = nullptr;
    delete m;
}

CContactBroadSoftModel::CContactBroadSoftModel() {
    // Set before MyInit, so code reached from it finds this instance.
    s_pInstance = this;
    // No list download of this process runs yet, whatever was stored.
    if (configParser_GetConfigInt("BsftCustomListStatus") == 2) configParser_SetConfigInt("BsftCustomListStatus", 0);
    MyInit();
    m_pAllContact = new ListItemData;
    m_mapList[kAllContact] = m_pAllContact;
}

// MyFinal frees the directories' lists but keeps the combined one, which is deleted here on its
// own. The actions still running are destroyed directly, not through MyDropAction, which would
// erase from the map during the loop.
CContactBroadSoftModel::~CContactBroadSoftModel() {
    MyFinal();
    for (auto& f : m_mapInFlight) TaskAction_DestroyNetworkFileAction(f.first);
    m_mapInFlight.clear();
    m_mapList.clear();
    delete m_pAllContact;
}

bool CContactBroadSoftModel::MyInit() {
    const int minutes = configParser_GetConfigInt("BstDirUpdateInterVal");
    if (minutes > 0) {
        const int64_t ms = (int64_t)minutes * 60000;
        // The product is computed in 64 bits and capped: 35791 minutes give 2147460000 ms and
        // still fit an int, 35792 minutes do not and become INT_MAX. An interval of 0 or less sets
        // no timer.
        m_timer.SetTimer(ms > INT_MAX ? INT_MAX : ms, nullptr, this, &CContactBroadSoftModel::OnTimeoutMessage);
    }
    m_strCurrentUrl.clear();
    if (!m_pSearchHelper) m_pSearchHelper = new CContactBSTSearchHelper(this);
    if (m_vecConfig.empty()) MyLoadDataFromConfig();
    // MyLoadDataFromConfig sets m_strCurrentUrl only when it has started fetching the custom list.
    // The directories then wait, and MyCustomListDone calls Update once the custom names are
    // known.
    if (m_strCurrentUrl.empty()) Update();
    return true;
}

// Undoes MyInit, and ReloadConfigure relies on the two running as a pair. Running actions are not
// stopped: an answer whose list is gone is dropped in OnTaskActionCallback.
bool CContactBroadSoftModel::MyFinal() {
    if (m_timer.IsTimerRuning()) m_timer.KillTimer();
    MyClearConfigVector();
    MyClearMap(false);
    delete m_pSearchHelper;
    m_pSearchHelper = nullptr;
    return true;
}

// Without a network it returns -14 before anything is cleared, so the lists on display survive.
int CContactBroadSoftModel::ReloadConfigure() {
    if (!IsNetworkConnected()) return -14;
    // Emptying the full list of custom names makes MyLoadDataFromConfig fetch it again, while the
    // names in use are kept.
    ClearCustomList(false);
    MyFinal();
    MyInit();
    return 0;
}

// No refresh happens during a call session, as it would drop the lists. MyInit reads the interval
// again on each refresh, so a changed setting takes effect then.
int CContactBroadSoftModel::OnTimeoutMessage(RIR_MsgQueueHelper::msgObject&) {
    if (!talkLogic_SessionExist(false)) ReloadConfigure();
    return 1;
}

// Drops the directories' lists and starts an asynchronous download for each configured URL.
// Without a network the old lists stay and the error id is set.
bool CContactBroadSoftModel::Update() {
    if (!IsNetworkConnected()) {
        CommonUnits_SetErrorId(-14);
        return false;
    }
    MyClearMap(false);
    for (size_t i = 0; i < m_vecConfig.size(); ++i) {
        const std::string url = m_vecConfig[i]->m_strUrl;
        if (url.empty() || m_vecConfig[i]->m_strDisplayName == kAllContact) continue;
        // This creates the list and marks it LIST_READY, the one status MyExecDownload accepts, so
        // it has to come first.
        MyMakeReadyForDownload(url);
        MyExecDownload(url, true, false);
    }
    return true;
}

std::string CContactBroadSoftModel::MyMakeUrl(const std::string& segment) const { return m_strPrefix + segment; }

// Builds m_vecConfig and the account data that the downloads use. If host, user or scheme is
// missing, m_vecConfig gets no entries, not even the combined one.
void CContactBroadSoftModel::MyLoadDataFromConfig() {
    if (configParser_GetConfigInt("BSFTActive") != 1) return;
    m_strPrefix = Account0("AccountBroadsoftXSIHostAddr");
    m_strUserId = Account0("AccountBroadsoftXSIUserID");
    m_strPassword = Account0("AccountBroadsoftXSIPassword");
    m_strPort = Account0("AccountBroadsoftXSIPort");
    const std::string scheme = Account0("AccountBroadsoftXSIServerType");
    if (m_strPrefix.empty() || m_strUserId.empty() || scheme.empty()) return;
    m_bEnterprise = false;
    // The host just read into m_strPrefix is replaced by the full base URL. The user id is encoded
    // as one path segment, so a character such as a slash cannot split it.
    m_strPrefix = scheme + "://" + m_strPrefix + (m_strPort.empty() ? "" : ":" + m_strPort) +
                  "/com.broadsoft.xsi-actions/v2.0/user/" + NS_TA::UrlEncodePathSegment(m_strUserId) +
                  "/directories/";
    // The combined entry comes first, at index 0, and uses its name as its URL. The same text is
    // its key in m_mapList.
    m_vecConfig.push_back(NewConfig(kAllContact, kAllContact));
    for (int k = 0; k < (int)(sizeof kKinds / sizeof kKinds[0]); ++k) {
        if (configParser_GetConfigInt(kKinds[k].sw) != 1) continue;
        std::string name = configParser_GetConfigString(kKinds[k].displayKey);
        if (name.empty()) name = kKinds[k].defaultName;
        m_vecConfig.push_back(NewConfig(name, MyMakeUrl(kKinds[k].segment)));
        if (k == kEnterpriseKind) m_bEnterprise = true;
    }
    if (configParser_GetConfigInt("BsftCustom") != 1) return;
    const std::string use = configParser_GetConfigString("BsftCustomListUse");
    const int status = configParser_GetConfigInt("BsftCustomListStatus");
    // The names are fetched when either setting is empty and no fetch is running. With Sales in
    // use but the full list empty, as after ReloadConfigure, the list is fetched again.
    const bool fetch = (use.empty() || configParser_GetConfigString("BsftCustomListAll").empty()) && status != 2;
    if (!fetch) {
        if (status != 2) MyInsertCustomConfig(MyMakeUrl(kCustomContact), use);
        return;
    }
    ResetCustomListStatus();
    const std::string url = MyMakeUrl(kCustomContact);
    int number = 0;
    NS_TA::CNetworkFileAction* action = MyCreateAction(url, number);
    if (!action) return;
    // The action must be asynchronous: a synchronous one would complete inside MyStartAction, and
    // its final status would then be overwritten with 2 below.
    action->SetSync(false);
    if (!MyStartAction(action, number)) {
        configParser_SetConfigString("BsftCustomListFailReason", "Load Fail");
        configParser_SetConfigInt("BsftCustomListStatus", 4);
        return;
    }
    configParser_SetConfigInt("BsftCustomListStatus", 2);
    // Tells MyInit that a fetch is running, so that it leaves the call of Update to
    // MyCustomListDone.
    m_strCurrentUrl = url;
}

// An index below 0 or past the end gives null. The item stays owned by m_vecConfig and is gone
// after a reload, so callers should not keep the pointer.
BroadSoftConfigItem* CContactBroadSoftModel::GetConfigDataByIndex(int index) {
    return index >= 0 && index < (int)m_vecConfig.size() ? m_vecConfig[index] : nullptr;
}

void CContactBroadSoftModel::SetConfigDataByIndex(int index, const BroadSoftConfigItem& item) {
    if (BroadSoftConfigItem* slot = GetConfigDataByIndex(index)) *slot = item;
}

bool CContactBroadSoftModel::IsItemConfigured(int index) {
    BroadSoftConfigItem* item = GetConfigDataByIndex(index);
    return item && !item->m_strDisplayName.empty();
}

// Unlike the check by index, this one needs only a matching URL and does not look at the display
// name.
bool CContactBroadSoftModel::IsItemConfigured(const std::string& url) { return GetConfigDataByUrl(url) != nullptr; }

BroadSoftConfigItem* CContactBroadSoftModel::GetConfigDataByUrl(const std::string& url) {
    for (BroadSoftConfigItem* item : m_vecConfig)
        if (item && item->m_strUrl == url) return item;
    return nullptr;
}

bool CContactBroadSoftModel::GetConfiguredList(std::list<std::string>* names) {
    if (!names) return false;
    for (BroadSoftConfigItem* item : m_vecConfig)
        if (!item->m_strDisplayName.empty()) names->push_back(item->m_strDisplayName);
    return true;
}

// Appends the directories' URLs without the combined entry, which has no server address to
// download from.
bool CContactBroadSoftModel::GetConfigureUrlList(std::list<std::string>* urls) {
    if (!urls) return false;
    for (BroadSoftConfigItem* item : m_vecConfig)
        if (!item->m_strUrl.empty() && item->m_strUrl != kAllContact) urls->push_back(item->m_strUrl);
    return true;
}

std::string CContactBroadSoftModel::GetConfiguredItemName(int index) {
    BroadSoftConfigItem* item = GetConfigDataByIndex(index);
    return item ? item->m_strDisplayName : std::string();
}

// Here n counts only entries that have a name, from 0: with an unnamed entry, then Sales, then
// Support, 1 gives Support. The name test stands before the decrement so that unnamed entries are
// not counted.
std::string CContactBroadSoftModel::GetConfiguredItemNameInConfigured(int n) {
    for (BroadSoftConfigItem* item : m_vecConfig)
        if (!item->m_strDisplayName.empty() && n-- == 0) return item->m_strDisplayName;
    return std::string();
}

// The combined entry alone does not count as a configured phonebook.
bool CContactBroadSoftModel::IsBroadSoftPhoneBookConfigured() {
    if (configParser_GetConfigInt("BSFTActive") != 1) return false;
    for (BroadSoftConfigItem* item : m_vecConfig)
        if (!item->m_strDisplayName.empty() && item->m_strDisplayName != kAllContact) {
            app_log(kLogModule, kLogInfo, "BroadSoft, has configred!\n");
            return true;
        }
    return false;
}

bool CContactBroadSoftModel::MyClearConfigVector() {
    for (BroadSoftConfigItem* item : m_vecConfig) delete item;
    m_vecConfig.clear();
    return true;
}

void CContactBroadSoftModel::MyInsertCustomConfig(const std::string& base, const std::string& names) {
    if (names.empty()) return;
    std::list<std::string> pieces;
    CommonAPI_ParseStringBySeparator(names, ',', pieces);
    // Empty pieces, as between two commas, are skipped. The slash before the name is what lets
    // OnTaskActionCallback tell a custom directory from the list of names.
    for (const std::string& name : pieces)
        if (!name.empty()) m_vecConfig.push_back(NewConfig(name, base + "/" + NS_TA::UrlEncodePathSegment(name)));
}

void CContactBroadSoftModel::ClearCustomList(bool alsoUse) {
    configParser_SetConfigString("BsftCustomListAll", "");
    if (alsoUse) configParser_SetConfigString("BsftCustomListUse", "");
}

void CContactBroadSoftModel::ResetCustomListStatus() {
    configParser_SetConfigString("BsftCustomListFailReason", "");
    configParser_SetConfigInt("BsftCustomListStatus", 0);
}

// The reference points into the configuration and lasts until it is reloaded. An unknown action
// gets a static empty string, so the reference is valid there too.
const std::string& CContactBroadSoftModel::GetCofigUrl(const std::string& clickAction) {
    static const std::string kNone;
    BroadSoftConfigItem* item = GetConfigDataByIndex(CommonAPI_ParseIdByClickAction(clickAction, "broadsoft_phonebook_x"));
    return item ? item->m_strUrl : kNone;
}

bool CContactBroadSoftModel::IsPersonalV2(const std::string& clickAction) {
    BroadSoftConfigItem* item = GetConfigDataByIndex(CommonAPI_ParseIdByClickAction(clickAction, "broadsoft_phonebook_x"));
    return item && IsPersonal(item->m_strUrl) && !IsV1_0(item->m_strUrl);
}

bool CContactBroadSoftModel::IsCustomContact(const std::string& clickAction) {
    BroadSoftConfigItem* item = GetConfigDataByIndex(CommonAPI_ParseIdByClickAction(clickAction, "broadsoft_phonebook_x"));
    return item && item->m_strUrl.find(kCustomContact) != std::string::npos;
}

// The query is cut off before comparing, and the result counts from 1: the entry at index 2 gives
// 3. Only the first seven entries are compared, and no match gives -1.
int CContactBroadSoftModel::GetCofigIndexByFullUrl(const std::string& url) {
    const std::string bare = url.substr(0, url.find('?'));
    for (size_t i = 0; i < m_vecConfig.size() && i < 7; ++i)
        if (m_vecConfig[i]->m_strUrl == bare) return (int)i + 1;
    return -1;
}

bool CContactBroadSoftModel::IsCommonDir(const std::string& url) { return Lower(url).find("common") != std::string::npos; }
bool CContactBroadSoftModel::IsPersonal(const std::string& url) { return Lower(url).find("personal") != std::string::npos; }
bool CContactBroadSoftModel::IsV1_0(const std::string& url) { return Lower(url).find("v1.0") != std::string::npos; }

// Cuts from the start parameter to the end of the URL, including a results parameter behind it. A
// search such as ?name=a&start=51&results=50 is left with ?name=a, so its pages share one list.
void CContactBroadSoftModel::FilterParameters(std::string& url) {
    size_t at = url.find("?start=");
    if (at == std::string::npos) at = url.find("&start=");
    if (at != std::string::npos) url.erase(at);
}

bool CContactBroadSoftModel::IsOnlySearchEnterprise(const std::string& url) {
    // The path of GroupCommon also begins with that of Group, so it has to be ruled out
    // separately.
    if (url.find("/directories/Group") == std::string::npos || url.find("/directories/GroupCommon") != std::string::npos ||
        !m_bEnterprise)
        return false;
    ListItemData* list = MyFindItemData(MyMakeUrl("Enterprise"));
    return list && list->m_nStatus == LIST_LOADED;
}

// Makes sure the URL has a list and returns its status. A running or finished download is left as
// it is, while a new, failed or cancelled list becomes ready for another try.
int CContactBroadSoftModel::MyMakeReadyForDownload(const std::string& url) {
    ListItemData* list = MyFindItemData(url);
    if (list) {
        if (list->m_nStatus != LIST_DOWNLOADING && list->m_nStatus != LIST_LOADED) list->m_nStatus = LIST_READY;
        return list->m_nStatus;
    }
    app_log(kLogModule, kLogInfo, "pData == NULL\n");
    list = new ListItemData;
    m_lock.Lock();
    m_mapList[url] = list;
    m_lock.Unlock();
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::MyMakeReadyForDownload,strUrl = %s\n", url.c_str());
    list->m_nStatus = LIST_READY;
    return list->m_nStatus;
}

// Picks an answer file no running action writes to. The counter goes round 0 to 4: after 4 it
// returns to 0, and if 0 and 1 are taken the result is 2. If all five are taken, the first free
// number from 5 up is used.
std::string CContactBroadSoftModel::MyNextAnswerFile(int& number) {
    if (++m_nFileCounter >= kAnswerFileRotation) m_nFileCounter = 0;
    std::set<int> used;
    for (const auto& f : m_mapInFlight) used.insert(f.second);
    number = m_nFileCounter;
    for (int i = 1; i < kAnswerFileRotation && used.count(number); ++i)
        number = (m_nFileCounter + i) % kAnswerFileRotation;
    if (used.count(number))
        for (number = kAnswerFileRotation; used.count(number); ++number) {
        }
    return "/tmp/BroadSoftDirectory_" + std::to_string(number) + ".xml";
}

// The number is reserved only once MyStartAction puts it in m_mapInFlight, so it has to be passed
// on there before another file is picked.
NS_TA::CNetworkFileAction* CContactBroadSoftModel::MyCreateAction(const std::string& url, int& number) {
    return MyNewAction(MyNextAnswerFile(number), url, true);
}

NS_TA::CNetworkFileAction* CContactBroadSoftModel::MyNewAction(const std::string& local, const std::string& remote,
                                                               bool read) {
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(local.c_str(), remote.c_str());
    if (!action) return nullptr;
    action->SetRead(read);
    action->SetUsername(m_strUserId);
    action->SetPassword(m_strPassword);
    action->SetCallback(this);
    return action;
}

bool CContactBroadSoftModel::MyStartAction(NS_TA::CNetworkFileAction* action, int number) {
    // Registered before the start, because OnTaskActionCallback ignores actions it does not find
    // in this map. Afterwards the caller must not use the action: a synchronous or refused one may
    // already be destroyed.
    m_mapInFlight[action] = number;
    if (TaskAction_ExecAction(action)) {
        // A synchronous action has run and brings no completion of its own.
        if (action->IsSync()) OnTaskActionCallback(action);
        return true;
    }
    MyDropAction(action);
    return false;
}

// A number of 0 or more marks a file from the rotation, which is deleted with its action. The path
// is taken from the action, so the removal comes before the destruction.
void CContactBroadSoftModel::MyDropAction(NS_TA::CNetworkFileAction* action) {
    auto it = m_mapInFlight.find(action);
    if (it == m_mapInFlight.end()) return;
    const bool answerFile = it->second >= 0;
    m_mapInFlight.erase(it);
    if (answerFile) plat_fs::Remove(action->GetFilePath().c_str());
    TaskAction_DestroyNetworkFileAction(action);
}

// Returns 2 when the download has started and 4 when it has not. The list is found by the URL
// without paging, but the action gets the full URL, so a further page lands in the same list.
int CContactBroadSoftModel::MyExecDownload(const std::string& url, bool sendToGui, bool sync) {
    std::string key = url;
    FilterParameters(key);
    ListItemData* list = MyFindItemData(key);
    if (!list || list->m_nStatus != LIST_READY) return 4;
    int number = 0;
    NS_TA::CNetworkFileAction* action = MyCreateAction(url, number);
    if (!action) return 4;
    action->SetSendMess2UI(sendToGui);
    // Set before the start, since a synchronous action delivers its answer inside MyStartAction
    // and MyAcceptsAnswer must already see the new status.
    list->m_nStatus = LIST_DOWNLOADING;
    action->SetSync(sync);
    if (MyStartAction(action, number)) return 2;
    // Nothing comes back for a refused action: the GUI's next request starts again.
    list->m_nStatus = LIST_FAILED;
    return 4;
}

// Only marks the list: the transfer itself runs on, and OnTaskActionCallback throws its answer
// away.
bool CContactBroadSoftModel::CancelDownload() {
    ListItemData* list = MyFindItemData(m_strCurrentUrl);
    if (!list) return false;
    list->m_nStatus = LIST_CANCELLED;
    return true;
}

bool CContactBroadSoftModel::MyAcceptsAnswer(const ListItemData* list) const {
    if (list->m_nStatus == LIST_DOWNLOADING) return true;
    // The next page of a loaded list.
    return list->m_nStatus == LIST_LOADED && (int)list->m_listData.size() < list->m_nTotalCount;
}

void CContactBroadSoftModel::MyCustomListDone(NS_TA::CNetworkFileAction* action) {
    if (action->IsOperationSucceed()) {
        std::string names;
        if (MyLoadCustomListFromFile(names, action->GetFilePath())) {
            configParser_SetConfigInt("BsftCustomListStatus", 3);
            configParser_SetConfigString("BsftCustomListFailReason", "");
            MyInsertCustomConfig(action->GetFilePathRemote(), names);
        } else {
            configParser_SetConfigInt("BsftCustomListStatus", 4);
            configParser_SetConfigString("BsftCustomListFailReason", "Prase Fail");
        }
    } else {
        configParser_SetConfigString("BsftCustomListFailReason",
                                     action->GetTaskActionErrorType() == 401 ? "auth error" : "Load Fail");
        configParser_SetConfigInt("BsftCustomListStatus", 4);
    }
    // Runs after a failure too, because MyInit has held back the other directories until this
    // point.
    Update();
}

void CContactBroadSoftModel::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    // The type is checked before the cast below, which does no check of its own.
    if (!action || action->GetRequestType() != 2) return;
    auto* net = static_cast<NS_TA::CNetworkFileAction*>(action);
    if (!m_mapInFlight.count(net)) return;
    std::string url = net->GetFilePathRemote();
    FilterParameters(url);
    if (!net->IsRead()) {
        if (net->IsDelete()) app_log(kLogModule, kLogInfo, "Url = %s\n", url.c_str());
        MyUploadDone(net);
        return;
    }
    ListItemData* list = MyFindItemData(url);
    app_log(kLogModule, kLogInfo, "pNetworkAction->GetFilePathRemote() = %s\n", url.c_str());
    if (!list) {
        // The list of custom names has no entry in m_mapList. It is recognised by a URL with
        // CustomContact and no slash behind it, whereas CustomContact/Sales is one of the
        // directories.
        const bool customList = url.find(kCustomContact) != std::string::npos &&
                                url.find(std::string(kCustomContact) + "/") == std::string::npos;
        if (customList) MyCustomListDone(net);
        MyDropAction(net);
        return;
    }
    if (list->m_nStatus == LIST_CANCELLED || !MyAcceptsAnswer(list)) {
        MyDropAction(net);
        return;
    }
    int result = 0;
    if (net->IsOperationSucceed() && MyLoadDataFromFile(url, net->GetFilePath())) {
        // MyLoadDataFromFile may have started the next page and left the list LIST_DOWNLOADING.
        // Setting it to loaded lets the GUI show what is there, and MyAcceptsAnswer still takes
        // the page to come.
        list->m_nStatus = LIST_LOADED;
        app_log(kLogModule, kLogInfo, "FILE_DOWNLOADED_OK[%s]\n", net->GetFilePathRemote().c_str());
        result = 1;
    } else {
        list->m_nStatus = LIST_FAILED;
    }
    // A refused login replaces the plain result, so the GUI receives 401 instead of 0 for failed
    // or 1 for loaded.
    if (net->GetTaskActionErrorType() == 401) result = 401;
    if (net->IsSendMess2UI()) {
        const std::string& remote = net->GetFilePathRemote();
        // The URL goes along as the message's data, with one byte added for the closing zero. The
        // action is dropped only afterwards, as the URL is read from it.
        RirMsgHandler_NotifyAppEx(false, DIRECTORY_BSFT_RESULT, (WPARAM)GetCofigIndexByFullUrl(url), (LPARAM)result,
                                  (int)remote.size() + 1, remote.c_str());
    }
    MyDropAction(net);
}

bool CContactBroadSoftModel::CallOut(const std::string& number, const std::string& name) {
    return talkLogic_CallOut(number, name, -1, nullptr) == 1;
}

// Gives -1 when there is no local directory or the entry's kind cannot be converted, otherwise the
// result of the add.
int CContactBroadSoftModel::BroadSoft2Local(const std::string& name) {
    ContactGeneralItemData record;
    CContactGeneralModel* local = CContactGeneralModel::GetInstance();
    if (!local || !BroadSoftItemToLocal(GetBroadSoftContactByName(name), false, record)) return -1;
    return local->AddContactById(0, record);
}

// The same path as BroadSoft2Local, but the true flag asks for a blacklist record, for which other
// kinds of entry may be accepted.
int CContactBroadSoftModel::BroadSoft2Black(const std::string& name) {
    ContactGeneralItemData record;
    CContactGeneralModel* local = CContactGeneralModel::GetInstance();
    if (!local || !BroadSoftItemToLocal(GetBroadSoftContactByName(name), true, record)) return -1;
    return local->AddBlackContact(record);
}

}  // namespace NS_DIRECTORY
