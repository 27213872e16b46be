#include "BLFList.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "AutoBLFList.h"
#include "Directory/directory_api.h"
#include "DssKeyManager.h"
#include "DssKeyModule.h"
#include "TaskAction/taskaction_api.h"
#include "Talk/talklogic_api.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"
#include "rir/rir_timer.h"

namespace {

const char* const kValuesFile = "/tmp/tmpBLFListValues";
const char* const kHandOverFolder = "/tmp/";
constexpr size_t kMaxEntry = 44;
constexpr size_t kMaxValue = 1759;

// The NOTIFYs of each line in the order they came, and the last one applied
// (GUI thread only).
std::map<int, unsigned>& Issued() {
    static std::map<int, unsigned> m;
    return m;
}
std::map<int, unsigned>& Applied() {
    static std::map<int, unsigned> m;
    return m;
}

void CopyText(char (&to)[100], const std::string& from) {
    size_t n = from.size() < sizeof to - 1 ? from.size() : sizeof to - 1;
    memcpy(to, from.data(), n);
    to[n] = 0;
}

void SendRecords(const QPList<key_status>& records, LPARAM kind) {
    std::vector<key_status> array;
    for (auto* n = records.begin(); n != records.end(); n = n->next) array.push_back(n->value);
    if (array.empty()) return;
    RirMsgHandler_NotifyAppEx(false, PHONE_MSG_KEY_STATUS_UPDATE, 0, kind, (int)(array.size() * sizeof(key_status)),
                              array.data());
}

}  // namespace

// The records of the last update of every line.
QPList<key_status> g_listKeyStatus;

CLocalFileOperation::CLocalFileOperation(const std::string& body, bool bodyInPlace)
    : NS_TA::CLocalFileAction(body), m_bBodyInPlace(bodyInPlace) {}

CLocalFileOperation::~CLocalFileOperation() = default;

bool CLocalFileOperation::Read() {
    if (!m_bBodyInPlace) return NS_TA::CLocalFileAction::Read();
    SetFileContent(m_strFilePath);
    SetFilePath("");
    DSSKEY_INFO("CLocalFileOperation:: Parse BLF List\n");
    m_bParsed = m_parser.Parse(m_strFileContent.data(), m_strFileContent.size()) == 1;
    return m_bParsed;
}

bool BLFList_IsHandOverFile(const std::string& path) {
    if (path.compare(0, strlen(kHandOverFolder), kHandOverFolder) != 0) return false;
    if (path.find("..") != std::string::npos) return false;
    return plat_fs::Exists(path.c_str()) && !plat_fs::IsDir(path.c_str());
}

char* CDssKeyManager::GetBLFListDataInExtra(msgObject& msg) {
    const char* extra = (const char*)msg.GetExtraData();
    int size = msg.GetExtraSize();
    if (!extra || size <= 0) return nullptr;
    // Within the data's size; an unterminated text ends with it.
    std::string text(extra, strnlen(extra, (size_t)size));
    std::string body;
    if (msg.lParam != 0) {
        if (!BLFList_IsHandOverFile(text)) {
            DSSKEY_WARN("BLF list file refused: %s\n", text.c_str());
            return nullptr;
        }
        if (!plat_fs::ReadFile(text.c_str(), body)) return nullptr;
        DSSKEY_INFO("dsskey: Load xml from %s\n", text.c_str());
        if (msg.lParam == 1) plat_fs::Remove(text.c_str());
    } else {
        body = text;
    }
    if (body.empty()) return nullptr;
    char* out = new char[body.size() + 1];
    memcpy(out, body.data(), body.size());
    out[body.size()] = 0;
    return out;
}

int CDssKeyManager::OnBlfListNotify(msgObject& msg) {
    int answer = QueueBlfList(msg);
    msg.ReplyMessage(answer);
    return answer;
}

