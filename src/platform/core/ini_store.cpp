#include "ini_store.h"
#include "internal.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "host/host.h"
#include "ini_doc.h"
#include "plat/plat_fs.h"

namespace plat_ini {

namespace {

// What stat tells about a file; any difference means it was changed.
struct Sig {
    bool exists = false;
    long long size = 0, mtimeNs = 0, ctimeNs = 0;
    unsigned long long ino = 0, dev = 0;
    bool operator==(const Sig& o) const {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs &&
               ino == o.ino && dev == o.dev;
    }
};

struct Entry {
    bool loaded = false;
    bool dirty = false;    // changes not saved yet: the file is not read again
    bool trusted = false;  // the signature alone shows a change
    Sig sig;
    std::string content;  // the text the document was parsed from or saved as
    IniDoc doc;
};

struct State {
    std::mutex mu;
    std::map<std::string, Entry> files;  // by host path, so aliases share one document
};

State* NewState() {
    host::AddResetHook(DropCaches);
    return new State();
}

State& St() {
    static State* s = NewState();
    return *s;
}

long long Ns(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

Sig Stat(const std::string& host) {
    Sig s;
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.exists = true;
    s.size = (long long)st.st_size;
    s.mtimeNs = Ns(st.st_mtim);
    s.ctimeNs = Ns(st.st_ctim);
    s.ino = (unsigned long long)st.st_ino;
    s.dev = (unsigned long long)st.st_dev;
    return s;
}

// File times advance in coarse steps, so a file rewritten within one step
// keeps its time (and maybe its size). A signature taken soon after the
// file's time is not trusted: the content is compared until it is older.
const long long kRacyNs = 2000000000LL;

bool Trusted(const Sig& s) {
    if (!s.exists) return true;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Ns(now) - s.mtimeNs >= kRacyNs && Ns(now) - s.ctimeNs >= kRacyNs;
}

bool ReadHost(const std::string& host, std::string& out) { return ::host::ReadStream(fopen(host.c_str(), "rb"), out); }

// The document of a file, read again when the file changed. Lock held.
Entry& Fresh(const std::string& host) {
    Entry& e = St().files[host];
    if (e.dirty) return e;
    Sig sig = Stat(host);
    if (e.loaded && e.trusted && sig == e.sig) return e;
    std::string text;
    if (sig.exists && !ReadHost(host, text)) text.clear();
    if (!e.loaded || text != e.content) {
        e.doc.Parse(text);
        e.content = text;
    }
    e.loaded = true;
    e.sig = sig;
    e.trusted = Trusted(sig);
    return e;
}

bool Save(const std::string& file, const std::string& host, Entry& e) {
    std::string text = e.doc.Render();
    if (!plat_fs::WriteFileAtomic(file.c_str(), text)) return false;
    e.dirty = false;
    e.content = text;
    e.sig = Stat(host);
    e.trusted = Trusted(e.sig);
    return true;
}

std::string FolderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash + 1 >= file.size()) return "";
    return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

bool Usable(const std::string& file, bool makeDirs) {
    std::string host = hostfs::Map(file);
    std::string folder = FolderOf(file);
    if (host.empty() || folder.empty()) return false;
    if (makeDirs) plat_fs::MakeDirs(folder.c_str());
    struct stat st;
    std::string hostFolder = host.substr(0, host.rfind('/'));
    if (stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return stat(host.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

bool FileExists(const std::string& file) {
    std::string host = hostfs::Map(file);
    return !host.empty() && Stat(host).exists;
}

bool Get(const std::string& file, const std::string& section, const std::string& key, std::string& value) {
    std::string host = hostfs::Map(file);
    if (host.empty()) return false;
    std::lock_guard<std::mutex> lk(St().mu);
    return Fresh(host).doc.Get(section, key, value);
}

bool HasSection(const std::string& file, const std::string& section) {
    std::string host = hostfs::Map(file);
    if (host.empty()) return false;
    std::lock_guard<std::mutex> lk(St().mu);
    return Fresh(host).doc.HasSection(section);
}

SetResult Set(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, bool flush, bool makeDirs) {
    SetResult r;
    if (!ValidSection(section) || !ValidKey(key) || !Usable(file, makeDirs)) return r;
    std::string host = hostfs::Map(file);
    std::lock_guard<std::mutex> lk(St().mu);
    Entry& e = Fresh(host);
    r.ok = true;
    r.changed = e.doc.Set(section, key, OneLine(value));
    if (r.changed) e.dirty = true;
    if (flush && e.dirty) r.saved = Save(file, host, e);
    return r;
}

bool Flush(const std::string& file) {
    std::string host = hostfs::Map(file);
    if (host.empty()) return false;
    std::lock_guard<std::mutex> lk(St().mu);
    auto it = St().files.find(host);
    if (it == St().files.end() || !it->second.dirty) return true;
    return Save(file, host, it->second);
}

void DropCaches() {
    std::lock_guard<std::mutex> lk(St().mu);
    St().files.clear();
}

}  // namespace plat_ini
