/*
 * Keeps the remote phonebooks as a tree keyed by URL and fills it through downloads that run on
 * workers. MyInit reads the configured list, hangs a node per phonebook under the root and starts
 * the downloads. MyExecDownload hands a page to an action, the worker parses it into the tree
 * through the MyAdd methods, and OnTaskActionCallback settles its status and starts waiting pages.
 * Tree, configured list and counters are shared under m_lock, which must be reentrant because
 * locked methods call each other. A generation per phonebook lets results for a released tree be
 * dropped.
 */
#include "ContactRemoteModel.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>

#include "CommonUnits/common_units_api.h"
#include "ContactRemoteAction.h"
#include "ContactRemoteParser.h"
#include "ContactRemoteSearch.h"
#include "DirectoryNetwork.h"
#include "Setting/StatusController.h"
#include "TaskAction/LoadUrl.h"
#include "TaskAction/taskaction_api.h"
#include "Talk/talklogic_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "download/dl_api.h"
#include "gui/common_api.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"

namespace NS_DIRECTORY {

namespace {

const int kLogModule = 6;
const int kLogLevel = 6;
const UINT_PTR kRefreshTimer = 0x163E6;
const int kMinRefreshSeconds = 120;
const char* const kAllUrl = "<URL>All";
const char* const kIndexTag = "<Index>";
const char* const kConfigDir = "/config/data/";

// Process-wide, so no two downloads share a file and no two entries a key;
// changed under the tree lock.
unsigned s_nDownloadCounter = 0;
unsigned s_nContactKeyCounter = 0;

// Entries of a search answer carry the query behind "search.php".
std::string CutSearch(const std::string& url) {
    const size_t pos = url.find("search.php");
    return pos == std::string::npos ? url : url.substr(0, pos + strlen("search.php"));
}

bool IsHttpUrl(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

std::string ForLog(const std::string& url) { return dl_url_for_log(url); }

}  // namespace

std::atomic<CContactRemoteModel*> CContactRemoteModel::m_pInst{nullptr};
std::atomic<unsigned> CContactRemoteModel::s_nTreeGeneration{1};

// Creates the model on first use. The static makes the reset hook register once for the process,
// even if the model is released and created again.
CContactRemoteModel* CContactRemoteModel::GetInstance() {
    if (!m_pInst.load()) {
        // A reset of the platform drops the model without recording anything.
        static const bool hooked = (host::AddResetHook([] {
                                        // The exchange takes the pointer and clears it in one
                                        // step, so whoever looks the model up afterwards gets null
                                        // and not an object being deleted.
                                        CContactRemoteModel* model = m_pInst.exchange(nullptr);
                                        if (!model) return;
                                        model->FreeAll();
                                        delete model;
                                    }),
                                    true);
        (void)hooked;
        CContactRemoteModel* model = new CContactRemoteModel();
        // Set before MyInit: the downloads it starts look the model up.
        m_pInst.store(model);
        RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, &CContactRemoteModel::OnMessage);
        model->MyInit();
        model->m_ePageStatus = FDS_READY;
    }
    return m_pInst.load();
}

// The order matters: the timer is stopped and the tree emptied first, then the handler and the
// pointer go, and the object is deleted last. FreeAll must precede the delete, because the
// destructor frees neither tree items nor configured entries.
void CContactRemoteModel::ReleaseInstance() {
    CContactRemoteModel* model = m_pInst.load();
    if (!model) return;
    model->MyFinal();
    RirMsgHandler_UnregisterMsgHandle(TM_TIMER, TM_TIMER, &CContactRemoteModel::OnMessage);
    m_pInst.store(nullptr);
    model->FreeAll();
    delete model;
}

CContactRemoteModel::CContactRemoteModel() = default;

CContactRemoteModel::~CContactRemoteModel() {
    MyClearPageList();
    delete m_pSearchHelper;
}

// Deletes the items the nodes point to but leaves the nodes themselves, whose pointers are then
// null.
void CContactRemoteModel::FreeAll() {
    SectionLock lock(m_lock);
    if (Node* root = m_tree.GetRoot()) ReleaseItemsBelow(root);
    MyClearConfigVector();
    TreeChanged();
}

// ---- configuration ----

bool CContactRemoteModel::MyInit() {
    ProcessAutoUpdate();
    {
        // The old items are deleted before SetRoot replaces the nodes that point to them, and only
        // then are the counters set to zero.
        SectionLock lock(m_lock);
        if (Node* root = m_tree.GetRoot()) ReleaseItemsBelow(root);
        ItemData root;
        root.m_strUrl = kAllUrl;
        // The root has no page of its own. As loaded it can be listed at once and is accepted by
        // MyReleaseTree, which skips any node in another state.
        root.m_eStatus = FDS_LOADED;
        root.m_nLevel = 0;
        m_tree.SetRoot(root, kAllUrl);
        TreeChanged();
        if (!m_pSearchHelper) m_pSearchHelper = new CContactRemoteSearchHelper();
        m_nEntryCount = 0;
        m_nNodeCount = 0;
        m_bNodeLimitLogged = false;
        // Every phonebook starts a new generation: older downloads change nothing.
        m_mapBook.clear();
    }
    MyLoadDataFromConfigXml("remote_phonebook_list.xml");
    MyInitTopChildren();
    CommonUnits_RemoveStatus(18);
    return ReDownload(kAllUrl) == FDS_STARTED;
}

// Stops the refresh timer first so that it does not start downloads for a tree being emptied. The
// root is left as FDS_READY until MyInit sets a new one.
bool CContactRemoteModel::MyFinal() {
    timerKillThreadTimer(kRefreshTimer);
    {
        SectionLock lock(m_lock);
        MyClearConfigVector();
    }
    return MyReleaseTree(kAllUrl);
}

bool CContactRemoteModel::ReloadConfigure() {
    MyFinal();
    MyInit();
    return true;
}

void CContactRemoteModel::ProcessAutoUpdate() {
    // A missing or small setting is raised to the minimum: 30 seconds becomes 120, which is 120000
    // ms.
    const int seconds = std::max(configParser_GetConfigInt("SRemoteNameFlashTime"), kMinRefreshSeconds);
    // The timer takes int milliseconds: a long interval is clamped, never wrapped.
    const long long ms = std::min<long long>((long long)seconds * 1000, INT_MAX);
    timerSetThreadTimer(kRefreshTimer, (int)ms);
}

// Reading and parsing happen without the lock; only the exchange of the list is done under it. If
// the file cannot be read the former list stays.
bool CContactRemoteModel::MyLoadDataFromConfigXml(const std::string& name) {
    const std::string path = kConfigDir + name;
    app_log(kLogModule, kLogLevel, "Load remote config file [%s]\n", path.c_str());
    if (!MyPreLoadConfigure(path)) {
        rirWarningMessage(0, __FILE__, __LINE__,
                          CommonAPI_FormatString("Fail to Preload remote config file %s!", path.c_str()).c_str());
        return false;
    }
    std::string data, displayName;
    std::vector<RemoteConfigItem> items;
    if (!plat_fs::ReadFile(path.c_str(), data) || !ReadRemoteConfig(data.data(), data.size(), displayName, items))
        return false;
    SectionLock lock(m_lock);
    m_strDisplayName = displayName;
    MyClearConfigVector();
    for (const RemoteConfigItem& item : items) m_vecConfig.push_back(new RemoteConfigItem(item));
    return true;
}

// Ensures that a readable file is at path: a good one is left alone, an absent one is created from
// the template, and an unreadable one is replaced after its text was set aside.
bool CContactRemoteModel::MyPreLoadConfigure(const std::string& path) {
    if (path.empty()) return false;
    if (!plat_fs::Exists(path.c_str())) return MyCreateConfigure(path);
    std::string data, displayName;
    std::vector<RemoteConfigItem> items;
    if (plat_fs::ReadFile(path.c_str(), data) && ReadRemoteConfig(data.data(), data.size(), displayName, items))
        return true;
    // Kept beside it before the template replaces it: the file may be a
    // hand-edited list with one mistake.
    const std::string backup = path + ".unreadable";
    if (!plat_fs::WriteFileAtomic(backup.c_str(), data))
        app_log(kLogModule, 3, "CContactRemoteModel: cannot keep %s\n", backup.c_str());
    return MyCreateConfigure(path);
}

bool CContactRemoteModel::MyCreateConfigure(const std::string& path) {
    if (path.empty()) return false;
    std::string displayName;
    {
        // The name is copied so that the file is written without holding the lock.
        SectionLock lock(m_lock);
        displayName = m_strDisplayName;
    }
    plat_fs::WriteFileAtomic(path.c_str(), RenderRemoteConfigTemplate(displayName));
    return true;
}

// The caller holds the lock. Pointers got from MyGetRemoteConfigDataByIndex or ConfigByUrl are
// invalid afterwards.
void CContactRemoteModel::MyClearConfigVector() {
    for (RemoteConfigItem* item : m_vecConfig) delete item;
    m_vecConfig.clear();
}

int CContactRemoteModel::GetTotalConfigurableItemCount() {
    SectionLock lock(m_lock);
    return (int)m_vecConfig.size();
}

// Returns null outside the range. The lock taken here ends with the call, so a caller that reads
// the item must hold it itself; a reload deletes the items.
CContactRemoteModel::RemoteConfigItem* CContactRemoteModel::MyGetRemoteConfigDataByIndex(int index) {
    SectionLock lock(m_lock);
    return index < 0 || index >= (int)m_vecConfig.size() ? nullptr : m_vecConfig[index];
}

// A name or a URL alone is enough to count as configured.
bool CContactRemoteModel::IsItemConfigured(int index) {
    SectionLock lock(m_lock);
    const RemoteConfigItem* item = MyGetRemoteConfigDataByIndex(index);
    return item && (!item->m_strName.empty() || !item->m_strUrl.empty());
}

bool CContactRemoteModel::IsRemotePhoneBookConfigured() {
    SectionLock lock(m_lock);
    for (size_t i = 0; i < m_vecConfig.size(); ++i)
        if (IsItemConfigured((int)i)) return true;
    return false;
}

bool CContactRemoteModel::GetConfiguredList(std::list<std::string>* names) {
    if (!names) return false;
    SectionLock lock(m_lock);
    // Unnamed entries are left out, so a position in this list can differ from the configured
    // index: with the second of three unnamed, the third stands at position 1.
    for (const RemoteConfigItem* item : m_vecConfig)
        if (!item->m_strName.empty()) names->push_back(item->m_strName);
    return true;
}

std::string CContactRemoteModel::GetConfiguredItemName(int index) {
    SectionLock lock(m_lock);
    const RemoteConfigItem* item = MyGetRemoteConfigDataByIndex(index);
    return item ? item->m_strName : std::string();
}

std::string CContactRemoteModel::GetConfiguredItemUrl(int index) {
    SectionLock lock(m_lock);
    const RemoteConfigItem* item = MyGetRemoteConfigDataByIndex(index);
    return item ? item->m_strUrl : std::string();
}

std::string CContactRemoteModel::GetDisplayName() {
    SectionLock lock(m_lock);
    return m_strDisplayName;
}

// Takes no lock; callers hold it while they use the result. If two phonebooks share a URL the
// first one is found.
const CContactRemoteModel::RemoteConfigItem* CContactRemoteModel::ConfigByUrl(const std::string& url) const {
    for (const RemoteConfigItem* item : m_vecConfig)
        if (item->m_strUrl == url) return item;
    return nullptr;
}

bool CContactRemoteModel::IsSearchContact(const std::string& url) {
    app_log(kLogModule, kLogLevel, "CContactRemoteModel::IsSearchContact\n");
    SectionLock lock(m_lock);
    const RemoteConfigItem* item = ConfigByUrl(url);
    return item && item->m_bSearch;
}

// A URL that is not a configured phonebook comes back unchanged, so any page URL may be passed.
std::string CContactRemoteModel::GetFulUrl(const std::string& url) {
    SectionLock lock(m_lock);
    const RemoteConfigItem* item = ConfigByUrl(url);
    return item ? item->m_strFullUrl : url;
}

void CContactRemoteModel::SetSearchKey(const std::string& key) {
    SectionLock lock(m_lock);
    m_strSearchKey = key;
}

std::string CContactRemoteModel::GetSearchKey() {
    SectionLock lock(m_lock);
    return m_strSearchKey;
}

// Turns a phonebook's tree key into the address to fetch. The full URL comes first because the
// placeholders are replaced in it, and the search key goes in last so that the earlier
// replacements do not touch what the user typed. Without a known address, #IP becomes empty text.
void CContactRemoteModel::RepalceUrl(std::string& url) {
    app_log(kLogModule, kLogLevel, "CContactRemoteModel::RepalceUrl\n");
    url = GetFulUrl(url);
    char ip[64] = {0};
    if (!netGetWanIP(ip, sizeof ip)) ip[0] = '\0';
    url = CommonAPI_TranslateString(url, "#IP", ip);
    PhoneStatusData status;
    if (NS_SETTING::CStatusController* controller = NS_SETTING::CStatusController::GetInstance())
        controller->GetPhoneStatusData(&status);
    url = CommonAPI_TranslateString(url, "#MAC", status.m_strMac);
    // The key is typed by the user: as a query value it neither breaks the
    // URL nor adds parameters.
    url = CommonAPI_TranslateString(url, "#SEARCH", NS_TA::UrlEncodeQueryValue(GetSearchKey()));
    app_log(kLogModule, kLogLevel, "After repalce:strUrl = %s\n", ForLog(url).c_str());
}

// ---- downloads ----

CContactRemoteModel::Node* CContactRemoteModel::TopOf(Node* node) {
    // Climbs until the parent is the root, which gives the phonebook a page belongs to. A
    // phonebook returns itself, the root returns itself and null stays null. The caller holds the
    // lock.
    Node* root = m_tree.GetRoot();
    while (node && node->GetParent() && node->GetParent() != root) node = node->GetParent();
    return node;
}

// Cuts a phonebook off from the downloads already under way: they carry the old number and no
// longer match. The in-flight count restarts at 0, so their completions must not lower it, and the
// waiting pages are forgotten. The caller holds the lock.
void CContactRemoteModel::NewGeneration(const std::string& topUrl) {
    Book& book = m_mapBook[topUrl];
    book.generation = ++m_nGenerationSeq;
    book.inFlight = 0;
    book.waiting.clear();
}

// Tells whether a result may still be added below parent, by comparing its generation with that of
// the phonebook above it. kAnyGeneration is for callers that are not tied to a download. The
// caller holds the lock, so that the answer stays true while the node is added.
bool CContactRemoteModel::CurrentLocked(unsigned generation, Node* parent) {
    if (generation == kAnyGeneration) return true;
    Node* top = TopOf(parent);
    if (!top) return false;
    std::map<std::string, Book>::iterator it = m_mapBook.find(top->GetKey());
    return it != m_mapBook.end() && it->second.generation == generation;
}

// Starts the download of a node already in the tree and returns the status that results. FDS_READY
// means the page was queued, because its phonebook already has kInFlightLimit downloads. Checks
// and bookkeeping are done under the lock, while the action is created and started outside it.
int CContactRemoteModel::MyExecDownload(const std::string& url, bool sync, bool sendMessage) {
    if (sync) {
        // The tree lock and the pages' own downloads make a synchronous
        // download unsafe here; it takes the asynchronous road.
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecDownload [%s] sync refused\n",
                ForLog(url).c_str());
    }
    if (url.empty()) return FDS_NOT_DOWNLOADABLE;
    std::string localFile, topUrl;
    unsigned generation = 0;
    {
        SectionLock lock(m_lock);
        Node* node = m_tree.Find(url);
        if (!node) return FDS_FAILED;
        ItemData* data = node->GetData();
        // Only a ready node is started. Calling this for a page that is loading or loaded just
        // returns its status, so a page is not fetched twice.
        if (data->m_eStatus != FDS_READY) {
            app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecDownload [%s] Not in ready[%d].\n",
                    ForLog(url).c_str(), (int)data->m_eStatus);
            return data->m_eStatus;
        }
        // Pages can link to each other without end, so the depth is limited. The root is level 0,
        // a phonebook 1 and the links on its first page 2.
        if (data->m_nLevel > m_nLevelLimit) {
            app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecDownload max level [%d] reached!\n",
                    data->m_nLevel);
            data->m_eStatus = FDS_TOO_DEEP;
            return FDS_TOO_DEEP;
        }
        // A page may not make the phone read its own files or other schemes;
        // configured phonebooks (level 1) keep every scheme.
        if (data->m_nLevel > 1 && !IsHttpUrl(url)) {
            app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecDownload [%s] not http or https, refused\n",
                    ForLog(url).c_str());
            data->m_eStatus = FDS_FAILED;
            return FDS_FAILED;
        }
        Node* top = TopOf(node);
        topUrl = top->GetKey();
        // The lookup creates a missing entry, and generation 0 marks a phonebook that has not been
        // numbered yet.
        if (m_mapBook[topUrl].generation == 0) NewGeneration(topUrl);
        Book& book = m_mapBook[topUrl];
        if (book.inFlight >= kInFlightLimit) {
            // Started when an earlier download of the phonebook ends.
            book.waiting.push_back(url);
            return FDS_READY;
        }
        // The slot is taken and the status set under the same lock as the check, so a second
        // caller already sees FDS_STARTED. The generation is noted here too, to be compared at
        // completion.
        ++book.inFlight;
        generation = book.generation;
        data->m_eStatus = FDS_STARTED;
        localFile = "/tmp/" + CommonAPI_FormatString("RemoteDirectory.%010u.xml", s_nDownloadCounter++);
    }
    // The tree key stays url; only the fetched address gets the placeholders filled in.
    std::string remoteUrl = url;
    if (IsSearchContact(url)) {
        RepalceUrl(remoteUrl);
        SectionLock lock(m_lock);
        // Records the newest request of this search phonebook. IsSupersededSearch compares later
        // answers with it, so an answer for "ann" is dropped once "anna" has been asked for.
        m_mapSearchUrl[url] = remoteUrl;
    }
    CContactRemoteAction* action = new CContactRemoteAction(localFile, remoteUrl);
    // This reference is given up at the end of OnTaskActionCallback, or below when the start is
    // refused.
    action->AddRef();
    action->SetCreatFlag(true);
    action->SetSendMesg(sendMessage);
    action->SetRead(true);
    action->SetSync(false);
    action->SetCallback(this);
    action->SetGeneration(topUrl, generation);
    int result = FDS_STARTED;
    if (!TaskAction_ExecAction(action)) {
        result = FDS_FAILED;
        {
            SectionLock lock(m_lock);
            std::map<std::string, Book>::iterator it = m_mapBook.find(topUrl);
            // The lock was free since the slot was taken, so the phonebook may have a new
            // generation by now, whose count must not be lowered for this download.
            if (it != m_mapBook.end() && it->second.generation == generation) {
                --it->second.inFlight;
                if (Node* node = m_tree.Find(url))
                    if (node->GetData()->m_eStatus == FDS_STARTED) node->GetData()->m_eStatus = FDS_FAILED;
            }
        }
        action->Release();
    }
    app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecDownload download [%s] begin(Status[%d]).\n",
            ForLog(remoteUrl).c_str(), result);
    // The slot of a refused start is free again, so the waiting pages are offered it here.
    if (result == FDS_FAILED) StartWaiting(topUrl);
    return result;
}

