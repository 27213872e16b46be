// The configuration store over the key table and the INI files.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

#include "config/config_mapper.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/host.h"
#include "host/log.h"
#include "host/recorder.h"
#include "host/stimulus.h"
#include "key_table.h"
#include "msgdefs/msgdefs.h"
#include "password/pw_data.h"
#include "plat/plat_ini.h"

namespace plat_config {

namespace {

// Accounts 0 to 6 have account files; other ids (the PSTN account -2)
// must not create files that the account search would then load.
const int kAccountFiles = 7;

// An INI file as the keys living in it last found it: the generation of its
// document at the first look in an epoch. A key that read that generation
// needs no look of its own in the same epoch.
struct FileCheck {
    uint64_t epoch = 0;
    uint64_t gen = 0;  // 0: the file could not be used or read
};

// A key name as resolved, with the value last read for it.
struct Cached {
    std::string name;
    const KeyRow* row = nullptr;
    bool inMemory = true;
    std::string file;
    FileCheck* check = nullptr;  // of file; null for keys kept in memory
    uint64_t epoch = 0;  // stimulus epoch of the last check; 0: read again
    uint64_t gen = 0;    // generation of the INI document the value came from
    std::string text;    // effective value: int rows in decimal
    int number = 0;
};

struct Store {
    std::mutex mu;
    std::vector<KeyRow> rows;
    size_t builtInRows = 0;  // rows past this one were added by a test
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::string, std::string> memory;  // keys without a file
    // Views into Cached::name, so a read looks up the caller's text as it is.
    std::unordered_map<std::string_view, std::unique_ptr<Cached>> cache;
    std::unordered_map<std::string, FileCheck> files;  // by logical path, cleared with the cache
    std::set<std::string> warned;
    std::set<std::string> expected;  // unknown keys a test declared
    bool strict = false;
    std::vector<std::unique_ptr<CIniConfigInfo>> mapper;  // never cleared: callers keep the pointers
};

void ResetStore();

Store* NewStore() {
    auto* s = new Store();
    std::vector<std::string> errors;
    s->rows = ParseKeyTables(errors);
    for (size_t i = 0; i < s->rows.size(); ++i) s->byName[s->rows[i].name] = i;
    s->builtInRows = s->rows.size();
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
    St().cache.clear();
    St().files.clear();
    St().warned.clear();
    St().expected.clear();
    for (size_t i = St().builtInRows; i < St().rows.size(); ++i) St().byName.erase(St().rows[i].name);
    St().rows.resize(St().builtInRows);
}

// Account ids as account file names take them: no sign but "-" and no
// leading zero ("03" is not account 3).
bool ParseId(const std::string& s, int& id) {
    if (s.empty() || s.size() > 6) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i >= s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return false;
    if (s[i] == '0' && (s.size() > i + 1 || i == 1)) return false;
    id = std::stoi(s);
    return true;
}

// The row a name leads to; null for an unknown key. Lock held.
std::unique_ptr<Cached> Resolve(const std::string& name) {
    Store& s = St();
    auto c = std::make_unique<Cached>();
    c->name = name;
    auto it = s.byName.find(name);
    if (it != s.byName.end()) {
        // The bare name of a per-account key is no key: the caller forgot
        // the account.
        if (s.rows[it->second].perAccount) return nullptr;
        c->row = &s.rows[it->second];
        c->inMemory = false;
        c->file = c->row->file;
        return c;
    }
    size_t at = name.rfind('@');
    int id = 0;
    if (at == std::string::npos || !ParseId(name.substr(at + 1), id)) return nullptr;
    it = s.byName.find(name.substr(0, at));
    if (it == s.byName.end() || !s.rows[it->second].perAccount) return nullptr;
    c->row = &s.rows[it->second];
    c->inMemory = id < 0 || id >= kAccountFiles;
    c->file = c->row->file;
    c->file.replace(c->file.find("<id>"), 4, std::to_string(id));
    return c;
}

// Lock mode: the phone's own setting in its INI file, not a store key, so the
// tool that switches the files and the store agree on it.
bool LockMode() {
    std::string v;
    return plat_ini::Get("/config/user/user.ini", "PhoneSetting", "EnLock", v) && plat_ini::ParseInt(v, 0) != 0;
}

// A secret row's stored text as the callers see it: in lock mode an
// enciphered value reads in clear; one that does not decrypt is an old clear
// value and reads as it stands.
bool Reveal(const KeyRow& row, const std::string& raw, std::string& clear) {
    if (!row.secret || row.isInt || raw.compare(0, 3, "v1:") != 0 || !LockMode()) return false;
    char buf[PW_DATA_MAX];
    if (pw_data_decrypt(raw.c_str(), buf) != 0) return false;
    clear = buf;
    std::fill(buf, buf + sizeof buf, '\0');
    return true;
}

void Take(Cached& c, const std::string& raw) {
    c.number = plat_ini::ParseInt(raw, c.row->defInt);
    if (c.row->isInt)
        c.text = std::to_string(c.number);
    else if (!Reveal(*c.row, raw, c.text))
        c.text = raw;
}

// The key's value from its INI file (recheck: as the file is now, not as
// this epoch first found it). Lock held.
void ReadFile(Cached& c, bool recheck) {
    std::string v;
    switch (plat_ini::GetIfChanged(c.file, c.row->section, c.row->key, c.gen, v, recheck)) {
        case plat_ini::Lookup::Unchanged: break;
        case plat_ini::Lookup::Found: Take(c, v); break;
        case plat_ini::Lookup::Missing: Take(c, c.row->def); break;
    }
    c.check->epoch = host::StimulusEpoch();
    c.check->gen = c.gen;
}

// The entry of a known key with its value current: the file is checked once
// per stimulus epoch. Null for an unknown key. Lock held.
Cached* Lookup(const char* key) {
    Store& s = St();
    std::string_view name(key ? key : "");
    auto it = s.cache.find(name);
    Cached* c;
    if (it != s.cache.end()) {
        c = it->second.get();
    } else {
        std::unique_ptr<Cached> made = Resolve(std::string(name));
        if (!made) return nullptr;  // unknown names are not kept
        c = made.get();
        if (!c->inMemory) c->check = &s.files[c->file];
        s.cache.emplace(std::string_view(c->name), std::move(made));
    }
    uint64_t epoch = host::StimulusEpoch();
    if (c->epoch == epoch) return c;
    FileCheck* f = c->check;
    if (c->inMemory) {
        auto m = s.memory.find(c->name);
        Take(*c, m != s.memory.end() ? m->second : c->row->def);
    } else if (c->epoch != 0 && f->epoch == epoch && f->gen != 0 && f->gen == c->gen) {
        // Another key of the file looked at it in this epoch: same document.
    } else {
        ReadFile(*c, false);
    }
    c->epoch = epoch;
    return c;
}

// An access to a key the table lacks: logged once, and a failure in strict
// mode unless declared. After the lock is released.
void Unknown(const std::string& name) {
    bool first, fail;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        first = St().warned.insert(name).second;
        fail = first && St().strict && !St().expected.count(name);
    }
    if (first) host::LogLine("config", 4, "unknown configuration key \"" + name + "\" (reads 0 or \"\")");
    if (fail) host::Fail("unknown configuration key \"" + name + "\": add its row to the key table");
}

const std::string kEmpty;

// Calls f(text, number) with the value of the key.
template <class F>
auto WithValue(const char* key, bool quietUnknown, F f) {
    std::unique_lock<std::mutex> lk(St().mu);
    Cached* c = Lookup(key);
    if (!c) {
        lk.unlock();
        if (!quietUnknown) Unknown(key ? key : "");
        return f(kEmpty, 0);
    }
    if (c->row->secret) host::AddSecret(c->text);
    return f(c->text, c->number);
}

// value: the text to store; isNumber: it came from an int setter.
int Put(const char* key, const std::string& value, bool isNumber, bool record) {
    std::string name = key ? key : "";
    std::string text = plat_ini::OneLine(value), error;
    bool changed = false, known, secret;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        Cached* c = Lookup(key);
        known = c != nullptr;
        secret = c ? c->row->secret : plat_ini::SecretKeyName(name);
        if (c && c->row->isInt && !isNumber && plat_ini::ParseInt(text, 1) != plat_ini::ParseInt(text, 0)) {
            // Two defaults tell a text without digits from a number.
            error = "configuration key " + name + " takes a number, not \"" + text + "\"";
        } else if (c) {
            if (c->row->isInt) text = std::to_string(plat_ini::ParseInt(text, 0));
            // Another process may have rewritten the file since this epoch's
            // look: the value in force is what the file holds now.
            if (!c->inMemory) ReadFile(*c, true);
            changed = c->text != text;
        }
        if (changed && c->inMemory) {
            St().memory[name] = text;
            Take(*c, text);
            host::NoteStimulus();
        } else if (changed) {
            std::string stored = text;
            char sealed[PW_DATA_MAX];
            if (c->row->secret && !c->row->isInt && LockMode()) {
                // Never stored in clear while locked: a value that cannot be
                // enciphered is refused.
                if (pw_data_encrypt(text.c_str(), sealed) != 0) {
                    error = "cannot encipher configuration key " + name + "; it keeps its stored value";
                    changed = false;
                } else {
                    stored = sealed;
                }
            }
            if (changed) {
                plat_ini::SetResult r = plat_ini::Set(c->file, c->row->section, c->row->key, stored, true, true);
                if (!r.ok)
                    error = "cannot store configuration key " + name + " in " + c->file;
                else if (!r.saved)
                    error = "saving " + c->file + " failed; " + name + " keeps its stored value";
                changed = r.ok && r.saved;
            }
            std::fill(sealed, sealed + sizeof sealed, '\0');
            c->epoch = 0;
        }
    }
    if (secret) host::AddSecret(text);
    if (!known) Unknown(name);
    if (!error.empty()) host::LogLine("config", 3, error);
    if (record) {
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

int configParser_GetConfigInt(const char* key) {
    return plat_config::WithValue(key, false, [](const std::string&, int n) { return n; });
}

std::string configParser_GetConfigString(const char* key) {
    return plat_config::WithValue(key, false, [](const std::string& t, int) { return t; });
}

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

int GetInt(const std::string& key) {
    return plat_config::WithValue(key.c_str(), true, [](const std::string&, int n) { return n; });
}

std::string GetString(const std::string& key) {
    return plat_config::WithValue(key.c_str(), true, [](const std::string& t, int) { return t; });
}

void Reset() { plat_config::ResetStore(); }

void SetStrictKeys(bool on) {
    std::lock_guard<std::mutex> lk(plat_config::St().mu);
    plat_config::St().strict = on;
}

bool AddKeyRow(const std::string& row, std::string* why) {
    std::vector<plat_config::TableFile> files = plat_config::BuiltInTables();
    std::lock_guard<std::mutex> lk(plat_config::St().mu);
    plat_config::Store& s = plat_config::St();
    // The rows added before, then the new one: a clash with any is refused.
    std::string added;
    for (size_t i = s.builtInRows; i < s.rows.size(); ++i) {
        const plat_config::KeyRow& r = s.rows[i];
        added += r.name + "\t" + (r.isInt ? "int" : "string") + "\t" + r.def + "\t" + r.file + "\t" + r.section +
                 "\t" + r.key + "\t" + (r.perAccount ? "1" : "0") + "\t" + (r.secret ? "1" : "0") + "\n";
    }
    files.push_back({"added rows", added.c_str()});
    files.push_back({"test row", row.c_str()});
    std::vector<std::string> errors;
    std::vector<plat_config::KeyRow> rows = plat_config::ParseKeyTable(files, errors);
    if (!errors.empty() || rows.size() != s.rows.size() + 1) {
        if (why) *why = errors.empty() ? std::string("no row") : errors.front();
        return false;
    }
    // Cached values point into the rows, which may move.
    s.cache.clear();
    s.rows.push_back(rows.back());
    s.byName[rows.back().name] = s.rows.size() - 1;
    return true;
}

void ExpectUnknownKey(const std::string& key) {
    std::lock_guard<std::mutex> lk(plat_config::St().mu);
    plat_config::St().expected.insert(key);
}

}  // namespace hostcfg
