// The configuration store over the key table and the INI files.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "config/config_mapper.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/host.h"
#include "host/log.h"
#include "host/recorder.h"
#include "key_table.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_ini.h"

namespace plat_config {

namespace {

// Accounts 0 to 6 have account files; other ids (the PSTN account -2)
// must not create files that the account search would then load.
const int kAccountFiles = 7;

struct Store {
    std::mutex mu;
    std::vector<KeyRow> rows;
    std::unordered_map<std::string, size_t> byName;
    std::map<std::string, std::string> memory;  // keys without a file
    std::set<std::string> warned;
    std::vector<std::unique_ptr<CIniConfigInfo>> mapper;  // never cleared: callers keep the pointers
};

void ResetStore();

Store* NewStore() {
    auto* s = new Store();
    std::vector<std::string> errors;
    s->rows = ParseKeyTable(kKeyTable, errors);
    for (size_t i = 0; i < s->rows.size(); ++i) s->byName[s->rows[i].name] = i;
    for (const KeyRow& r : s->rows) {
        if (!r.secret) continue;
        auto info = std::make_unique<CIniConfigInfo>();
        info->strDefault = r.def;
        info->strFile = r.file;
        info->strSection = r.section;
        info->strKey = r.key;
        info->bPerAccount = r.perAccount;
        info->bEncrypt = true;
        s->mapper.push_back(std::move(info));
    }
    host::AddResetHook(ResetStore);
    for (const std::string& e : errors) host::Fail("configuration key table, " + e);
    return s;
}

Store& St() {
    static Store* s = NewStore();
    return *s;
}

void ResetStore() {
    std::lock_guard<std::mutex> lk(St().mu);
    St().memory.clear();
    St().warned.clear();
}

// Where a key name leads.
struct Target {
    const KeyRow* row = nullptr;  // null: unknown key
    bool inMemory = true;
    std::string file;
};

bool ParseId(const std::string& s, int& id) {
    if (s.empty() || s.size() > 6) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i >= s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return false;
    id = std::stoi(s);
    return true;
}

// Lock held.
Target Resolve(const std::string& name) {
    Target t;
    Store& s = St();
    auto it = s.byName.find(name);
    if (it != s.byName.end()) {
        // The bare name of a per-account key is no key: the caller forgot
        // the account.
        if (s.rows[it->second].perAccount) return t;
        t.row = &s.rows[it->second];
        t.inMemory = false;
        t.file = t.row->file;
        return t;
    }
    size_t at = name.rfind('@');
    int id = 0;
    if (at == std::string::npos || !ParseId(name.substr(at + 1), id)) return t;
    it = s.byName.find(name.substr(0, at));
    if (it == s.byName.end() || !s.rows[it->second].perAccount) return t;
    t.row = &s.rows[it->second];
    t.inMemory = id < 0 || id >= kAccountFiles;
    t.file = t.row->file;
    t.file.replace(t.file.find("<id>"), 4, std::to_string(id));
    return t;
}

// The effective text: stored or default. Lock held.
std::string Effective(const std::string& name, const Target& t) {
    if (t.inMemory) {
        auto m = St().memory.find(name);
        if (m != St().memory.end()) return m->second;
        return t.row ? t.row->def : "";
    }
    std::string v;
    return plat_ini::Get(t.file, t.row->section, t.row->key, v) ? v : t.row->def;
}

int EffectiveInt(const std::string& name, const Target& t) {
    int def = t.row ? t.row->defInt : 0;
    return plat_ini::ParseInt(Effective(name, t), def);
}

bool Secret(const std::string& name, const Target& t) {
    return t.row ? t.row->secret : plat_ini::SecretKeyName(name);
}

// Once per name, after the lock is released.
std::string UnknownWarning(const std::string& name, const Target& t) {
    if (t.row || !St().warned.insert(name).second) return "";
    return "unknown configuration key \"" + name + "\" (kept in memory only)";
}

struct Read {
    std::string text;
    int number = 0;
    std::string warning;
};

Read Get(const char* key, bool logUnknown) {
    Read r;
    std::string name = key ? key : "";
    bool secret;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        Target t = Resolve(name);
        r.number = EffectiveInt(name, t);
        r.text = t.row && t.row->isInt ? std::to_string(r.number) : Effective(name, t);
        secret = Secret(name, t);
        if (logUnknown) r.warning = UnknownWarning(name, t);
    }
    if (secret) host::AddSecret(r.text);
    if (!r.warning.empty()) host::LogLine("config", 4, r.warning);
    return r;
}

// value: the text to store; isNumber: it came from an int setter.
int Put(const char* key, const std::string& value, bool isNumber, bool record) {
    std::string name = key ? key : "";
    std::string text = plat_ini::OneLine(value), warning, error;
    bool changed = false, secret = false, write = true;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        Target t = Resolve(name);
        warning = UnknownWarning(name, t);
        secret = Secret(name, t);
        if (t.row && t.row->isInt) {
            // Two defaults tell a text without digits from a number.
            int v = plat_ini::ParseInt(text, 0);
            if (!isNumber && plat_ini::ParseInt(text, 1) != v) {
                error = "configuration key " + name + " takes a number, not \"" + text + "\"";
                write = false;
            } else {
                text = std::to_string(v);
                changed = EffectiveInt(name, t) != v;
            }
        } else if (!t.row && isNumber) {
            changed = EffectiveInt(name, t) != plat_ini::ParseInt(text, 0);
        } else {
            changed = Effective(name, t) != text;
        }
        if (write && changed) {
            if (t.inMemory) {
                St().memory[name] = text;
            } else {
                plat_ini::SetResult r = plat_ini::Set(t.file, t.row->section, t.row->key, text, true, true);
                if (!r.ok)
                    error = "cannot store configuration key " + name + " in " + t.file;
                else if (!r.saved)
                    error = "saving " + t.file + " failed; " + name + " is kept in memory";
                changed = r.ok;
            }
        }
    }
    if (secret) host::AddSecret(text);
    if (!warning.empty()) host::LogLine("config", 4, warning);
    if (!error.empty()) host::LogLine("config", 3, error);
    if (record && write) {
        host::Event e;
        e.kind = host::EvKind::Config;
        e.name = name;
        e.text = text;
        e.value = changed ? 1 : 0;
        e.secret = secret;
        host::Record(e);
    }
    return changed ? 1 : 0;
}

}  // namespace

}  // namespace plat_config