// True only if the search phonebook key has a newer request than remoteUrl. A page that was never
// requested as a search has no entry and is not superseded.
bool CContactRemoteModel::IsSupersededSearch(const std::string& key, const std::string& remoteUrl) {
    SectionLock lock(m_lock);
    std::map<std::string, std::string>::const_iterator it = m_mapSearchUrl.find(key);
    return it != m_mapSearchUrl.end() && it->second != remoteUrl;
}

// Fills the free slots of a phonebook with its waiting pages, oldest first. Each pass takes one
// page off the queue, and the loop ends when the slots are used up, the queue is empty or the
// phonebook is gone. MyExecDownload is called without the lock held here and checks the page
// again, so one cancelled while waiting is not started.
void CContactRemoteModel::StartWaiting(const std::string& topUrl) {
    for (;;) {
        std::string next;
        {
            SectionLock lock(m_lock);
            std::map<std::string, Book>::iterator it = m_mapBook.find(topUrl);
            if (it == m_mapBook.end() || it->second.inFlight >= kInFlightLimit || it->second.waiting.empty()) return;
            next = it->second.waiting.front();
            it->second.waiting.pop_front();
        }
        MyExecDownload(next, false, false);
    }
}

// Resets all phonebooks and starts those that have a page to fetch. Each gets a new generation, so
// downloads still running for its former content are ignored.
bool CContactRemoteModel::MyExecDownloadTopChildren() {
    std::vector<std::string> urls;
    {
        SectionLock lock(m_lock);
        Node* root = m_tree.GetRoot();
        if (!root) {
            app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecDownloadTopChildren No root node!\n");
            return false;
        }
        for (Node* child : root->GetChildren()) {
            ItemData* data = child->GetData();
            NewGeneration(data->m_strUrl);
            data->m_eStatus = data->m_strUrl.empty() ? FDS_NOT_DOWNLOADABLE : FDS_READY;
            if (data->m_eStatus != FDS_READY) continue;
            // A search phonebook has nothing to fetch before a key is entered. It is marked loaded
            // so that it can be opened as an empty page.
            if (IsSearchContact(data->m_strUrl)) {
                data->m_eStatus = FDS_LOADED;
                continue;
            }
            urls.push_back(data->m_strUrl);
        }
    }
    bool started = false;
    // The call stands before the || on purpose: the other way round, the first success would keep
    // the remaining phonebooks from being started.
    for (const std::string& url : urls) started = (MyExecDownload(url, false, false) == FDS_STARTED) || started;
    return started;
}

