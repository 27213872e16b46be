/*
 * Keeps the Anywhere locations of one account line and turns calls into requests to the service. A
 * request loads the account settings into the queue, builds the matching command, tags it with an
 * action type and hands it over. The outcome comes back later through OnBroadWorksCommandResponse
 * or OnRequestError and is announced to the application by message. Results land in a cached list
 * and a single detail slot, which the getters read. The C functions at the end forward to one
 * shared instance, built on first use; its line must be set before a request can be sent.
 */
#include "AnywhereModel.h"

#include <algorithm>

#include "AnyWhere.h"
#include "AnywhereCmdParser.h"
#include "AnywhereHttpActionHelper.h"
#include "XsiRequestForms.h"
#include "config/config_parser.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_time.h"
#include "rir/rir_misc.h"

namespace {

constexpr int kLogModule = 14;

// The value travels in the command, selects the response branch and is passed along with an error.
// AnywhereCmdParser.cpp compares with a plain 4, so kTypeModify must keep that value.
enum ActionType { kTypeList = 1, kTypeDetail = 2, kTypeDelete = 3, kTypeModify = 4, kTypeAdd = 5, kTypeExist = 6 };

// Both pauses are in microseconds and block the calling thread after each request of a batch: ten
// deletes take at least 200 ms, ten modifies 20 ms.
constexpr unsigned kModifyPauseUs = 2000;
constexpr unsigned kDeletePauseUs = 20000;

CAnywhereModel* g_model = nullptr;

std::string AccountString(const char* key, int line) {
    return configParser_GetConfigString(configParser_GetAccountConfigName(key, line).c_str());
}

void Notify(UINT id, int w) { RirMsgHandler_NotifyApp(false, id, static_cast<WPARAM>(w), 0); }

CAnywhereModifyLoactionCmdParser* LocationCmd(IAnywhereCmdParser::EActionMethod method, const std::string& number,
                                              const SAYWLocation& location) {
    auto* cmd = new CAnywhereModifyLoactionCmdParser(method);
    cmd->SetLocationData(number, location);
    return cmd;
}

}  // namespace

CAnywhereModel* CAnywhereModel::GetInstance() {
    if (!g_model) {
        // A reset of the platform clears the handler registrations; the next
        // call builds the model again.
        static const bool hooked = (host::AddResetHook([] {
                                        // The order matters: destroying the model abandons its
                                        // queue, which may put that queue on the list freed next.
                                        // The static flag adds the hook once, however often the
                                        // model is rebuilt.
                                        DestoryInstance();
                                        CAnywhereHttpActionHelper::DeleteAbandoned();
                                    }),
                                    true);
        (void)hooked;
        g_model = new CAnywhereModel();
    }
    return g_model;
}

void CAnywhereModel::DestoryInstance() {
    delete g_model;
    g_model = nullptr;
}

CAnywhereModel::CAnywhereModel() : m_pHelper(new CAnywhereHttpActionHelper(this)) {
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_NETWORK_EXCEPTION, BROAD_MSG_NETWORK_EXCEPTION,
                                    &CAnywhereModel::OnAnywhereNetworkException);
}

CAnywhereModel::~CAnywhereModel() {
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_NETWORK_EXCEPTION, BROAD_MSG_NETWORK_EXCEPTION,
                                      &CAnywhereModel::OnAnywhereNetworkException);
    // Requests in flight keep the queue until their completions are back.
    m_pHelper->Abandon();
    m_pHelper = nullptr;
}

// Holds only until the next request, which sets the host from the account configuration again.
void CAnywhereModel::SetHost(const std::string& host) { m_pHelper->SetHost(host); }

void CAnywhereModel::SetTemporalDirPath(const std::string& dir) { m_pHelper->SetTemporalDirPath(dir); }

// Called ahead of each request, so the account settings are read afresh every time. Lines count
// from 0; a negative one is reported as TA_FAILED under the given action type.
bool CAnywhereModel::SetUserIdNPassword(int actionType) {
    rirErrorMessage(m_nLineID > -1, "CAnywhereModel", __LINE__, "m_nLineID > -1");
    if (m_nLineID < 0) {
        // No account: nothing is read or sent.
        OnRequestError(actionType, NS_TA::TA_FAILED);
        return false;
    }
    const std::string type = AccountString("AccountBroadsoftXSIServerType", m_nLineID);
    const int port =
        configParser_GetConfigInt(configParser_GetAccountConfigName("AccountBroadsoftXSIPort", m_nLineID).c_str());
    m_pHelper->SetUserId(AccountString("AccountBroadsoftXSIUserID", m_nLineID));
    m_pHelper->SetPassword(AccountString("AccountBroadsoftXSIPassword", m_nLineID));
    m_pHelper->SetHost(type + "://" + AccountString("AccountBroadsoftXSIHostAddr", m_nLineID));
    // Without a port the scheme's own, as for every XSI request.
    m_pHelper->SetPort(xsiforms::PortOf(port, type));
    return true;
}

