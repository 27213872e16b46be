#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "Account/Account.h"
#include "DssKey/dsskey_api.h"
#include "dsskey_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

// Call control answers which session holds a key; absent when it is not loaded.
extern "C" __attribute__((weak)) void* talkLogic_GetSessionByDsskey(void* key);

namespace {
std::atomic<int> g_result{0};
std::atomic<bool> g_hooked{false};
// Keys by absolute index; the double owns them.
std::map<int, std::unique_ptr<CDssKey>> g_keys;
bool g_needBlfUpdate = false;

void Hook() {
    if (g_hooked.exchange(true)) return;
    host::AddResetHook([] {
        g_result = 0;
        g_keys.clear();
        g_needBlfUpdate = false;
    });
}

void Rec(const char* name, const CDssKey* key, std::vector<std::pair<std::string, std::string>> args = {}) {
    Hook();
    args.insert(args.begin(), {"key", std::to_string(key->GetDsskeyID())});
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
}

template <class K>
K* Add(int index, std::unique_ptr<K> key) {
    Hook();
    K* raw = key.get();
    g_keys[index] = std::move(key);
    return raw;
}
}  // namespace

CDssKeyLine* doubles::AddLineKey(int index, int account) {
    return Add(index, std::make_unique<CDssKeyLine>(index, account));
}
CDssKeyBindSession* doubles::AddBindKey(int index, DssKey_Type type, const std::string& value, int account) {
    std::unique_ptr<CDssKeyBindSession> key;
    if (type == DT_BLF || type == DT_BLFLIST)
        key = std::make_unique<CDssKeyBLFBase>(type, index);
    else if (type == DT_MEET_ME)
        key = std::make_unique<CDssKeyMeetMeConference>(index);
    else
        key = std::make_unique<CDssKeyBindSession>(type, index);
    key->m_strValue = value;
    key->m_iAccount = account;
    return Add(index, std::move(key));
}
void doubles::RemoveDssKey(int index) {
    Hook();
    g_keys.erase(index);
}
void doubles::SetNeedUpdateBlfList(bool need) {
    Hook();
    g_needBlfUpdate = need;
}

CDssKey::~CDssKey() = default;
void CDssKey::LightCtrl(int lamp, bool flag) {
    Rec("CDssKey::LightCtrl", this, {{"lamp", std::to_string(lamp)}, {"flag", flag ? "1" : "0"}});
}
bool CDssKey::IsStatusCtrlByRemote() const {
    switch (m_eType) {
        case DT_CALLPARK:
        case DT_BLF:
        case DT_SHARELINE:
        case DT_BLFLIST:
            return true;
        default:
            return false;
    }
}

CDssKeyBindSession::~CDssKeyBindSession() = default;
std::string CDssKeyBindSession::GetCallOutNumber() {
    Rec("CDssKeyBindSession::GetCallOutNumber", this);
    return m_strValue;
}
void CDssKeyBindSession::SetTalkStatus(Dsskey_Status status) {
    Rec("CDssKeyBindSession::SetTalkStatus", this, {{"status", std::to_string((int)status)}});
}
void CDssKeyBindSession::ProcessUnbindDsskey() { Rec("CDssKeyBindSession::ProcessUnbindDsskey", this); }

CDssKeyLine::~CDssKeyLine() = default;
void CDssKeyLine::UpdateLineStatus(LINE_STATE state) {
    Rec("CDssKeyLine::UpdateLineStatus", this, {{"state", std::to_string((int)state)}});
}
CDssKeyBLFBase::~CDssKeyBLFBase() = default;
CDssKeyMeetMeConference::~CDssKeyMeetMeConference() = default;

CDssKeyBindSession* CDssKeyManager::GetUnboundLineDsskey(CAccount* account) {
    Hook();
    if (!account) return nullptr;
    for (auto& entry : g_keys) {
        auto* line = dynamic_cast<CDssKeyLine*>(entry.second.get());
        if (!line || line->GetRealBindAccount() != account->GetAccountId()) continue;
        if (talkLogic_GetSessionByDsskey && talkLogic_GetSessionByDsskey(line)) continue;
        return line;
    }
    return nullptr;
}
CDssKey* CDssKeyManager::GetDsskeyInfoByKeyIndex(int index) {
    Hook();
    auto it = g_keys.find(index);
    return it == g_keys.end() ? nullptr : it->second.get();
}
CDssKeyManager* GetDsskeyManagerInstance() {
    static CDssKeyManager manager;
    return &manager;
}

bool dsskey_GetDsskeyValue(void* key, std::string& value) {
    auto* k = static_cast<CDssKey*>(key);
    if (!k) return false;
    switch (k->GetDsskeyType()) {
        case DT_BLF:
        case DT_BLFLIST:
        case DT_TRAN:
        case DT_SPEEDDIAL:
        case DT_MEET_ME:
            value = k->GetValue();
            return true;
        default:
            return false;
    }
}
void dsskey_UpdateStatus(DSSKEYINFO key, int on) {
    Hook();
    host::RecordCall(host::EvKind::Logic, "dsskey_UpdateStatus", {{"key", host::Hex(key)}, {"on", std::to_string(on)}});
}
bool dsskey_IsNeedUpdateBlfList() {
    Hook();
    host::RecordCall(host::EvKind::Logic, "dsskey_IsNeedUpdateBlfList", {{"ret", g_needBlfUpdate ? "1" : "0"}});
    return g_needBlfUpdate;
}
int dsskey_QueryBlfList() {
    Hook();
    g_needBlfUpdate = false;
    host::RecordCall(host::EvKind::Logic, "dsskey_QueryBlfList", {});
    return 1;
}

void doubles::SetEHSCtrlResult(int result) {
    Hook();
    g_result = result;
}

int dsskey_EHSCtrl(int port, int operation) {
    Hook();
    host::RecordCall(host::EvKind::Logic, "dsskey_EHSCtrl",
                     {{"port", std::to_string(port)}, {"op", std::to_string(operation)}});
    return g_result;
}

void dsskey_UpdateDNDLight() { host::RecordCall(host::EvKind::Logic, "dsskey_UpdateDNDLight", {}); }
void dsskey_UpdateFWDLight() { host::RecordCall(host::EvKind::Logic, "dsskey_UpdateFWDLight", {}); }
void dsskey_UpDataCustomFWDLight() { host::RecordCall(host::EvKind::Logic, "dsskey_UpDataCustomFWDLight", {}); }
bool dsskey_UpdateStatusByDNDOrFWDChanged(int account) {
    host::RecordCall(host::EvKind::Logic, "dsskey_UpdateStatusByDNDOrFWDChanged", {{"account", std::to_string(account)}});
    return true;
}