// Fetches everything again for the root key, or else the whole phonebook that contains url, not
// just that page. Without a network it returns -14 before anything is released, so the loaded
// content stays usable.
int CContactRemoteModel::ReDownload(const std::string& url) {
    if (url.empty()) return FDS_FAILED;
    if (!IsNetworkConnected()) return -14;
    if (m_pSearchHelper) m_pSearchHelper->ResetKey();
    int result;
    if (url == kAllUrl) {
        CommonUnits_RemoveStatus(18);
        // Loaded trees must be released first, otherwise the new pages' children would meet the
        // old ones as duplicates.
        MyClear1stLevelChildren();
        result = MyExecDownloadTopChildren() ? FDS_STARTED : FDS_FAILED;
    } else {
        const std::string top = MyGetTopChildUrl(url);
        MyReleaseTree(top);
        result = MyExecDownload(top, false, false);
    }
    // The GUI is told of a start or a failure. Other results, such as a page that is already
    // loading, are returned without a message.
    if (result == FDS_STARTED)
        RirMsgHandler_NotifyApp(false, DIRECTORY_REMOTE_REDOWNLOAD, 0, 0);
    else if (result == FDS_FAILED)
        RirMsgHandler_NotifyApp(false, DIRECTORY_REMOTE_DOWNLOAD, 0, 0);
    return result;
}

