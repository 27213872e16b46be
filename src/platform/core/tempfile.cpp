// Temporary files that replace a file in one rename.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/recorder.h"
#include "plat/plat_fs.h"

namespace plat_fs {

namespace {
std::atomic<unsigned long> g_tempCounter{0};
}

TempFile::TempFile(const char* path, int mode) : m_path(path ? path : "") {
    // A refused path is logged once, under its own name.
    if (m_path.empty() || hostfs::Map(m_path).empty()) return;
    // The temporary file sits beside its target so that the rename stays within one folder. For
    // "/a/x.ini", thread 1234 might use "/a/x.ini.1234.1".
    m_tmp = m_path + "." + std::to_string((long)syscall(SYS_gettid)) + "." + std::to_string(++g_tempCounter);
    // The x flag makes the open fail if the name already exists.
    m_file = Open(m_tmp.c_str(), "wbx");
    m_ok = m_file != nullptr;
    // Set before a byte is written, so the content is never readable wider.
    if (m_ok && mode >= 0 && fchmod(fileno(m_file), (mode_t)mode) != 0) m_ok = false;
}

TempFile::~TempFile() { Discard(); }

// A short write is remembered: later writes and Commit fail too.
bool TempFile::Write(const void* data, size_t size) {
    if (!m_file || !m_ok) return false;
    if (size > 0 && fwrite(data, 1, size, m_file) != size) m_ok = false;
    return m_ok;
}

// Data is flushed, synced and closed before the rename, so the target path never shows a
// half-written file. A failure before the rename leaves the old target untouched.
bool TempFile::Commit() {
    if (!m_file) return false;
    bool ok = m_ok && fflush(m_file) == 0;
    if (ok && fileno(m_file) >= 0) ok = fsync(fileno(m_file)) == 0;
    // fclose stands first so that the file is closed even after an earlier failure.
    ok = fclose(m_file) == 0 && ok;
    m_file = nullptr;
    ok = ok && Rename(m_tmp.c_str(), m_path.c_str()) == 0;
    if (!ok) {
        m_ok = false;
        std::string host = hostfs::Map(m_tmp);
        if (!host.empty()) remove(host.c_str());
        m_tmp.clear();
        return false;
    }
    m_tmp.clear();
    host::Event e;
    e.kind = host::EvKind::File;
    e.text = "write";
    e.name = m_path;
    host::Record(e);
    return true;
}

// After Commit both the file and the temporary name are cleared, so the destructor's call does
// nothing.
void TempFile::Discard() {
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    if (m_tmp.empty()) return;
    std::string host = hostfs::Map(m_tmp);
    if (!host.empty()) remove(host.c_str());
    m_tmp.clear();
    m_ok = false;
}

}  // namespace plat_fs
