// Phone paths under one root, and the file wrappers of the logic.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "host/log.h"
#include "host/recorder.h"
#include "internal.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace fs = std::filesystem;

namespace hostfs {

namespace {

struct FaultRule {
    Fault kind;
    std::string match;
    long okBytes;
};

struct FsState {
    std::mutex mu;
    std::string root;
    std::vector<FaultRule> faults;
    // Folders found free of links in one stimulus epoch (the first `seen`
    // of `dirs`; the strings keep their storage from epoch to epoch).
    uint64_t dirsEpoch = 0;
    size_t seen = 0;
    std::vector<std::string> dirs;
};

FsState& F() {
    static FsState* s = new FsState();
    return *s;
}

const char* const kPrefixes[] = {"config", "tmp", "phone", "data", "boot"};

// A NUL would end the host path early, so the log shows it as "\0".
std::string Shown(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c)
            out.push_back(c);
        else
            out += "\\0";
    return out;
}

void Refuse(const std::string& logical, const char* why) {
    host::LogLine("hostfs", 3, "refused path \"" + Shown(logical) + "\": " + why);
}

bool Within(const std::string& root, const char* canon) {
    size_t n = root.size();
    return strncmp(canon, root.c_str(), n) == 0 && (canon[n] == 0 || canon[n] == '/');
}

// Whether `host` (lexically under the canonical root) still resolves inside
// it once symbolic links are followed. A missing path is judged by its
// nearest existing ancestor, since that is where a create lands; a link that
// points nowhere is refused, as a create would follow it.
const char* LeavesRootThroughLinks(const std::string& root, std::string host) {
    char canon[PATH_MAX];
    struct stat st;
    while (host.size() > root.size()) {
        if (realpath(host.c_str(), canon))
            return Within(root, canon) ? nullptr : "leaves the root through a link";
        if (errno != ENOENT && errno != ENOTDIR) return "cannot be resolved";
        if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a link to nowhere";
        host.erase(host.rfind('/'));
    }
    return nullptr;
}

bool DirSeen(uint64_t epoch, const std::string& host, size_t end) {
    std::lock_guard<std::mutex> lk(F().mu);
    if (F().dirsEpoch != epoch) return false;
    for (size_t i = 0; i < F().seen; ++i)
        if (F().dirs[i].size() == end && host.compare(0, end, F().dirs[i]) == 0) return true;
    return false;
}

void NoteDir(uint64_t epoch, const std::string& host, size_t end) {
    std::lock_guard<std::mutex> lk(F().mu);
    if (F().dirsEpoch != epoch) {
        F().dirsEpoch = epoch;
        F().seen = 0;
    }
    if (F().seen == F().dirs.size()) F().dirs.emplace_back();
    F().dirs[F().seen++].assign(host, 0, end);
}

// The same answer, cheaply in the usual case: the root was canonical when set,
// so a path with no link from the root down stays inside it. One lstat per
// part from the root on (realpath reads every part of the whole path); any
// link or odd error takes the full check. *leafState: 1 (*leaf holds the
// path's own lstat), 0 (it does not exist) or -1 (not known). epochDirs: a
// folder found free of links is not looked at again in the same stimulus
// epoch (for the INI cache, which maps a file once per epoch).
const char* LeavesRoot(size_t rootLen, std::string& host, struct stat* leaf, int* leafState, bool epochDirs) {
    struct stat st;
    if (leafState) *leafState = -1;
    const uint64_t epoch = epochDirs ? ::host::StimulusEpoch() : 0;
    for (size_t end = rootLen;;) {
        const bool last = end == host.size();
        if (epochDirs && !last && DirSeen(epoch, host, end)) {
            end = host.find('/', end + 1);
            if (end == std::string::npos) end = host.size();
            continue;
        }
        char saved = host[end];
        host[end] = 0;  // host.c_str() stays terminated at every part
        int r = lstat(host.c_str(), &st);
        host[end] = saved;
        if (r != 0) {
            if (errno != ENOENT && errno != ENOTDIR) break;
            // Nothing below exists; what is above was found free of links.
            if (leafState) *leafState = 0;
            return nullptr;
        }
        if (S_ISLNK(st.st_mode)) break;
        if (!last && epochDirs && S_ISDIR(st.st_mode)) NoteDir(epoch, host, end);
        if (last) {
            if (leaf) *leaf = st;
            if (leafState) *leafState = 1;
            return nullptr;
        }
        end = host.find('/', end + 1);
        if (end == std::string::npos) end = host.size();
    }
    return LeavesRootThroughLinks(host.substr(0, rootLen), host);
}

// Takes the first armed fault of that kind for the logical path.
bool TakeFault(Fault kind, const std::string& logical, long* okBytes) {
    std::lock_guard<std::mutex> lk(F().mu);
    auto& v = F().faults;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->kind == kind && logical.find(it->match) != std::string::npos) {
            if (okBytes) *okBytes = it->okBytes;
            v.erase(it);
            return true;
        }
    return false;
}