int CContactRemoteModel::Update(bool all) { return ReDownload(all ? std::string(kAllUrl) : m_strCurrentUrl); }

// Called by the action on its worker. Pages that were cancelled or belong to an older search key
// are turned away before the file is read; false makes the action count as failed.
bool CContactRemoteModel::ParseDownloadedFile(const std::string& localFile, const std::string& url,
                                              const std::string& content, unsigned generation) {
    if (MyFindStatusByUrl(url) == FDS_CANCELLED) return false;
    if (IsSupersededSearch(CutSearch(url), url)) {
        app_log(kLogModule, kLogLevel, "CContactRemoteModel: answer of an older search key [%s] dropped\n",
                ForLog(url).c_str());
        return false;
    }
    return MyLoadDataFromFile(localFile, url, content, generation);
}

// The kind of the root element decides which parser is used, and a document of no known kind is
// refused. The generation goes along so that each node the parser adds is checked against it, even
// if the phonebook is released halfway through.
bool CContactRemoteModel::MyLoadDataFromFile(const std::string& localFile, const std::string& url,
                                             const std::string&, unsigned generation) {
    std::string data;
    if (!plat_fs::ReadFile(localFile.c_str(), data)) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size(), pugi::parse_default, pugi::encoding_auto)) return false;
    pugi::xml_node root;
    const RemotePageKind kind = FindPageRoot(doc, root);
    if (kind == REMOTE_PAGE_NONE) return false;
    CContactRemoteParserDelegator delegator;
    delegator.SetGeneration(generation);
    if (kind == REMOTE_PAGE_MENU)
        delegator.ToMenuParser();
    else if (kind == REMOTE_PAGE_DIRECTORY)
        delegator.ToUnitParser();
    else
        delegator.ToMixedParser();
    return delegator.Parse(localFile, url, root);
}