int configParser_GetConfigInt(const char* key) { return plat_config::Get(key, true).number; }

std::string configParser_GetConfigString(const char* key) { return plat_config::Get(key, true).text; }

int configParser_SetConfigInt(const char* key, int value) {
    return plat_config::Put(key, std::to_string(value), true, true);
}

int configParser_SetConfigString(const char* key, const char* value) {
    return plat_config::Put(key, value ? value : "", false, true);
}

std::string configParser_GetAccountConfigName(const char* key, int id) {
    return std::string(key ? key : "") + "@" + std::to_string(id);
}

bool CConfigMapper::GetAllEncryptConfig(std::list<CIniConfigInfo*>& out) {
    plat_config::Store& s = plat_config::St();
    std::lock_guard<std::mutex> lk(s.mu);
    for (const auto& info : s.mapper) out.push_back(info.get());
    return true;
}

namespace hostcfg {

void Set(const std::string& key, int value) {
    plat_config::Put(key.c_str(), std::to_string(value), true, false);
}

void Set(const std::string& key, const std::string& value) {
    plat_config::Put(key.c_str(), value, false, false);
}

void SetAndNotify(const std::string& key, int value, int area, intptr_t lParam) {
    Set(key, value);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, (WPARAM)(intptr_t)area, (LPARAM)lParam);
}

void SetAndNotify(const std::string& key, const std::string& value, int area, intptr_t lParam) {
    Set(key, value);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, (WPARAM)(intptr_t)area, (LPARAM)lParam);
}

int GetInt(const std::string& key) { return plat_config::Get(key.c_str(), false).number; }

std::string GetString(const std::string& key) { return plat_config::Get(key.c_str(), false).text; }

void Reset() { plat_config::ResetStore(); }

}  // namespace hostcfg