int CDssKeyManager::QueueBlfList(msgObject& msg) {
    DSSKEY_INFO("[DSSKEY]: PHONE_MSG_BLF_LIST_UPDATE\n");
    if (msg.lParam == 2) {
        DSSKEY_INFO("Unbound ALL BLFList\n");
        ResetBlfListByLineId((int)msg.wParam);
        return 0;
    }
    char* body = GetBLFListDataInExtra(msg);
    if (!body) return 1;
    int line = (int)msg.wParam;
    auto* action = new CLocalFileOperation(body, true);
    action->SetBLFListLine(line);
    action->SetSequence(++Issued()[line]);
    action->AddRef();
    action->SetRead(true);
    action->SetSync(false);
    action->SetCallback(this);
    TaskAction_ExecAction(action);
    rirSleep(100);
    delete[] body;
    return 1;
}

void CDssKeyManager::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    auto* op = dynamic_cast<CLocalFileOperation*>(action);
    if (!op) return;
    int line = op->GetBLfListLine();
    unsigned& applied = Applied()[line];
    if (op->GetSequence() < applied) {
        DSSKEY_WARN("BLF list of line %d: a late NOTIFY (%u after %u) dropped\n", line, op->GetSequence(), applied);
    } else if (!op->IsParsed()) {
        applied = op->GetSequence();
        DSSKEY_WARN("BLF list of line %d: no readable resource list, dropped\n", line);
    } else {
        applied = op->GetSequence();
        UpDateBlfListRemoteStatus(line, op->GetBLFListParse());
        // Writer 1 replaces the whole file.
        rirWriteBinFile(kValuesFile, "", 0);
        WriteBlfListValuesToTmp(0, 0);
        WriteBlfListValuesToTmp(1, 0);
        WriteBlfListValuesToTmp(2, 0);
    }
    // The reference taken when it was queued; the hand-back drops its own.
    action->SetCreatFlag(true);
    action->Release();
}

void CDssKeyManager::UpDateBlfListRemoteStatus(int lineId, CBLFListParse* parser) {
    DSSKEY_INFO("UpDateBlfListRemoteStatus, line id = %d\n", lineId);
    if (!parser) return;
    bool enabled = configParser_GetConfigInt("AutoBlfListEnable") != 0;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(lineId);
    if (account && !account->IsAccountUsable()) {
        DSSKEY_INFO("account is not usable\n");
        return;
    }
    bool inCall = enabled && talkLogic_SessionExist(false);
    if (enabled) AutoBLFList_SetUpdateLaterFlag(inCall);
    bool full = parser->IfFullList() != 0;
    if (enabled && !inCall) {
        AutoBLFList_AutoSetBLFList(lineId, parser);
        if (full) AutoBLFList_UnboundBLFlist(0);
        AutoBLFList_UpdateBlfListDsskey(0);
        BLFList_PostKeyStatusUpdateMsg(lineId, parser);
        return;
    }
    if (enabled) {
        // Placed when the last call ends; the keys already there follow below.
        CAutoBLFList::GetInstance()->AutoSetBLFList(lineId, parser);
        if (full) CAutoBLFList::GetInstance()->SetUnboundLaterFlag(1);
    }
    std::map<std::string, bool> taken;
    int index = 0;
    for (auto& entry : m_mapModules) {
        CDssKeyModule* module = entry.second;
        if (!module) continue;
        for (int k = 0; k < module->GetAllDsskeyNum(); ++k) {
            auto* key = dynamic_cast<CDssKeyBLFList*>(module->GetDSSKey(k, false));
            if (!key || key->GetDsskeyType() != DT_BLFLIST) continue;
            DSSKEY_INFO("BLF List index = %d\n", k);
            if (key->GetLineID() != lineId) continue;
            BLF_DATE* member = nullptr;
            if (full) {
                // A user with several calls takes one key.
                while ((member = parser->GetInfo(index)) && taken.count(member->strUser)) ++index;
            } else {
                // Partial lists go by value, whatever the order.
                for (int i = 0; (member = parser->GetInfo(i)); ++i)
                    if (member->strUser == key->GetValue()) break;
            }
            if (!member) {
                if (full) key->ResetDsskeyInfo();
                continue;
            }
            DSSKEY_INFO("BLF List: label = %s, value = %s, extension = %s, status = %d\n", member->strName.c_str(),
                        member->strUser.c_str(), member->strExt.c_str(), member->nStatus);
            key->SetLabel(member->strName);
            key->SetValue(member->strUser);
            key->SetExt(member->strExt);
            key->SetRemoteName(BlfText(member->strRemoteDisplay.c_str()));
            key->UpdateRemoteStatus(parser->GetStatus(BlfText(member->strUser.c_str())));
            if (full) {
                taken[member->strUser] = true;
                ++index;
            }
        }
    }
    BLFList_PostKeyStatusUpdateMsg(lineId, parser);
}