// Receives the completion of searches (8), page requests (2) and tree pages (12), and the number
// decides the cast. For a tree page it frees the slot, sets the status, starts waiting pages and
// tells the GUI, in that order. Each branch also disposes of its action.
void CContactRemoteModel::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    if (!action) return;
    const int type = action->GetRequestType();
    if (type == 8) {
        CContactRemoteSearchAction* search = static_cast<CContactRemoteSearchAction*>(action);
        MySearchCallBack(search);
        TaskAction_DestroyRemoteContactSearchAction(search);
        return;
    }
    app_log(kLogModule, kLogLevel, "taskActionCallback.type[%d]\n", type);
    if (type == 2) {
        OnPageLoaded(static_cast<NS_TA::CNetworkFileAction*>(action));
        return;
    }
    if (type != 12) return;
    CContactRemoteAction* download = static_cast<CContactRemoteAction*>(action);
    const FileDownloadStatus result = download->IsOperationSucceed() ? FDS_LOADED : FDS_FAILED;
    const std::string key = CutSearch(download->GetFilePathRemote());
    // The answer of a search key that a newer one replaced changes nothing.
    const bool superseded = IsSupersededSearch(key, download->GetFilePathRemote());
    bool current = false;
    {
        SectionLock lock(m_lock);
        std::map<std::string, Book>::iterator it = m_mapBook.find(download->GetTopUrl());
        // Tested before the count is lowered: NewGeneration has already set it to 0, so an
        // outdated completion would take it to -1 and let one download too many run.
        current = it != m_mapBook.end() && it->second.generation == download->GetGeneration();
        if (current) {
            --it->second.inFlight;
            // A superseded search still gives back its slot, but its node is left for the newer
            // request to settle.
            Node* node = superseded ? nullptr : m_tree.Find(key);
            if (node && node->GetData()->m_eStatus != FDS_CANCELLED) {
                app_log(kLogModule, kLogLevel, "CContactRemoteModel::OnTaskActionCallback URL[%s] StatusChanged[%d]->[%d]\n",
                        ForLog(node->GetData()->m_strUrl).c_str(), (int)node->GetData()->m_eStatus, (int)result);
                node->GetData()->m_eStatus = result;
            }
        }
    }
    if (current) {
        // Outside the lock, since new downloads may be started here.
        StartWaiting(download->GetTopUrl());
        // Other pages change silently; their status is read when the user opens them.
        if (m_strCurrentUrl == key && !superseded) {
            RirMsgHandler_NotifyApp(false, DIRECTORY_REMOTE_DOWNLOAD, 0, result == FDS_LOADED ? 0 : 1);
            app_log(kLogModule, kLogLevel, "At current page : Send Notif UI\n");
        }
    }
    app_log(kLogModule, kLogLevel, "curUrl(%s),remoteUrl(%s)\n", ForLog(m_strCurrentUrl).c_str(),
            ForLog(download->GetFilePathRemote()).c_str());
    // Every tree page has a temporary file of its own, which is no longer needed once the worker
    // has parsed it. The action goes last because its paths are used up to here.
    plat_fs::Remove(download->GetFilePath().c_str());
    download->Release();
}