// The type is set first because DoAction and the body writer read it. Afterwards the command
// belongs to the queue, whatever the result, and must not be used here.
bool CAnywhereModel::Queue(IAnywhereCmdParser* cmd, int type, const char* failure) {
    cmd->SetActionType(type);
    if (m_pHelper->DoAction(cmd) == 1) return true;
    app_log(kLogModule, 4, "%s", failure);
    return false;
}

bool CAnywhereModel::RequestLocationList() {
    if (!SetUserIdNPassword(kTypeList)) return false;
    // Cleared only once an account is known, so a refused call leaves the old list. From here
    // until the answer the getters see an empty one.
    m_arrCache.clear();
    return Queue(new CAnywhereLocationsCmdParser(IAnywhereCmdParser::ACTION_METHOD_GET), kTypeList,
                 "RequestLocationList failed.\n");
}

bool CAnywhereModel::RequestLocationDetail(const std::string& number) {
    if (!SetUserIdNPassword(kTypeDetail)) return false;
    m_sDetail.clear();
    return Queue(LocationCmd(IAnywhereCmdParser::ACTION_METHOD_GET, number, SAYWLocation()), kTypeDetail,
                 "RequestLocationDetail failed.\n");
}

// The same GET and the same result slot as the detail request, so the later answer overwrites the
// earlier one; only the type, and with it the message, differs.
bool CAnywhereModel::RequestQueryLocationExist(const std::string& number) {
    if (!SetUserIdNPassword(kTypeExist)) return false;
    m_sDetail.clear();
    return Queue(LocationCmd(IAnywhereCmdParser::ACTION_METHOD_GET, number, SAYWLocation()), kTypeExist,
                 "RequestLocationDetail failed.\n");
}

bool CAnywhereModel::RequestAddLocation(const SAYWLocation& location) {
    if (!SetUserIdNPassword(kTypeAdd)) return false;
    auto* cmd = new CAnywhereAddLocationCmdParser();
    cmd->SetLocationData(location);
    return Queue(cmd, kTypeAdd, "RequestLocationList failed.\n");
}

// Leaves the account settings and the counter to its callers, whereas the delete counterpart loads
// the settings itself for each number.
bool CAnywhereModel::requestModifyLocationImpl(const std::string& number, const SAYWLocation& location) {
    return Queue(LocationCmd(IAnywhereCmdParser::ACTION_METHOD_PUT, number, location), kTypeModify,
                 "RequestLocationList failed.\n");
}

bool CAnywhereModel::RequestModifyLocation(const std::string& number, const SAYWLocation& location) {
    if (!SetUserIdNPassword(kTypeModify)) return false;
    m_nOutstandingModifies = 1;
    return requestModifyLocationImpl(number, location);
}

// Numbers and locations are paired by index and the surplus is ignored: three numbers and two
// locations give two requests. The result says whether there was a pair; a request that cannot be
// queued is told through OnRequestError.
bool CAnywhereModel::RequestModifyMutilLocations(const std::vector<std::string>& numbers,
                                                 const SAYWLocationArray& locations) {
    if (!SetUserIdNPassword(kTypeModify)) return false;
    const size_t pairs = std::min(numbers.size(), locations.m_locatArr.size());
    m_nOutstandingModifies = static_cast<int>(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        requestModifyLocationImpl(numbers[i], locations.m_locatArr[i]);
        plat_time::USleep(kModifyPauseUs);
    }
    return pairs > 0;
}

bool CAnywhereModel::requestDeleteLocationImpl(const std::string& number) {
    if (!SetUserIdNPassword(kTypeDelete)) return false;
    return Queue(LocationCmd(IAnywhereCmdParser::ACTION_METHOD_DELETE, number, SAYWLocation()), kTypeDelete,
                 "RequestLocationList failed.\n");
}

bool CAnywhereModel::RequestDeleteLocation(const std::string& number) {
    m_nOutstandingDeletes = 1;
    return requestDeleteLocationImpl(number);
}

