#include "BLFList.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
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

// The BLF-list key, or null for any other: only CDssKeyBLFList has the
// type, so the check stands in for a dynamic_cast per key.
CDssKeyBLFList* AsBlfList(CDssKey* key) {
    return key && key->GetDsskeyType() == DT_BLFLIST ? static_cast<CDssKeyBLFList*>(key) : nullptr;
}

// One notification carries the records as one array.
void SendRecords(const std::vector<key_status>& records, LPARAM kind) {
    if (records.empty()) return;
    RirMsgHandler_NotifyAppEx(false, PHONE_MSG_KEY_STATUS_UPDATE, 0, kind,
                              (int)(records.size() * sizeof(key_status)), records.data());
}

// The members of one list in list order, grouped by user with each user's
// folded status, so that a key finds its members without a walk over the
// list.
class MembersByUser {
public:
    struct Group {
        int first = -1;  // the user's first member; -1: no such user
        int last = -1;
        char folded = CN_BLF_STATUS_UNKOWN;
    };

    explicit MembersByUser(const CBLFListParse& parser) {
        size_t count = (size_t)parser.GetCount();
        size_t slots = 16;
        while (slots < 2 * count) slots <<= 1;
        m_slots.assign(slots, -1);
        m_members.reserve(count);
        m_groups.reserve(count);
        for (auto* n = parser.Begin(); n != parser.End(); n = n->next) {
            int i = (int)m_members.size();
            int& group = m_slots[SlotOf(n->value->strUser)];
            if (group < 0) {
                group = (int)m_groups.size();
                m_groups.push_back({i, i, CN_BLF_STATUS_UNKOWN});
            } else {
                m_members[(size_t)m_groups[(size_t)group].last].next = i;
                m_groups[(size_t)group].last = i;
            }
            m_members.push_back({n->value, group, -1});
            // In list order, as GetStatus folds.
            Adjust((char)n->value->nStatus, m_groups[(size_t)group].folded);
        }
    }

    size_t Count() const { return m_members.size(); }
    BLF_DATE* Member(size_t i) const { return m_members[i].member; }
    const Group& GroupOf(size_t i) const { return m_groups[(size_t)m_members[i].group]; }
    const Group& Of(std::string_view user) const {
        static const Group kNone;
        int group = m_slots[SlotOf(user)];
        return group < 0 ? kNone : m_groups[(size_t)group];
    }
    // The next member of the same user, -1 after the last.
    int Next(int i) const { return m_members[(size_t)i].next; }

private:
    struct Entry {
        BLF_DATE* member;
        int group;
        int next;
    };

    // The user's slot, or the free slot where it would go.
    size_t SlotOf(std::string_view user) const {
        size_t mask = m_slots.size() - 1;
        size_t at = BlfListUserHash(user) & mask;
        while (m_slots[at] >= 0 && Member((size_t)m_groups[(size_t)m_slots[at]].first)->strUser != user)
            at = (at + 1) & mask;
        return at;
    }

    std::vector<int> m_slots;  // group index, -1 when free
    std::vector<Entry> m_members;
    std::vector<Group> m_groups;
};

// Contact names for one update; the remote-phonebook switch is read once.
class ContactNames {
public:
    std::string Of(const std::string& number) {
        if (number.empty()) return "";
        std::string name = Directory_GetContactNameByNumber(number.c_str());
        if (name.empty() && RemoteToo()) name = Directory_GetRemoteContactNameByNumber(number.c_str());
        return name;
    }
    // The same, for the other parties of the calls: the last answer is kept,
    // since the members rung by one caller all name the same party.
    const std::string& OfRemote(const std::string& number) {
        if (!m_bHasRemote || number != m_strRemoteNumber) {
            m_strRemoteName = Of(number);
            m_strRemoteNumber = number;
            m_bHasRemote = true;
        }
        return m_strRemoteName;
    }

private:
    bool RemoteToo() {
        if (m_iRemote < 0) m_iRemote = configParser_GetConfigInt("SearchNameFromRemoteSwitch") != 0;
        return m_iRemote != 0;
    }

    int m_iRemote = -1;
    bool m_bHasRemote = false;
    std::string m_strRemoteNumber, m_strRemoteName;
};

// The text writer 1 last found in the file, with the file's stamp from just
// before that read; trusted only while settled (GUI thread only).
struct KnownValues {
    bool trusted = false;
    plat_fs::Stamp stamp;
    std::string text;
};
KnownValues& Known() {
    static KnownValues known;
    return known;
}