// Cancels the page request as well: OnPageLoaded drops a result whose status is no longer
// FDS_STARTED. An empty url cancels throughout the tree.
bool CContactRemoteModel::CancelDownload(const std::string& url) {
    m_ePageStatus = FDS_CANCELLED;
    return MyCancelDownload(url.empty() ? std::string(kAllUrl) : url);
}

namespace {
// Visits a node's descendants, each before its own children, but not the node itself. The function
// may change a node's data but not the lists of children being walked.
template <typename Node, typename F>
void ForEachBelow(Node* node, F f) {
    for (Node* child : node->GetChildren()) {
        f(child);
        ForEachBelow(child, f);
    }
}
}  // namespace

// Marks the menu pages below url that are waiting or loading; url itself is not changed. The
// transfers run on, but ParseDownloadedFile refuses their content and OnTaskActionCallback keeps
// the cancelled status.
bool CContactRemoteModel::MyCancelDownload(const std::string& url) {
    if (url.empty()) return false;
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (!node) return false;
    ForEachBelow(node, [](Node* n) {
        ItemData* data = n->GetData();
        if (data->m_pItem && data->m_pItem->GetType() == 1 &&
            (data->m_eStatus == FDS_READY || data->m_eStatus == FDS_STARTED))
            data->m_eStatus = FDS_CANCELLED;
    });
    return true;
}

bool CContactRemoteModel::MyGetFailedStatusList(std::list<std::string>* urls) {
    if (!urls) return false;
    SectionLock lock(m_lock);
    for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it)
        if ((*it).m_eStatus == FDS_FAILED) urls->push_back((*it).m_strUrl);
    return true;
}

// True means the status has changed; an unknown URL and a status already set both give false.
bool CContactRemoteModel::MySetStatusByUrl(const std::string& url, FileDownloadStatus status) {
    if (url.empty()) return false;
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (!node || node->GetData()->m_eStatus == status) return false;
    node->GetData()->m_eStatus = status;
    return true;
}

CContactRemoteModel::FileDownloadStatus CContactRemoteModel::MyFindStatusByUrl(const std::string& url) {
    if (url.empty()) return FDS_NONE;
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(url);
    return node ? node->GetData()->m_eStatus : FDS_NONE;
}

void CContactRemoteModel::MyClearStatusMap() { CommonUnits_RemoveStatus(18); }

int CContactRemoteModel::OnMessage(msgObject& msg) {
    // The pointer is tested first because GetInstance would otherwise create a model just to serve
    // a late timer message.
    if (msg.message != TM_TIMER || msg.wParam != kRefreshTimer || !m_pInst.load()) return 0;
    // Skipped, not deferred: the next expiry refreshes.
    if (talkLogic_SessionExist(false)) return 0;
    GetInstance()->OnTimeout(msg);
    return 0;
}

int CContactRemoteModel::OnTimeout(msgObject& msg) {
    if (msg.message == TM_TIMER && msg.wParam == kRefreshTimer) {
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::OnTimeout [wParam=%d]\n", (int)msg.wParam);
        ReDownload(kAllUrl);
    }
    return 1;
}

// ---- the tree ----

void CContactRemoteModel::ReleaseItemsBelow(Node* node) {
    // Deletes the items below a node and takes them off the counters. It must run before the nodes
    // are removed, while the items can still be reached. The cases mirror MyAddNodeByUrl: contacts
    // count as entries, other nodes from level 2 on as nodes, and phonebooks at level 1 not at
    // all.
    ForEachBelow(node, [this](Node* n) {
        ItemData* data = n->GetData();
        if (data->m_pItem) {
            if (data->m_pItem->GetType() == 2)
                --m_nEntryCount;
            else if (data->m_nLevel > 1)
                --m_nNodeCount;
            delete data->m_pItem;
            data->m_pItem = nullptr;
        } else if (data->m_nLevel > 1) {
            --m_nNodeCount;
        }
    });
}

bool CContactRemoteModel::MyAddNodeByUrl(const std::string& parentUrl, const ItemData& data, unsigned generation) {
    return MyAddNodeByUrl(parentUrl, ItemData(data), generation);
}