bool CAnywhereModel::RequestDeleteAllLocation() {
    std::vector<std::string> numbers;
    // The loop below works on a copy of the numbers and so does not depend on the cache. With an
    // empty cache nothing is sent and the result is false.
    for (const SAYWLocation& loc : m_arrCache) numbers.push_back(loc.strPhoneNumber);
    m_nOutstandingDeletes = static_cast<int>(numbers.size());
    bool any = false;
    for (const std::string& number : numbers) {
        // The call stands first in the expression; the other way round, the first success would
        // skip the remaining deletes.
        any = requestDeleteLocationImpl(number) || any;
        plat_time::USleep(kDeletePauseUs);
    }
    return any;
}

void CAnywhereModel::CancelLatestRequest() { m_pHelper->CancelLatestRequest(); }

void CAnywhereModel::CancelAllRequest() { m_pHelper->CancelAllRequest(); }

// On a miss the output is left untouched, unlike GetLocationDetailQueryResult, which writes it in
// either case.
bool CAnywhereModel::GetCachedLocationInfoByNumber(const std::string& number, SAYWLocation& out) const {
    auto it = std::find(m_arrCache.begin(), m_arrCache.end(), number);
    if (it == m_arrCache.end()) return false;
    out = *it;
    return true;
}

bool CAnywhereModel::GetLocationDetailQueryResult(SAYWLocation& out) const {
    out = m_sDetail;
    return !m_sDetail.strPhoneNumber.empty();
}

// Accepts the cached number as it is or without one leading zero. Cached 0123 matches 0123 and
// 123, but cached 123 does not match 0123, nor cached 00123 the number 123. Null gives false.
bool CAnywhereModel::CheckNumberExit(const char* number) const {
    if (!number) return false;
    const std::string text = number;
    for (const SAYWLocation& loc : m_arrCache) {
        const std::string& cached = loc.strPhoneNumber;
        if (cached == text || (!cached.empty() && cached[0] == '0' && cached.compare(1, std::string::npos, text) == 0))
            return true;
    }
    return false;
}

void CAnywhereModel::RemoveCachedLocation(const std::string& number) {
    auto it = std::find(m_arrCache.m_locatArr.begin(), m_arrCache.m_locatArr.end(), number);
    if (it != m_arrCache.m_locatArr.end()) m_arrCache.m_locatArr.erase(it);
}

// The queue deletes the command soon after this returns, so its data is copied out. The static
// casts rely on the request methods pairing each type with one command class; a new type must keep
// to that.
void CAnywhereModel::OnBroadWorksCommandResponse(IAnywhereCmdParser* cmd) {
    if (!cmd) {
        app_log(kLogModule, 4, "CAnywhereModel::OnBroadWorksCommandResponse: NULL == pCmd\n");
        return;
    }
    const int type = cmd->GetActionType();
    app_log(kLogModule, 6, "CAnywhereModel:CmdAction(%d)\n", type);
    switch (type) {
        case kTypeList:
            static_cast<CAnywhereLocationsCmdParser*>(cmd)->GetLocationArray(m_arrCache);
            Notify(XSI_MSG_ANYWHERE_LIST, 0);
            break;
        case kTypeDetail:
        case kTypeExist:
            static_cast<CAnywhereModifyLoactionCmdParser*>(cmd)->GetLocationData(m_sDetail);
            // The parameter is 1 when the answer carried a phone number and 0 otherwise.
            Notify(type == kTypeDetail ? XSI_MSG_ANYWHERE_DETAIL : XSI_MSG_ANYWHERE_EXIST,
                   m_sDetail.strPhoneNumber.empty() ? 0 : 1);
            break;
        case kTypeDelete:
            // The answer that brings the counter to zero sends the message. The cached entry is
            // not removed here.
            if (--m_nOutstandingDeletes == 0) Notify(XSI_MSG_ANYWHERE_DELETED, 0);
            break;
        case kTypeModify: {
            // The answer to a PUT is not parsed, so the command still holds what was sent, and
            // that becomes the cached entry. With key 100 and new number 200, the entry for 100 is
            // overwritten and then carries 200.
            auto* modify = dynamic_cast<CAnywhereModifyLoactionCmdParser*>(cmd);
            if (modify) {
                // Found by the number it was addressed by, so a changed number leaves no stale entry.
                auto it = std::find(m_arrCache.m_locatArr.begin(), m_arrCache.m_locatArr.end(), modify->GetKeyNumber());
                if (it != m_arrCache.m_locatArr.end()) modify->GetLocationData(*it);
            }
            if (--m_nOutstandingModifies == 0) Notify(XSI_MSG_ANYWHERE_MODIFIED, 0);
            break;
        }
        case kTypeAdd:
            // The cache is left alone; the new location appears in it with the next list answer.
            Notify(XSI_MSG_ANYWHERE_ADDED, 0);
            break;
        default:
            app_log(kLogModule, 4, "CAnywhereModel::OnBroadWorksCommandResponse unknown response.\n");
            break;
    }
}