// Writer 1 replaces the whole file; a file that already holds the same text
// is left as it is (its readers find the same bytes), so a NOTIFY that only
// changes statuses writes nothing. Once the file's stamp has settled, an
// unchanged stamp saves reading it again: a write by anyone, a removal or a
// replacement changes it.
void SaveValuesFile(const std::string& text) {
    KnownValues& known = Known();
    bool settled = false;
    plat_fs::Stamp stamp = plat_fs::StampOf(kValuesFile, &settled);
    if (known.trusted && stamp == known.stamp && known.text == text) return;
    known.trusted = false;
    std::string now;
    if (plat_fs::ReadFile(kValuesFile, now) && now == text) {
        // Stamped before the read: a change after it shows in the next stamp.
        known.trusted = settled && stamp.exists;
        known.stamp = stamp;
        known.text = text;
        return;
    }
    // Not trusted after the write: someone may replace the file before a
    // stamp is taken. The next NOTIFY reads it and stamps it.
    if (!plat_fs::WriteFileAtomic(kValuesFile, text)) DSSKEY_WARN("cannot write %s\n", kValuesFile);
}

}  // namespace

// The records of the last update of every line.
QPList<key_status> g_listKeyStatus;

namespace {

int PostKeyStatus(int lineId, const MembersByUser& byUser) {
    DSSKEY_INFO("BLFList_PostKeyStatusUpdateMsg(nLineID[%d])\n", lineId);
    // This line's records are replaced and go last; the other lines' stay
    // for a reset. The old nodes are moved to the end and written over.
    QPList<key_status>& list = g_listKeyStatus;
    auto* const end = list.end();
    auto* reuse = end;
    for (auto* n = list.begin(); n != end && n != reuse;) {
        auto* next = n->next;
        if (n->value.line == lineId) {
            n->prev->removeNext();
            end->prev->insertNext(n);
            if (reuse == end) reuse = n;
        }
        n = next;
    }
    auto take = [&]() -> key_status* {
        QPList<key_status>::_inner_node* node = reuse;
        if (reuse != end)
            reuse = reuse->next;
        else if (list.push_back(key_status{}))
            node = end->prev;
        else
            return nullptr;
        node->value = key_status{};
        return &node->value;
    };
    // What is sent, gathered while each record is written.
    std::vector<key_status> sent;
    sent.reserve(byUser.Count());
    ContactNames names;
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    const int keys = manager->GetAllDsskeyNum();
    for (int abs = 0; abs < keys; ++abs) {
        CDssKeyBLFList* key = AsBlfList(manager->GetDsskeyInfoByKeyIndex(abs));
        if (!key || key->GetLineID() != lineId) continue;
        const MembersByUser::Group& group = byUser.Of(key->GetValue());
        if (group.first < 0) continue;
        const std::string& label = key->GetLabel();
        for (int i = group.first; i >= 0; i = byUser.Next(i)) {
            const BLF_DATE* m = byUser.Member((size_t)i);
            if (m->strName != label) continue;
            key_status* r = take();
            if (!r) continue;
            r->key = abs;
            r->line = lineId;
            r->status = m->nStatus;
            std::string name = names.Of(m->strUser);
            if (name.empty()) name = names.Of(m->strExt);
            const std::string& remote = names.OfRemote(m->strRemoteUser);
            CopyText(r->name, name.empty() ? m->strName : name);
            CopyText(r->remote, remote.empty() ? m->strRemoteDisplay : remote);
            sent.push_back(*r);
        }
    }
    // Fewer records than last time: the rest go.
    while (reuse != end) reuse = list.erase(reuse);
    if (sent.empty()) return 0;
    SendRecords(sent, 1);
    return 1;
}

}  // namespace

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
        ApplyBlfList(line, op->GetBLFListParse());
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
    MembersByUser byUser(*parser);
    size_t next = 0;
    for (auto& entry : m_mapModules) {
        CDssKeyModule* module = entry.second;
        if (!module) continue;
        const int keys = module->GetAllDsskeyNum();
        for (int k = 0; k < keys; ++k) {
            CDssKeyBLFList* key = AsBlfList(module->GetDSSKey(k, false));
            if (!key) continue;
            DSSKEY_INFO("BLF List index = %d\n", k);
            if (key->GetLineID() != lineId) continue;
            BLF_DATE* member = nullptr;
            char folded = CN_BLF_STATUS_UNKOWN;
            if (full) {
                // A user with several calls takes one key: the user's first
                // member; the later ones are passed over.
                while (next < byUser.Count() && byUser.GroupOf(next).first != (int)next) ++next;
                if (next < byUser.Count()) {
                    member = byUser.Member(next);
                    folded = byUser.GroupOf(next).folded;
                }
            } else {
                // Partial lists go by value, whatever the order.
                const MembersByUser::Group& group = byUser.Of(key->GetValue());
                if (group.first >= 0) {
                    member = byUser.Member((size_t)group.first);
                    folded = group.folded;
                }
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
            if (member->strRemoteDisplay != key->GetRemoteName())
                key->SetRemoteName(BlfText(member->strRemoteDisplay.c_str()));
            DSSKEY_INFO("CBLFListParse::GetStatus(strValue = %s): %d\n", member->strUser.c_str(), folded);
            key->UpdateRemoteStatus(folded);
            if (full) ++next;
        }
    }
    PostKeyStatus(lineId, byUser);
}