// Adds one child below parentUrl under a single lock, so that the generation check, the limit and
// the insertion belong together. On false the caller still owns data.m_pItem and must free it; on
// true the tree does.
bool CContactRemoteModel::MyAddNodeByUrl(const std::string& parentUrl, ItemData&& data, unsigned generation) {
    if (parentUrl.empty()) return false;
    if (data.m_strUrl.empty())
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyAddNodeByUrl Node[%s] add empty child[%s]!\n",
                ForLog(parentUrl).c_str(), ForLog(data.m_strUrl).c_str());
    SectionLock lock(m_lock);
    // Answers to a search name their parent with the query, while the node is keyed without it.
    Node* parent = parentUrl.find("search.php") == std::string::npos ? m_tree.Find(parentUrl)
                                                                      : m_tree.Find(CutSearch(parentUrl));
    if (!parent || !CurrentLocked(generation, parent)) {
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyAddNodeByUrl Node [%s] Add [%s] failed.\n",
                ForLog(parentUrl).c_str(), ForLog(data.m_strUrl).c_str());
        return false;
    }
    const bool entry = data.m_pItem && data.m_pItem->GetType() == 2;
    // Contacts have a limit of their own and phonebooks come from the configuration, so neither
    // counts here.
    const bool counted = !entry && parent != m_tree.GetRoot();
    if (counted && m_nNodeCount >= kNodeLimit) {
        // A page of thousands of links would otherwise fill memory and the
        // workers; logged once until nodes are released.
        if (!m_bNodeLimitLogged)
            app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyAddNodeByUrl Node[%s] child[%s] refused: %d nodes\n",
                    ForLog(parentUrl).c_str(), ForLog(data.m_strUrl).c_str(), kNodeLimit);
        m_bNodeLimitLogged = true;
        return false;
    }
    // Without a URL there is nothing to fetch, so the node must not stay in a state that promises
    // a download.
    if (data.m_strUrl.empty() && data.m_eStatus != FDS_LOADED && data.m_eStatus != FDS_NOT_DOWNLOADABLE)
        data.m_eStatus = FDS_NOT_DOWNLOADABLE;
    data.m_nLevel = parent->GetData()->m_nLevel + 1;
    TreeChanged();
    if (!parent->TryAddChild(std::move(data), data.m_strUrl)) {
        // Refused before anything was taken from data.
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyAddNodeByUrl Node[%s] add duplicate child[%s]!\n",
                ForLog(parentUrl).c_str(), ForLog(data.m_strUrl).c_str());
        return false;
    }
    if (counted) ++m_nNodeCount;
    return true;
}

namespace {
// Puts a heap copy of the item into the tree, keyed by its URL, and returns 0, or -1 after
// deleting the copy when the node was refused. The caller's item is not kept.
template <typename Item>
int AddCopy(CContactRemoteModel& model, const Item& item, CContactRemoteModel::FileDownloadStatus status,
            const std::string& parentUrl, unsigned generation) {
    Item* copy = new Item(item);
    CContactRemoteModel::ItemData record;
    record.m_strUrl = copy->m_strUrl;
    record.m_eStatus = status;
    record.m_pItem = copy;
    if (model.MyAddNodeByUrl(parentUrl, record, generation)) return 0;
    delete copy;
    return -1;
}
}  // namespace

int CContactRemoteModel::MyAddMenuContact(ContactRemoteMenu& menu, FileDownloadStatus status,
                                          const std::string& parentUrl, unsigned generation) {
    return AddCopy(*this, menu, status, parentUrl, generation);
}

int CContactRemoteModel::MyAddHotKeyContact(ContactRemoteHotKey& key, FileDownloadStatus status,
                                            const std::string& parentUrl, unsigned generation) {
    return AddCopy(*this, key, status, parentUrl, generation);
}

int CContactRemoteModel::MyAddPageKeyContact(const ContactRemotePageKey& key, FileDownloadStatus status,
                                             const std::string& parentUrl, unsigned generation) {
    app_log(kLogModule, kLogLevel, "url = %s\n", ForLog(key.m_strUrl).c_str());
    return AddCopy(*this, key, status, parentUrl, generation);
}

int CContactRemoteModel::MyAddUnitContact(ContactRemoteUnit& unit, const std::string& parentUrl,
                                          unsigned generation) {
    {
        SectionLock lock(m_lock);
        // Tested before the copy is made, so a full directory costs no allocation. The overload
        // tests again, because the lock is free in between.
        if (m_nEntryCount >= m_nEntryLimit) return -1;
    }
    return MyAddUnitContact(std::unique_ptr<ContactRemoteUnit>(new ContactRemoteUnit(unit)), parentUrl, generation);
}

// The tree takes the unit over only on success: release is called after the node was added, and on
// every other way out the unique_ptr deletes it.
int CContactRemoteModel::MyAddUnitContact(std::unique_ptr<ContactRemoteUnit> unit, const std::string& parentUrl,
                                          unsigned generation) {
    SectionLock lock(m_lock);
    if (m_nEntryCount >= m_nEntryLimit) return -1;
    ItemData record;
    record.m_eStatus = FDS_LOADED;
    record.m_pItem = unit.get();
    // Built in place: one allocation for the key.
    char index[16];
    // Contacts have no URL, so a running number makes the key unique: the 42nd counter value below
    // page P gives "P<Index>42". Even a ten-digit number fits the buffer.
    const char* end = std::to_chars(index, index + sizeof index, s_nContactKeyCounter++).ptr;
    record.m_strUrl.reserve(parentUrl.size() + strlen(kIndexTag) + (end - index));
    record.m_strUrl.append(parentUrl).append(kIndexTag).append(index, end - index);
    if (!MyAddNodeByUrl(parentUrl, std::move(record), generation)) return -1;
    unit.release();
    ++m_nEntryCount;
    return 0;
}