void CDssKeyManager::WriteBlfListValuesToTmp(int moduleType, int) {
    const char* name = moduleType == DMT_LINEKEY_MODULE ? "LineKey" : moduleType == DMT_MEMKEY_MODULE ? "MemKey" : nullptr;
    CDssKeyModule* module = name ? GetDssKeyModule((DSSKEY_MODULE_TYPE)moduleType, -1) : nullptr;
    if (!module) return;
    std::string value;
    for (int k = 0; k < module->GetAllDsskeyNum(); ++k) {
        CDssKey* key = module->GetDSSKey(k, false);
        if (!key || key->GetDsskeyType() != DT_BLFLIST || key->GetValue().empty()) continue;
        std::string entry = std::to_string(k + 1) + "=" + key->GetValue();
        if (entry.size() > kMaxEntry - 1) entry.resize(kMaxEntry - 1);
        entry += "$";
        if (value.size() + entry.size() > kMaxValue) break;
        value += entry;
    }
    rirSetProfileString(kValuesFile, "BLFListValue", name, value.c_str());
}

std::string BLFList_GetNameFromContact(const char* number) {
    if (!number || !*number) return "";
    std::string name = Directory_GetContactNameByNumber(number);
    if (name.empty() && configParser_GetConfigInt("SearchNameFromRemoteSwitch") != 0)
        name = Directory_GetRemoteContactNameByNumber(number);
    return name;
}

int BLFList_PostKeyStatusUpdateMsg(int lineId, CBLFListParse* parser) {
    DSSKEY_INFO("BLFList_PostKeyStatusUpdateMsg(nLineID[%d])\n", lineId);
    if (!parser) return 0;
    // Only this line's records are replaced: the others stay for a reset.
    for (auto* n = g_listKeyStatus.begin(); n != g_listKeyStatus.end();)
        n = n->value.line == lineId ? g_listKeyStatus.erase(n) : n->next;
    QPList<key_status> fresh;
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    for (int abs = 0; abs < manager->GetAllDsskeyNum(); ++abs) {
        auto* key = dynamic_cast<CDssKeyBLFList*>(manager->GetDsskeyInfoByKeyIndex(abs));
        if (!key || key->GetDsskeyType() != DT_BLFLIST || key->GetLineID() != lineId) continue;
        for (int i = 0; BLF_DATE* m = parser->GetInfo(i); ++i) {
            if (m->strUser != key->GetValue() || m->strName != key->GetLabel()) continue;
            key_status r = {};
            r.key = abs;
            r.line = lineId;
            r.status = m->nStatus;
            std::string name = BLFList_GetNameFromContact(m->strUser.c_str());
            if (name.empty()) name = BLFList_GetNameFromContact(m->strExt.c_str());
            if (name.empty()) name = m->strName;
            std::string remote = BLFList_GetNameFromContact(m->strRemoteUser.c_str());
            if (remote.empty()) remote = m->strRemoteDisplay;
            CopyText(r.name, name);
            CopyText(r.remote, remote);
            fresh.push_back(r);
        }
    }
    if (fresh.size() == 0) return 0;
    SendRecords(fresh, 1);
    for (auto* n = fresh.begin(); n != fresh.end(); n = n->next) g_listKeyStatus.push_back(n->value);
    return 1;
}