void CDssKeyManager::ApplyBlfList(int lineId, CBLFListParse* parser) {
    UpDateBlfListRemoteStatus(lineId, parser);
    // Writer 1: the section with one key per existing set, the whole file
    // replaced ("ExtKey" has no set of its type, so nothing is written for
    // the expansion modules).
    std::string text;
    WriteBlfListValuesToTmp(DMT_LINEKEY_MODULE, text);
    WriteBlfListValuesToTmp(DMT_MEMKEY_MODULE, text);
    WriteBlfListValuesToTmp(2, text);
    SaveValuesFile(text);
}

void CDssKeyManager::WriteBlfListValuesToTmp(int moduleType, std::string& text) {
    const char* name = moduleType == DMT_LINEKEY_MODULE ? "LineKey" : moduleType == DMT_MEMKEY_MODULE ? "MemKey" : nullptr;
    CDssKeyModule* module = name ? GetDssKeyModule((DSSKEY_MODULE_TYPE)moduleType, -1) : nullptr;
    if (!module) return;
    const int keys = module->GetAllDsskeyNum();
    if (text.empty()) text = "[BLFListValue]\n";
    text.reserve(text.size() + 16 + std::min<size_t>(kMaxValue, (size_t)keys * 12));
    text += name;
    text += '=';
    const size_t value = text.size();
    for (int k = 0; k < keys; ++k) {
        CDssKey* key = module->GetDSSKey(k, false);
        if (!key || key->GetDsskeyType() != DT_BLFLIST) continue;
        const std::string& keyValue = key->GetValue();
        if (keyValue.empty()) continue;
        const size_t entry = text.size();
        char number[16];
        text.append(number, std::to_chars(number, number + sizeof number, k + 1).ptr - number);
        text += '=';
        text += keyValue;
        if (text.size() - entry > kMaxEntry - 1) text.resize(entry + kMaxEntry - 1);
        text += '$';
        if (text.size() - value > kMaxValue) {
            text.resize(entry);
            break;
        }
    }
    // A line holds one value: line breaks become blanks, as the INI writer does.
    for (size_t i = value; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
    text += '\n';
}

std::string BLFList_GetNameFromContact(const char* number) { return ContactNames().Of(number ? number : ""); }

int BLFList_PostKeyStatusUpdateMsg(int lineId, CBLFListParse* parser) {
    if (!parser) {
        DSSKEY_INFO("BLFList_PostKeyStatusUpdateMsg(nLineID[%d])\n", lineId);
        return 0;
    }
    return PostKeyStatus(lineId, MembersByUser(*parser));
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
    std::vector<key_status> reset;
    for (auto* n = g_listKeyStatus.begin(); n != g_listKeyStatus.end(); n = n->next) {
        n->value.status = 0;
        reset.push_back(n->value);
    }
    SendRecords(reset, 0);
    g_listKeyStatus.clear();
    return 1;
}

void BLFList_RegisterMSGHandler() {
    // A key manager that starts numbers each line's NOTIFYs afresh.
    Issued().clear();
    Applied().clear();
    Known() = KnownValues();
    // Nor has it reported any key yet.
    g_listKeyStatus.clear();
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_QUERY_BLFLIST, PHONE_MSG_QUERY_BLFLIST, OnQueryBlflist);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_WEB_BLFLISTCONFIG_CHANGE, PHONE_MSG_WEB_BLFLISTCONFIG_CHANGE,
                                    OnBlfConfigChange);
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_NETWORK_EXCEPTION, BROAD_MSG_NETWORK_EXCEPTION,
                                    BLFList_OnNetworkException);
}