// Adds a submenu that has no URL and uses its name as the key, handed back in key for adding its
// children. The lock spans the search for a free name and the insertion, so no other thread can
// take the name in between.
bool CContactRemoteModel::MyAddMixedMenuContact(const std::string& name, const std::string& parentUrl,
                                                std::string& key, unsigned generation) {
    SectionLock lock(m_lock);
    const int times = MyFindMixedUrlTimes(name);
    ContactRemoteMenu menu;
    // If "Sales" is taken the menu becomes "Sales(1)", and if that is taken too, "Sales(2)".
    menu.m_strName = times ? name + CommonAPI_FormatString("(%d)", times) : name;
    menu.m_strUrl = menu.m_strName;
    if (MyAddMenuContact(menu, FDS_LOADED, parentUrl, generation) != 0) return false;
    key = menu.m_strUrl;
    return true;
}

bool CContactRemoteModel::MyInitTopChildren() {
    std::vector<RemoteConfigItem> items;
    {
        SectionLock lock(m_lock);
        // Copied so that the nodes are added from a list that a reload cannot delete meanwhile.
        for (const RemoteConfigItem* item : m_vecConfig) items.push_back(*item);
    }
    for (const RemoteConfigItem& item : items) {
        ItemData record;
        record.m_strTitle = item.m_strName;
        record.m_strUrl = item.m_strUrl;
        // A search phonebook starts as not downloadable; MyExecDownloadTopChildren then marks it
        // loaded.
        record.m_eStatus = item.m_strUrl.empty() || item.m_bSearch ? FDS_NOT_DOWNLOADABLE : FDS_READY;
        MyAddNodeByUrl(kAllUrl, record);
    }
    return true;
}

// Empties a loaded page so that it can be fetched again. In any other state nothing is released
// and true is returned; false means that url is unknown.
bool CContactRemoteModel::MyReleaseTree(const std::string& url) {
    if (url.empty()) return false;
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (!node) return false;
    if (node->GetData()->m_eStatus != FDS_LOADED) return true;
    node->GetData()->m_eStatus = FDS_READY;
    // Must come before RemoveChildren, after which the items could no longer be found.
    ReleaseItemsBelow(node);
    node->RemoveChildren();
    TreeChanged();
    m_bNodeLimitLogged = false;
    // Downloads below the released node are outdated now: for the root all phonebooks are
    // forgotten, for one phonebook a new generation begins.
    if (node == m_tree.GetRoot())
        m_mapBook.clear();
    else if (node->GetData()->m_nLevel == 1)
        NewGeneration(url);
    return true;
}

bool CContactRemoteModel::MyClear1stLevelChildren() {
    std::vector<std::string> urls;
    {
        SectionLock lock(m_lock);
        for (const RemoteConfigItem* item : m_vecConfig)
            if (!item->m_strUrl.empty()) urls.push_back(item->m_strUrl);
    }
    for (const std::string& url : urls) MyReleaseTree(url);
    return true;
}

// Puts a page's children into display order by rewriting the pointers in place; the nodes do not
// move. The sort is stable, so two contacts of the same name keep the order they had in the page.
void CContactRemoteModel::MySortChildrenByUrl(const std::string& url) {
    if (url.empty()) return;
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (!node) return;
    std::vector<Node*>& children = node->GetChildren();
    // Each child's place is worked out once, not at every comparison.
    typedef std::pair<ContactRemoteSortKey, Node*> Keyed;
    std::vector<Keyed> keyed;
    keyed.reserve(children.size());
    for (Node* child : children) keyed.emplace_back(ContactRemoteSortKeyOf(child->GetData()->m_pItem), child);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return ContactRemoteSortBefore(a.first, b.first); });
    for (size_t i = 0; i < keyed.size(); ++i) children[i] = keyed[i].second;
}

int CContactRemoteModel::MySetTitle(const std::string& title, const std::string& url) {
    if (url.empty()) return -1;
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(url);
    if (!node) return -1;
    node->GetData()->m_strTitle = title;
    return 0;
}

// Returns 0 if name is free as a key, else the first number n for which "name(n)" is free. With
// "Sales" and "Sales(1)" in the tree the result is 2.
int CContactRemoteModel::MyFindMixedUrlTimes(const std::string& name) {
    SectionLock lock(m_lock);
    if (!m_tree.Find(name)) return 0;
    int n = 1;
    while (m_tree.Find(name + CommonAPI_FormatString("(%d)", n))) ++n;
    return n;
}

// For a URL that is not in the tree, and for the root, url itself is returned, so the result is
// never empty unless url is.
std::string CContactRemoteModel::MyGetTopChildUrl(const std::string& url) {
    SectionLock lock(m_lock);
    Node* node = TopOf(m_tree.Find(url));
    return node && node != m_tree.GetRoot() ? node->GetKey() : url;
}

int CContactRemoteModel::GetEntryCount() {
    SectionLock lock(m_lock);
    return m_nEntryCount;
}

}  // namespace NS_DIRECTORY
