// Writing the local directory's files. A write goes through a temporary file
// and a rename, so a failed save leaves the old file whole; a file that once
// failed to parse is copied aside before the first write over it, so a
// user's unreadable directory is never lost without trace.
#pragma once

#include <set>
#include <string>

namespace NS_DIRECTORY {

class CLocalFileStore {
public:
    // The name the copy of an unreadable file takes, beside it.
    static std::string BackupName(const std::string& path) { return path + ".unreadable"; }

    // The text of the file; false when it cannot be read.
    bool Read(const std::string& path, std::string& text) const;
    // The file at path did not parse: the next write copies it aside first.
    void NoteUnreadable(const std::string& path) { m_unreadable.insert(path); }
    // Writes the whole text or nothing; a failure is logged (file name and
    // cause only) and answered false.
    bool Write(const std::string& path, const std::string& text);

private:
    std::set<std::string> m_unreadable;
};

// ORs mark into key "type" of section [update] of /tmp/contact_update_mark.ini:
// 1 the contact file was written, 2 the group file, 3 a reload of both began.
void SetContactUpdateMark(int mark);

}  // namespace NS_DIRECTORY
