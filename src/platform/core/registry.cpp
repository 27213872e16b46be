// RIR registry and profile functions over the platform's INI documents.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "host/log.h"
#include "host/recorder.h"
#include "ini_doc.h"
#include "ini_store.h"
#include "rir/rir_registry.h"

namespace RIR_RegistryHelper {
// Reads and writes INI values for callers who name a file and section, either once through a
// handle or again in each call. A handle holds just those names; the values stay in the plat_ini
// store and are looked up each time. Reads pass through Read or ReadInt, and CopyOut fills the
// caller's buffer. Writes pass through Write, which checks the names, stores the value and records
// an event. The setters that take a handle leave the change in memory until registryFlush, while
// the rirSet functions save at once.
class regSection {
public:
    std::string file, section;
};
// Remembers just the file name. The profile functions that read and write values take a file name
// instead of this handle.
class regProfile {
public:
    std::string file;
};
}  // namespace RIR_RegistryHelper

using RIR_RegistryHelper::regProfile;
using RIR_RegistryHelper::regSection;

namespace {

// The mutex guards the two maps. The names inside a handle are set when it is created and not
// changed afterwards, so they are read without it.
struct Handles {
    std::mutex mu;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<regSection>> sections;
    std::map<std::string, std::unique_ptr<regProfile>> profiles;
};

// Never freed: callers keep handles for the life of the process.
Handles& H() {
    static Handles* h = new Handles();
    return *h;
}

void Log(int level, const std::string& text) { host::LogLine("ini", level, text); }

std::string Where(const std::string& file, const std::string& section, const std::string& key) {
    return "[" + section + "] " + key + " of " + file;
}

// Returns the number of bytes copied, without the closing zero. With a buffer of 4, "abcdef" is
// stored as "abc" and gives 3. The log names the key and the lengths but not the value, which may
// be a password.
int CopyOut(const std::string& value, char* buf, int bufSize, const std::string& where) {
    if (!buf || bufSize <= 0) {
        Log(3, "no buffer to read " + where + " into");
        return 0;
    }
    size_t n = value.size();
    if (n > (size_t)bufSize - 1) {
        n = (size_t)bufSize - 1;
        Log(4, "value of " + where + " cut from " + std::to_string(value.size()) + " to " +
                   std::to_string(n) + " bytes");
    }
    memcpy(buf, value.data(), n);
    buf[n] = '\0';
    return (int)n;
}

// Texts of keys named like passwords are scrubbed from every line once seen.
// Numbers are not: a flag such as HotDeskingPassword=1 would scrub every "1".
void NoteSecret(const char* key, const std::string& value) {
    if (key && plat_ini::SecretKeyName(key)) host::AddSecret(value);
}

std::string Read(const std::string& file, const std::string& section, const char* key, const char* def) {
    std::string v;
    // A key that is found wins over the default even when its value is empty. A default is not
    // noted as a secret.
    if (key && plat_ini::Get(file, section, key, v)) {
        NoteSecret(key, v);
        return v;
    }
    return def ? def : "";
}

int ReadInt(const std::string& file, const std::string& section, const char* key, int def) {
    std::string v;
    if (!key || !plat_ini::Get(file, section, key, v)) return def;
    return plat_ini::ParseInt(v, def);
}

// One write of the logic: the value in memory, saved at once with flush.
plat_ini::SetResult Write(const std::string& file, const std::string& section, const char* key,
                          const char* value, bool flush, bool text) {
    plat_ini::SetResult r;
    std::string k = key ? key : "", v = value ? value : "";
    // Noted in its one-line form, because that is the text the event below carries. This comes
    // before the name check, so a refused write registers its secret too.
    if (text) NoteSecret(key, plat_ini::OneLine(v));
    if (!key || !plat_ini::ValidKey(k) || !plat_ini::ValidSection(section)) {
        Log(3, "refused write of key " + host::Quote(k) + " in section " + host::Quote(section) + " of " +
                   file + ": invalid name");
        return r;
    }
    if (v.find_first_of("\r\n") != std::string::npos)
        Log(4, "line break in the value of " + Where(file, section, k) + " written as a blank");
    r = plat_ini::Set(file, section, k, v, flush);
    if (!r.ok) {
        Log(3, "cannot write " + Where(file, section, k) + ": the file cannot be used or read");
        return r;
    }
    // A failed save does not end the call: the event is still recorded, and the caller can tell
    // from r.saved.
    if (!r.saved) Log(3, "saving " + file + " failed; the old file is kept and unsaved changes are dropped");
    host::Event e;
    e.kind = host::EvKind::Ini;
    e.name = file;
    e.args = {{"section", section}, {"key", k}};
    e.text = plat_ini::OneLine(v);
    // A write that leaves the value as it was is recorded too, with changed=0.
    e.value = r.changed ? 1 : 0;
    // Hides the value in the rendered line even for numbers, which are not registered as secrets.
    // A password flag of 1 is masked here while every other "1" stays readable.
    e.secret = plat_ini::SecretKeyName(k);
    host::Record(e);
    return r;
}

}  // namespace