char* GetBlfListValues(int type, int index) {
    CDssKeyModule* module = nullptr;
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    if (type == 0) module = manager->GetDssKeyModule(DMT_LINEKEY_MODULE, -1);
    // No expansion module is attached before their driver exists.
    else if (type == 1) module = manager->GetDssKeyModule(DMT_MEMKEY_MODULE, -1);
    (void)index;
    if (!module) return nullptr;
    std::string text;
    for (int k = 0; k < module->GetAllDsskeyNum(); ++k) {
        CDssKey* key = module->GetDSSKey(k, false);
        if (!key || key->GetDsskeyType() != DT_BLFLIST || key->GetValue().empty()) continue;
        auto* member = dynamic_cast<CDssKeyBLFList*>(key);
        text += std::to_string(k + 1) + "?=" + key->GetValue() + "?=" + key->GetLabel() + "?=" +
                (member ? member->GetExtension() : std::string()) + "$";
    }
    char* out = new (std::nothrow) char[text.size() + 1];
    if (!out) {
        printf("CDssKeyManager::GetBlfListValues new failed!");
        return nullptr;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int OnQueryBlflist(msgObject& msg) {
    char* text = GetBlfListValues((int)msg.wParam, (int)msg.lParam);
    if (text) {
        rirWriteBinFile(kValuesFile, text, (int)strlen(text));
        delete[] text;
    } else {
        rirWriteBinFile(kValuesFile, " ", 1);
    }
    msg.ReplyMessage(1);
    return 1;
}

int OnBlfConfigChange(msgObject& msg) {
    DSSKEY_INFO("[BLFlistProcessor]: Receive Msg[PHONE_MSG_WEB_BLFLISTCONFIG_CHANGE]\n");
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    for (int abs = 0; abs < manager->GetAllDsskeyNum(); ++abs) {
        CDssKey* key = manager->GetDsskeyInfoByKeyIndex(abs);
        if (!key) continue;
        int type = key->GetDsskeyType();
        if (type == DT_BLFLIST || type == DT_BLF || type == DT_INTERCOM) {
            if (auto* blf = dynamic_cast<CDssKeyBLFBase*>(key)) blf->ForceUpdate(1, 1);
        } else if (type == DT_CALLPARK) {
            if (auto* park = dynamic_cast<CDssKeyCallPark*>(key)) park->ForceUpdate(1, 1);
        }
    }
    msg.ReplyMessage(1);
    return 1;
}

int BLFList_OnNetworkException(msgObject& msg) {
    DSSKEY_INFO("BLFList_OnNetworkException(wParam[%d], lParam[%d])\n", (int)msg.wParam, (int)msg.lParam);
    msg.ReplyMessage(1);
    if (msg.wParam != 0) return 1;
    for (auto* n = g_listKeyStatus.begin(); n != g_listKeyStatus.end(); n = n->next) n->value.status = 0;
    SendRecords(g_listKeyStatus, 0);
    g_listKeyStatus.clear();
    return 1;
}

void BLFList_RegisterMSGHandler() {
    // A key manager that starts numbers each line's NOTIFYs afresh.
    Issued().clear();
    Applied().clear();
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_QUERY_BLFLIST, PHONE_MSG_QUERY_BLFLIST, OnQueryBlflist);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_WEB_BLFLISTCONFIG_CHANGE, PHONE_MSG_WEB_BLFLISTCONFIG_CHANGE,
                                    OnBlfConfigChange);
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_NETWORK_EXCEPTION, BROAD_MSG_NETWORK_EXCEPTION,
                                    BLFList_OnNetworkException);
}