// A FILE whose writes stop after okBytes and/or whose close fails.
struct FaultyFile {
    FILE* real;
    long okBytes;   // -1: no write fault
    bool failClose;
};

ssize_t FaultyWrite(void* c, const char* buf, size_t n) {
    auto* f = (FaultyFile*)c;
    size_t take = n;
    if (f->okBytes >= 0) {
        if (f->okBytes == 0) {
            errno = ENOSPC;
            return 0;
        }
        take = std::min<size_t>(n, (size_t)f->okBytes);
        f->okBytes -= (long)take;
    }
    return (ssize_t)fwrite(buf, 1, take, f->real);
}

ssize_t FaultyRead(void* c, char* buf, size_t n) { return (ssize_t)fread(buf, 1, n, ((FaultyFile*)c)->real); }

int FaultyClose(void* c) {
    auto* f = (FaultyFile*)c;
    int r = fclose(f->real);
    bool fail = f->failClose;
    delete f;
    if (fail) {
        errno = EIO;
        return EOF;
    }
    return r;
}

void RecordFile(const char* op, const std::string& path, const std::string& to = "") {
    host::NoteStimulus();
    host::Event e;
    e.kind = host::EvKind::File;
    e.text = op;
    e.name = path;
    if (!to.empty()) e.args.push_back({"to", to});
    host::Record(e);
}

}  // namespace

std::string Map(const std::string& logical) { return MapStat(logical, nullptr, nullptr, false); }

std::string MapStat(const std::string& logical, struct stat* leaf, int* leafState, bool epochDirs) {
    if (leafState) *leafState = -1;
    std::string out;
    {
        std::lock_guard<std::mutex> lk(F().mu);
        out = F().root;
    }
    if (out.empty() || out == "/") {
        Refuse(logical, "no root");
        return "";
    }
    if (logical.find('\0') != std::string::npos) {
        Refuse(logical, "holds a NUL character");
        return "";
    }
    if (logical.empty() || logical[0] != '/') {
        Refuse(logical, "not an absolute phone path");
        return "";
    }
    // Parts go straight onto the root; ".." takes the last one back.
    const size_t rootLen = out.size();
    out.reserve(rootLen + logical.size() + 1);
    size_t i = 0;
    while (i <= logical.size()) {
        size_t j = logical.find('/', i);
        if (j == std::string::npos) j = logical.size();
        size_t n = j - i;
        if (n == 0 || (n == 1 && logical[i] == '.')) {
        } else if (n == 2 && logical[i] == '.' && logical[i + 1] == '.') {
            if (out.size() == rootLen) {
                Refuse(logical, "climbs above the root");
                return "";
            }
            out.erase(out.rfind('/'));
        } else {
            out.push_back('/');
            out.append(logical, i, n);
        }
        i = j + 1;
    }
    size_t firstEnd = out.find('/', rootLen + 1);
    if (firstEnd == std::string::npos) firstEnd = out.size();
    const size_t firstLen = firstEnd > rootLen ? firstEnd - rootLen - 1 : 0;
    if (firstLen == 0 || std::find_if(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) {
                             return out.compare(rootLen + 1, firstLen, p) == 0;
                         }) == std::end(kPrefixes)) {
        Refuse(logical, "outside the phone's folders");
        return "";
    }
    if (const char* why = LeavesRoot(rootLen, out, leaf, leafState, epochDirs)) {
        Refuse(logical, why);
        return "";
    }
    return out;
}