regSection* registryOpen(const char* file, const char* section) {
    if (!file || !section) return nullptr;
    if (!plat_ini::ValidSection(section)) {
        Log(3, std::string("invalid section name \"") + section + "\" in " + file);
        return nullptr;
    }
    if (!plat_ini::Usable(file)) {
        Log(4, std::string("cannot use ") + file + " (path refused or folder missing)");
        return nullptr;
    }
    std::lock_guard<std::mutex> lk(H().mu);
    // Creates an empty slot for a new pair and fills it under the same lock, so every caller
    // opening the same file and section gets the same handle.
    auto& slot = H().sections[{file, section}];
    if (!slot) slot.reset(new regSection{file, section});
    return slot.get();
}

int registryGetInt(regSection* h, const char* key, int def) {
    return h ? ReadInt(h->file, h->section, key, def) : def;
}

int registryGetString(regSection* h, const char* key, char* buf, int bufSize, const char* def) {
    // A null handle still fills the buffer with the default, so the caller gets a terminated text.
    if (!h) return CopyOut(def ? def : "", buf, bufSize, "a null section");
    return CopyOut(Read(h->file, h->section, key, def), buf, bufSize,
                   Where(h->file, h->section, key ? key : ""));
}

// 0 covers both a null handle and a value that did not change, so it does not by itself mean
// failure. The number is written as text but not noted as a secret.
int registrySetInt(regSection* h, const char* key, int value) {
    return h ? Write(h->file, h->section, key, std::to_string(value).c_str(), false, false).changed : 0;
}

int registrySetString(regSection* h, const char* key, const char* value) {
    return h ? Write(h->file, h->section, key, value, false, true).changed : 0;
}

bool registryFlush(regSection* h) {
    if (!h) return false;
    // Goes by the file, not the section, so one call serves all handles of the same file.
    if (plat_ini::Flush(h->file)) return true;
    Log(3, "saving " + h->file + " failed; the old file is kept and unsaved changes are dropped");
    return false;
}

// Unlike registryOpen this requires the file to exist, and it returns null without a log line.
regProfile* profileOpen(const char* file) {
    if (!file || !plat_ini::Usable(file) || !plat_ini::FileExists(file)) return nullptr;
    std::lock_guard<std::mutex> lk(H().mu);
    auto& slot = H().profiles[file];
    if (!slot) slot.reset(new regProfile{file});
    return slot.get();
}

// Does nothing, because openers of the same file share one handle; freeing it here would leave the
// others with a dangling pointer.
void profileClose(regProfile*) {}

int rirGetProfileInt(const char* file, const char* section, const char* key, int def) {
    return rirGetRegistryInt(file, section, key, def);
}

int rirGetProfileString(const char* file, const char* section, const char* key, char* buf, int bufSize,
                        const char* def) {
    return rirGetRegistryString(file, section, key, buf, bufSize, def);
}

bool rirSetProfileString(const char* file, const char* section, const char* key, const char* value) {
    if (!file || !section) return false;
    plat_ini::SetResult r = Write(file, section, key, value, true, true);
    // Tells whether the value was stored and saved, whereas rirSetRegistryString tells whether it
    // changed.
    return r.ok && r.saved;
}

int rirGetRegistryInt(const char* file, const char* section, const char* key, int def) {
    return file && section ? ReadInt(file, section, key, def) : def;
}

int rirGetRegistryString(const char* file, const char* section, const char* key, char* buf, int bufSize,
                         const char* def) {
    // A null file or section counts as a missing key, so the default is copied, and cut if it does
    // not fit.
    std::string v = file && section ? Read(file, section, key, def) : (def ? def : "");
    return CopyOut(v, buf, bufSize, Where(file ? file : "", section ? section : "", key ? key : ""));
}

int rirSetRegistryInt(const char* file, const char* section, const char* key, int value) {
    return file && section ? Write(file, section, key, std::to_string(value).c_str(), true, false).changed : 0;
}

int rirSetRegistryString(const char* file, const char* section, const char* key, const char* value) {
    return file && section ? Write(file, section, key, value, true, true).changed : 0;
}

namespace RIR_SubClass {

// Returns the whole value as a string, so nothing is cut to a buffer size.
std::string registryGetString(regSection* h, const char* key, const char* def) {
    return h ? Read(h->file, h->section, key, def) : (def ? def : "");
}

std::string rirGetRegistryString(const char* file, const char* section, const char* key, const char* def) {
    return file && section ? Read(file, section, key, def) : (def ? def : "");
}

}  // namespace RIR_SubClass