// Reached from the queue and, when no account is set, straight from SetUserIdNPassword. A null
// command is reported as type 0.
void CAnywhereModel::OnRequestError(int actionType, NS_TA::TaskActionErrorType error) {
    RirMsgHandler_NotifyAppEx(false, XSI_MSG_ANYWHERE_ERROR, static_cast<WPARAM>(actionType),
                              static_cast<LPARAM>(error), 0, nullptr);
}

bool CAnywhereModel::OnNetworkException() { return m_pHelper->OnNetworkException(); }

// Only wParam 0 is acted on. g_model is read directly, so the message does not build a model just
// to tell it about the network.
int CAnywhereModel::OnAnywhereNetworkException(RIR_MsgQueueHelper::msgObject& msg) {
    if (msg.wParam == 0 && g_model) g_model->OnNetworkException();
    return 1;
}

// ---- the C entry points ----

namespace {
// Even a getter builds the instance if there is none. A null entry name skips the log line.
CAnywhereModel& Model(const char* entry) {
    if (entry) app_log(kLogModule, 6, "%s\n", entry);
    return *CAnywhereModel::GetInstance();
}
}  // namespace

// A rebuilt model starts without a line, so this has to be called again before its first request.
void AnyWhere_SetLineID(int lineId) { Model(nullptr).SetLineID(lineId); }
int AnyWhere_GetLineID() { return Model(nullptr).GetLineID(); }
void AnyWhere_SetHost(const std::string& host) { Model(nullptr).SetHost(host); }
void AnyWhere_SetTemporalDirPath(const std::string& dir) { Model(nullptr).SetTemporalDirPath(dir); }
bool AnyWhere_RequestAllLocationList() { return Model("AnyWhere_RequestAllLocationList").RequestLocationList(); }
// No result is returned; a request that cannot be queued shows up only as XSI_MSG_ANYWHERE_ERROR.
void AnyWhere_RequestLocationDetail(const std::string& number) {
    Model("AnyWhere_RequestLocationDetail").RequestLocationDetail(number);
}
void AnyWhere_RequestQueryLocationExist(const std::string& number) {
    Model("AnyWhere_RequestQueryLocationExist").RequestQueryLocationExist(number);
}
void AnyWhere_RequestAddLocation(const SAYWLocation& location) {
    Model("AnyWhere_RequestAddLocation").RequestAddLocation(location);
}
void AnyWhere_RequestModifyLocation(const std::string& number, const SAYWLocation& location) {
    Model("AnyWhere_RequestModifyLocation").RequestModifyLocation(number, location);
}
bool AnyWhere_RequestModifyMutilLocations(std::vector<std::string>& numbers, SAYWLocationArray& locations) {
    return Model("AnyWhere_RequestModifyMutilLocations").RequestModifyMutilLocations(numbers, locations);
}
void AnyWhere_RequestDeleteLocation(const std::string& number) {
    Model("AnyWhere_RequestDeleteLocation").RequestDeleteLocation(number);
}
void AnyWhere_RequestDeleteAllLocation() { Model("AnyWhere_RequestDeleteAllLocation").RequestDeleteAllLocation(); }
void AnyWhere_CancelLatestRequest() { Model(nullptr).CancelLatestRequest(); }
void AnyWhere_CancelAllRequest() { Model(nullptr).CancelAllRequest(); }
void AnyWhere_GetAllLocationsQueryResultList(SAYWLocationArray& out) { Model(nullptr).GetAllLocationsQueryResultList(out); }
int AnyWhere_GetCachedLocationCount() { return Model(nullptr).GetCachedLocationCount(); }
bool AnyWhere_GetCachedLocationInfoByNumber(const std::string& number, SAYWLocation& out) {
    return Model(nullptr).GetCachedLocationInfoByNumber(number, out);
}
bool AnyWhere_GetLocationDetailQueryResult(SAYWLocation& out) { return Model(nullptr).GetLocationDetailQueryResult(out); }
bool AnyWhere_CheckNumberExit(const char* number) { return Model(nullptr).CheckNumberExit(number); }
