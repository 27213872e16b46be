/*
 * Reads and replaces whole files, and remembers in m_unreadable which paths need a backup before
 * they are replaced. NoteUnreadable must come before Write for the backup to be made. Separately,
 * SetContactUpdateMark records in a small ini file what has changed.
 */
#include "LocalDirectoryStore.h"

#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogError = 3;
}  // namespace

bool CLocalFileStore::Read(const std::string& path, std::string& text) const {
    return plat_fs::ReadFile(path.c_str(), text);
}

bool CLocalFileStore::Write(const std::string& path, const std::string& text) {
    auto bad = m_unreadable.find(path);
    if (bad != m_unreadable.end()) {
        std::string old;
        const std::string backup = BackupName(path);
        // Without its copy the unreadable file is not written over.
        if (plat_fs::ReadFile(path.c_str(), old) && !plat_fs::WriteFileAtomic(backup.c_str(), old)) {
            app_log(kLogModule, kLogError, "Local directory: cannot keep the unreadable %s as %s\n", path.c_str(),
                    backup.c_str());
            // The path stays in m_unreadable, so the next Write tries the copy again.
            return false;
        }
        // One copy is enough: later writes to this path go straight through until it is noted
        // again.
        m_unreadable.erase(bad);
    }
    if (plat_fs::WriteFileAtomic(path.c_str(), text)) return true;
    app_log(kLogModule, kLogError, "Local directory: cannot write %s, the file keeps its old content\n",
            path.c_str());
    return false;
}

void SetContactUpdateMark(int mark) {
    RIR_RegistryHelper::regSection* h = registryOpen("/tmp/contact_update_mark.ini", "update");
    if (!h) return;
    // Marks add up until the key is reset: a stored 1 with mark 2 gives 3.
    registrySetInt(h, "type", registryGetInt(h, "type", 0) | mark);
    registryFlush(h);
}

}  // namespace NS_DIRECTORY
