#include "ini_store.h"
#include "internal.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>

#include "host/host.h"
#include "host/stimulus.h"
#include "ini_doc.h"
#include "plat/plat_fs.h"

namespace plat_ini {

namespace {

// What stat tells about a file; any difference means it was changed.
using Sig = plat_fs::Stamp;

// One write not saved yet, replayed on the file as found at the save.
struct Edit {
    std::string section, key, value;
};

struct Entry {
    std::string host;
    bool loaded = false;
    bool trusted = false;  // the signature alone shows a change
    Sig sig;
    std::string content;  // the text the document was parsed from or saved as
    IniDoc doc;
    std::vector<Edit> edits;  // not empty: unsaved; the file is not read again
    uint64_t gen = 0;         // moves whenever doc changes
};

// A logical path as last mapped, valid for one stimulus epoch.
struct Alias {
    Entry* entry;
    uint64_t epoch;
};

struct State {
    std::mutex mu;
    std::map<std::string, Entry> files;               // by host path, so aliases share one document
    std::unordered_map<std::string, Alias> aliases;  // by logical path
    uint64_t lastGen = 0;                              // never reset: a new document never repeats a generation
};

State* NewState() {
    host::AddResetHook(DropCaches);
    return new State();
}

State& St() {
    static State* s = NewState();
    return *s;
}

Sig Stat(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 ? hostfs::StampOfStat(st) : Sig();
}

// File times advance in coarse steps, so a file rewritten within one step
// keeps its time (and maybe its size). A signature taken soon after the
// file's time is not trusted: the content is compared until it is older.
const long long kRacyNs = 2000000000LL;

bool Trusted(const Sig& s) {
    if (!s.exists) return true;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long long t = hostfs::TimeNs(now);
    return t - s.mtimeNs >= kRacyNs && t - s.ctimeNs >= kRacyNs;
}

void Parsed(Entry& e, const std::string& text) {
    e.doc.Parse(text);
    e.content = text;
    e.gen = ++St().lastGen;
}

// Forgets a document; readers then see the file. Lock held.
void Drop(Entry& e) {
    for (auto it = St().aliases.begin(); it != St().aliases.end();)
        it = it->second.entry == &e ? St().aliases.erase(it) : std::next(it);
    bool held = e.loaded;
    std::string path = e.host;
    St().files.erase(path);
    // Readers that keep values from it check again.
    if (held) host::NoteStimulus();
}

// Brings the document up to the file as it is now, keeping its own unsaved
// edits; false, with the document dropped, when the file cannot be read.
// Lock held.
// `known` is the file's signature when the caller just took it.
bool Sync(const std::string& file, Entry& e, const Sig* known = nullptr) {
    Sig sig = known ? *known : Stat(e.host);
    if (e.loaded && e.trusted && sig == e.sig) return true;
    std::string text;
    if (sig.exists && !plat_fs::ReadFile(file.c_str(), text)) {
        Drop(e);
        return false;
    }
    if (!e.loaded || text != e.content) {
        Parsed(e, text);
        // Someone else wrote the file: keep what they wrote, add our edits.
        for (const Edit& x : e.edits) e.doc.Set(x.section, x.key, x.value);
    }
    e.loaded = true;
    e.sig = sig;
    e.trusted = Trusted(sig);
    return true;
}

// The document of a file, checked against the file once per epoch; null
// when the path is refused or the file cannot be read. Lock held.
// recheck: checked against the file as it is now, unsaved edits kept. A set
// needs it: another process may have rewritten the file within the epoch,
// and a value compared with the old text would be taken as already stored.
Entry* Fresh(const std::string& file, bool recheck = false) {
    uint64_t epoch = host::StimulusEpoch();
    auto a = St().aliases.find(file);
    if (a != St().aliases.end() && a->second.epoch == epoch) {
        Entry* e = a->second.entry;
        if (!recheck) return e;
        return Sync(file, *e) ? e : nullptr;
    }
    struct stat st;
    int leaf;
    std::string host = hostfs::MapStat(file, &st, &leaf, true);
    if (host.empty()) {
        if (a != St().aliases.end()) St().aliases.erase(a);
        return nullptr;
    }
    Entry& e = St().files[host];
    e.host = host;
    // The mapping's own lstat is the file's signature when no link was met.
    Sig sig;
    if (leaf == 1) sig = hostfs::StampOfStat(st);
    // A document with unsaved edits is only brought up to the file at its
    // save, or at a set.
    if ((recheck || e.edits.empty()) && !Sync(file, e, leaf >= 0 ? &sig : nullptr)) return nullptr;
    St().aliases[file] = Alias{&e, epoch};
    return &e;
}

void NoteEdit(Entry& e, const std::string& section, const std::string& key, const std::string& value) {
    for (Edit& x : e.edits)
        if (x.section == section && x.key == key) {
            x.value = value;
            return;
        }
    e.edits.push_back({section, key, value});
}

// Saves the document with its edits applied to the file as it is now; a
// failure drops the document. Lock held.
bool Save(const std::string& file, Entry& e) {
    if (!Sync(file, e)) return false;
    std::string out = e.doc.Render();
    if (!plat_fs::WriteFileAtomic(file.c_str(), out)) {
        Drop(e);
        return false;
    }
    e.edits.clear();
    e.content = out;
    e.sig = Stat(e.host);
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
    std::lock_guard<std::mutex> lk(St().mu);
    Entry* e = Fresh(file);
    return e && e->doc.Get(section, key, value);
}

bool HasSection(const std::string& file, const std::string& section) {
    std::lock_guard<std::mutex> lk(St().mu);
    Entry* e = Fresh(file);
    return e && e->doc.HasSection(section);
}

Lookup GetIfChanged(const std::string& file, const std::string& section, const std::string& key, uint64_t& gen,
                    std::string& value, bool recheck) {
    std::lock_guard<std::mutex> lk(St().mu);
    Entry* e = Fresh(file, recheck);
    if (!e) {
        gen = 0;
        return Lookup::Missing;
    }
    if (e->gen == gen) return Lookup::Unchanged;
    gen = e->gen;
    return e->doc.Get(section, key, value) ? Lookup::Found : Lookup::Missing;
}

SetResult Set(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, bool flush, bool makeDirs) {
    SetResult r;
    if (!ValidSection(section) || !ValidKey(key) || !Usable(file, makeDirs)) return r;
    std::lock_guard<std::mutex> lk(St().mu);
    Entry* e = Fresh(file, true);
    if (!e) return r;  // never write over a file that could not be read
    r.ok = true;
    std::string v = OneLine(value);
    r.changed = e->doc.Set(section, key, v);
    if (r.changed) {
        NoteEdit(*e, section, key, v);
        e->gen = ++St().lastGen;
        host::NoteStimulus();
    }
    if (flush && !e->edits.empty()) {
        r.saved = Save(file, *e);
        if (!r.saved) r.changed = false;
    }
    return r;
}

bool Flush(const std::string& file) {
    std::string host = hostfs::Map(file);
    if (host.empty()) return false;
    std::lock_guard<std::mutex> lk(St().mu);
    auto it = St().files.find(host);
    if (it == St().files.end() || it->second.edits.empty()) return true;
    return Save(file, it->second);
}

bool SectionText(const std::string& file, const std::string& section, uint64_t& gen, std::string& out) {
    std::string text;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        Entry* e = Fresh(file);
        if (!e) {
            bool was = gen != 0;
            gen = 0;
            out.clear();
            return was;
        }
        if (e->gen == gen) return false;
        gen = e->gen;
        text = e->doc.Render();
    }
    out.clear();
    auto trim = [](const std::string& v) {
        size_t b = v.find_first_not_of(" \t\r"), e = v.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    };
    bool in = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line[0] == '[') {
            size_t close = line.find(']');
            if (close != std::string::npos) in = trim(line.substr(1, close - 1)) == section;
            continue;
        }
        size_t eq = line.find('=');
        if (!in || line.empty() || line[0] == ';' || line[0] == '#' || eq == std::string::npos) continue;
        out += trim(line.substr(0, eq)) + "=" + trim(line.substr(eq + 1)) + "\n";
    }
    return true;
}

void DropCaches() {
    std::lock_guard<std::mutex> lk(St().mu);
    St().aliases.clear();
    St().files.clear();
}

}  // namespace plat_ini