long long TimeNs(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

plat_fs::Stamp StampOfStat(const struct stat& st) {
    plat_fs::Stamp s;
    if (!S_ISREG(st.st_mode)) return s;
    s.exists = true;
    s.dev = (unsigned long long)st.st_dev;
    s.ino = (unsigned long long)st.st_ino;
    s.size = (long long)st.st_size;
    s.mtimeNs = TimeNs(st.st_mtim);
    s.ctimeNs = TimeNs(st.st_ctim);
    return s;
}

bool SetRoot(const std::string& dir, std::string* why) {
    std::string canon;
    const char* bad = nullptr;
    if (!dir.empty()) {
        char buf[PATH_MAX];
        struct stat st;
        if (dir.find('\0') != std::string::npos)
            bad = "holds a NUL character";
        else if (!realpath(dir.c_str(), buf) || stat(buf, &st) != 0 || !S_ISDIR(st.st_mode))
            bad = "not a folder";
        else if (!strcmp(buf, "/"))
            bad = "resolves to /";
        else
            canon = buf;
    }
    if (bad) {
        host::LogLine("hostfs", 3, "refused root \"" + Shown(dir) + "\": " + bad);
        if (why) *why = bad;
    }
    // A refused root leaves no root at all, never the previous one.
    std::lock_guard<std::mutex> lk(F().mu);
    F().root = canon;
    F().seen = 0;
    return !bad;
}

const std::string& Root() {
    std::lock_guard<std::mutex> lk(F().mu);
    return F().root;
}

std::string MakeRoot(const std::string& base, const std::string& seed) {
    std::error_code ec;
    fs::create_directories(base, ec);
    std::string tmpl = base + "/root-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return "";
    // Canonical, as SetRoot keeps it, so mapped paths start with it.
    char canon[PATH_MAX];
    if (!realpath(buf.data(), canon)) return "";
    std::string root = canon;
    if (!seed.empty() && fs::is_directory(seed))
        fs::copy(seed, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    // The folders a phone always has.
    for (const char* p : {"config/user/voip", "config/system", "config/data", "phone/resource", "phone/factory",
                          "tmp", "data/userdata", "boot/bin"})
        fs::create_directories(root + "/" + p, ec);
    return root;
}

void FailNext(Fault kind, const std::string& match, long okBytes) {
    std::lock_guard<std::mutex> lk(F().mu);
    F().faults.push_back({kind, match, okBytes});
}

void ClearFaults() {
    std::lock_guard<std::mutex> lk(F().mu);
    F().faults.clear();
}

}  // namespace hostfs

namespace host {
void ResetFs() { hostfs::ClearFaults(); }

bool ReadStream(FILE* f, std::string& out) {
    if (!f) return false;
    out.clear();
    // A regular file is read straight into the string in one go (one more
    // byte than its size, to see it end); whatever follows, in chunks.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.resize((size_t)st.st_size + 1);
        out.resize(fread(&out[0], 1, out.size(), f));
    }
    char buf[4096];
    size_t n;
    while (!ferror(f) && (n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}
}  // namespace host

namespace plat_fs {

bool Exists(const char* path) {
    if (!path) return false;
    std::string p = hostfs::Map(path);
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

bool IsDir(const char* path) {
    if (!path) return false;
    std::string p = hostfs::Map(path);
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// How far a change time must lie behind the real clock before a change can no
// longer share it: file times come from the kernel's coarse clock, so two
// of its steps, at least 20 ms; 2 s for a file system that stamps whole
// seconds (or FAT's two).
long long SettleNs(const struct timespec& ctime) {
    if (ctime.tv_nsec == 0) return 2000000000LL;
    struct timespec res;
    long long step = clock_getres(CLOCK_REALTIME_COARSE, &res) == 0 ? 2 * hostfs::TimeNs(res) : 0;
    return std::max(step, 20000000LL);
}

}  // namespace

Stamp StampOf(const char* path, bool* settled) {
    if (settled) *settled = false;
    Stamp s;
    if (!path) return s;
    struct stat st;
    int leaf;
    // Folders already found free of links in this stimulus epoch are not
    // looked at again: a stamp only tells whether to read, and the read maps
    // the path in full.
    std::string p = hostfs::MapStat(path, &st, &leaf, true);
    if (p.empty()) return s;
    // The mapping's own lstat, unless a link was met on the way.
    if (leaf < 0 && stat(p.c_str(), &st) != 0) leaf = 0;
    if (leaf == 0) {
        if (settled) *settled = true;  // no file: creating one gives another stamp
        return s;
    }
    s = hostfs::StampOfStat(st);
    if (settled && s.exists) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        *settled = hostfs::TimeNs(now) - s.ctimeNs > SettleNs(st.st_ctim);
    }
    return s;
}

FILE* Open(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    std::string p = hostfs::Map(path);
    if (p.empty()) return nullptr;
    if (hostfs::TakeFault(hostfs::Fault::Open, path, nullptr)) {
        errno = EACCES;
        return nullptr;
    }
    FILE* f = fopen(p.c_str(), mode);
    if (!f) return nullptr;
    bool writing = strpbrk(mode, "wa+") != nullptr;
    if (!writing) return f;
    long ok = -1;
    bool writeFault = hostfs::TakeFault(hostfs::Fault::Write, path, &ok);
    bool closeFault = hostfs::TakeFault(hostfs::Fault::Close, path, nullptr);
    if (!writeFault && !closeFault) return f;
    auto* ff = new hostfs::FaultyFile{f, writeFault ? ok : -1, closeFault};
    cookie_io_functions_t io = {hostfs::FaultyRead, hostfs::FaultyWrite, nullptr, hostfs::FaultyClose};
    FILE* wrapped = fopencookie(ff, mode, io);
    if (!wrapped) {
        fclose(f);
        delete ff;
    }
    return wrapped;
}

int Close(FILE* f) { return f ? fclose(f) : EOF; }

int Remove(const char* path) {
    if (!path) return -1;
    std::string p = hostfs::Map(path);
    if (p.empty()) return -1;
    if (hostfs::TakeFault(hostfs::Fault::Remove, path, nullptr)) {
        errno = EACCES;
        return -1;
    }
    int r = remove(p.c_str());
    if (r == 0) hostfs::RecordFile("remove", path);
    return r;
}

int Rename(const char* from, const char* to) {
    if (!from || !to) return -1;
    std::string a = hostfs::Map(from), b = hostfs::Map(to);
    if (a.empty() || b.empty()) return -1;
    if (hostfs::TakeFault(hostfs::Fault::Rename, from, nullptr) ||
        hostfs::TakeFault(hostfs::Fault::Rename, to, nullptr)) {
        errno = EIO;
        return -1;
    }
    int r = rename(a.c_str(), b.c_str());
    if (r == 0) hostfs::RecordFile("rename", from, to);
    return r;
}

bool MakeDirs(const char* path) {
    if (!path) return false;
    std::string p = hostfs::Map(path);
    if (p.empty()) return false;
    std::error_code ec;
    fs::create_directories(p, ec);
    return fs::is_directory(p, ec);
}

bool ListDir(const char* dir, std::vector<std::string>& names) {
    if (!dir) return false;
    std::string p = hostfs::Map(dir);
    if (p.empty()) return false;
    DIR* d = opendir(p.c_str());
    if (!d) return false;
    std::vector<std::string> found;
    for (;;) {
        errno = 0;
        struct dirent* e = readdir(d);
        if (!e) break;
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        found.push_back(e->d_name);
    }
    // A folder that cannot be read to its end is not an empty or short one.
    const bool complete = errno == 0;
    closedir(d);
    if (!complete) return false;
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

bool ReadFile(const char* path, std::string& out) { return host::ReadStream(Open(path, "rb"), out); }

namespace {
bool WriteAll(const char* path, const void* data, size_t size) {
    FILE* f = Open(path, "wb");
    if (!f) return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    ok = fflush(f) == 0 && ok;
    if (ok && fileno(f) >= 0) ok = fsync(fileno(f)) == 0;
    ok = fclose(f) == 0 && ok;
    host::NoteStimulus();  // also after a failed write: the file may have changed
    return ok;
}
}  // namespace

bool WriteFileAtomic(const char* path, const std::string& data, int mode) {
    if (!path) return false;
    TempFile tmp(path, mode);
    return tmp.Write(data.data(), data.size()) && tmp.Commit();
}

bool WriteFile(const char* path, const void* data, size_t size) {
    if (!path) return false;
    bool ok = WriteAll(path, data, size);
    if (ok) hostfs::RecordFile("write", path);
    return ok;
}

}  // namespace plat_fs

bool RIR_MiscHelper::pathFileExist(const char* path) { return plat_fs::Exists(path); }

bool rirCopyFile(const char* dst, const char* src) {
    std::string data;
    return dst && src && plat_fs::ReadFile(src, data) && plat_fs::WriteFile(dst, data.data(), data.size());
}

bool rirWriteBinFile(const char* path, const void* data, int size) {
    if (size < 0 || (size > 0 && !data)) return false;
    return plat_fs::WriteFile(path, data, (size_t)size);
}
