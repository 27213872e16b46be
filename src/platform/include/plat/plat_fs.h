// File access of the logic. Every phone path is logical ("/config/...");
// the host maps it under one root at the moment of access.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace hostfs {

// The host path of a logical path, or "" when the access is refused (no root,
// relative path, ".." above the root, a prefix outside /config, /tmp, /phone,
// /data and /boot, a NUL character, a symbolic link leading out of the root
// or to nowhere). A refusal is logged.
std::string Map(const std::string& logical);

// Sets the root to the canonical form of dir. A dir that is not a folder or
// resolves to / is refused (logged, reason in *why) and leaves no root;
// "" clears the root.
bool SetRoot(const std::string& dir, std::string* why = nullptr);
const std::string& Root();

// Makes a fresh root under base (a new folder), copies the seed tree into it
// and returns it.
std::string MakeRoot(const std::string& base, const std::string& seed);

// Fault hook: the next operation of that kind on a path containing `match`
// fails. Write faults let `okBytes` bytes through first (a short write, a full disk).
enum class Fault { Write, Close, Rename, Open, Remove };
void FailNext(Fault kind, const std::string& match, long okBytes = 0);
void ClearFaults();

}  // namespace hostfs

namespace plat_fs {

bool Exists(const char* path);
bool IsDir(const char* path);

// What stat tells of a regular file (exists is false for anything else, a
// missing or a refused path): a write, a rename onto the path or a removal
// gives another stamp, unless it falls within the file system's timestamp
// step of the stamp's change time.
struct Stamp {
    bool exists = false;
    unsigned long long dev = 0, ino = 0;
    long long size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const Stamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs &&
               ctimeNs == o.ctimeNs;
    }
    bool operator!=(const Stamp& o) const { return !(*this == o); }
};
// The file's stamp. *settled: the change time lies more than a timestamp
// step behind the real clock, so any later change shows in the stamp; only
// a settled stamp may stand for "unchanged since". Reads the real clock, so
// it decides only whether a file must be read again, never what it holds.
Stamp StampOf(const char* path, bool* settled = nullptr);
// fopen() of a logical path.
FILE* Open(const char* path, const char* mode);
int Close(FILE* f);
int Remove(const char* path);
int Rename(const char* from, const char* to);
bool MakeDirs(const char* path);
// Names (not paths) of the entries of a folder, sorted.
bool ListDir(const char* dir, std::vector<std::string>& names);
bool ReadFile(const char* path, std::string& out);
// Writes through a temporary file and a rename, so a failure keeps the old file.
// mode (as chmod takes it) when not -1; else the process's default.
bool WriteFileAtomic(const char* path, const std::string& data, int mode = -1);

// A temporary file next to a path, named "path.<thread id>.<counter>" and
// created exclusively, so two writers of one path never share it. Commit
// moves it onto the path only after every byte is written and the file is
// closed; any failure, Discard or the destructor removes it, so the path
// keeps its old content. mode (e.g. 0600) is set before any byte is written;
// -1 keeps the process's default.
class TempFile {
public:
    explicit TempFile(const char* path, int mode = -1);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Null when the temporary file could not be created.
    FILE* File() const { return m_file; }
    const std::string& Name() const { return m_tmp; }
    // Appends the bytes; false (and the file is spoilt) on a short write.
    bool Write(const void* data, size_t size);
    // Flush, close and rename onto the path; false when any step failed.
    bool Commit();
    void Discard();

private:
    std::string m_path, m_tmp;
    FILE* m_file = nullptr;
    bool m_ok = false;
};
// Plain write of the whole file.
bool WriteFile(const char* path, const void* data, size_t size);

}  // namespace plat_fs
