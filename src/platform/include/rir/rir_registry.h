// INI files of the RIR base library: sections addressed by file and name,
// keys holding texts or integers.
//
// Syntax
// - A line "[name]" starts a section; text after the "]" is ignored. Lines
//   before the first section belong to none and cannot be read by name.
// - A line "key=value" is a key; blanks around the key and around the value
//   are dropped ("key = value" reads "value"). The value is the rest of the
//   line, "=", ";" and "#" included: there are no comments after a value.
//   A value written with blanks at either end, or starting and ending with a
//   double quote, is saved inside one more pair of double quotes, and a value
//   read that starts and ends with a double quote loses that outer pair, so
//   every value reads back as written. There are no escapes.
// - Lines starting with ";" or "#" are comments. Comments, blank lines and
//   any other line are kept as they are when the file is saved.
// - Section and key names are case-sensitive (provisioning writes them with
//   one spelling; "server" and "Server" are different keys).
// - A section name or key may appear more than once: a read takes the first
//   occurrence of the key in the sections of that name, in file order; a
//   write changes that occurrence, or adds the key after the last key of the
//   first section of that name, or appends the section at the end.
// - Lines may end in LF or CR LF; each line keeps its own end when the file
//   is saved (a last line without one stays without), a CR not followed by
//   LF is text, and added lines take the end of the file's first line. A
//   UTF-8 byte-order mark is kept.
// - A value cannot hold a line break: line breaks in a written value become
//   blanks. Names that a file cannot hold (empty, blanks at either end, "="
//   in a key, "]" in a section, a key starting with "[", ";" or "#") are
//   refused: the write does nothing and reports no change.
//
// Integers are read like strtol in base 10 (leading blanks, a sign, digits,
// anything after the digits ignored, clamped to the int range); a value
// without digits, or an empty one, reads as the default. They are written
// in decimal.
//
// Files
// - Paths are logical phone paths ("/config/user/user.ini"), mapped under
//   the host root at each access. A refused path, or a file whose folder
//   does not exist, cannot be used: open gives null, reads the default,
//   writes report no change.
// - The module holds one document per file, shared by every handle of it,
//   and reads it through the platform's file wrappers. It looks at the file
//   once per stimulus (host/stimulus.h), not at every read: a file changed
//   by someone else (its time, size or content changed) is read again at
//   the first access after the next stimulus. A set looks at the file again
//   whatever the stimulus, so it compares with what the file holds now (a
//   value another writer replaced is written again). A document with changes
//   not flushed yet is read again only at a set and at its flush, which reads
//   the file when it changed and applies only the document's own changes to
//   what it found.
// - A save writes a temporary file and renames it over the old one, so a
//   failure (full disk, a crash before the rename, a file that cannot be
//   read first) leaves the old file whole; the document and its unsaved
//   changes are then dropped, so readers see what is stored, and a setter
//   that saves at once reports no change.
// - Handles belong to the module: one per file and section, valid for the
//   life of the process, never closed by callers.
//
// Every write (registrySet*, rirSet*) is recorded as an INI event (name =
// file, args section and key, text = value, value = 1 when it changed the
// stored text). The values of keys whose name contains "password" (any case)
// or "pwd" are never shown, and their texts, read or written, are registered
// as secrets (host::AddSecret), so they are scrubbed from every later line.
#pragma once

#include <functional>
#include <string>

namespace RIR_RegistryHelper {
// A section of a file (a handle of the module).
class regSection;
// A file opened for a series of section reads.
class regProfile;
}  // namespace RIR_RegistryHelper

// The section of the file, created in memory when missing and in the file at
// the first flush that has something to write; null when the file cannot be
// used or the section name is not valid.
RIR_RegistryHelper::regSection* registryOpen(const char* file, const char* section);

int registryGetInt(RIR_RegistryHelper::regSection* h, const char* key, int def);
// Copies the value (def when missing) into buf: at most bufSize - 1 bytes,
// always terminated; a longer value is cut and the cut is logged. Returns
// the number of bytes copied.
int registryGetString(RIR_RegistryHelper::regSection* h, const char* key, char* buf, int bufSize,
                      const char* def);

// Change the value in memory; non-zero when the stored text changed.
int registrySetInt(RIR_RegistryHelper::regSection* h, const char* key, int value);
int registrySetString(RIR_RegistryHelper::regSection* h, const char* key, const char* value);
// Writes the file when it has changes; false when the save failed.
bool registryFlush(RIR_RegistryHelper::regSection* h);

// Null when the file does not exist or cannot be used. Sections of it are
// opened with registryOpen; profileClose ends the series (the handle stays
// the module's).
RIR_RegistryHelper::regProfile* profileOpen(const char* file);
void profileClose(RIR_RegistryHelper::regProfile* h);

// One value without a handle. Writes go to the file at once; a missing file
// or section is created (its folder must exist).
int rirGetProfileInt(const char* file, const char* section, const char* key, int def);
int rirGetProfileString(const char* file, const char* section, const char* key, char* buf, int bufSize,
                        const char* def);
// True when the value is stored in the file.
bool rirSetProfileString(const char* file, const char* section, const char* key, const char* value);

int rirGetRegistryInt(const char* file, const char* section, const char* key, int def);
int rirGetRegistryString(const char* file, const char* section, const char* key, char* buf, int bufSize,
                         const char* def);
// Non-zero when the stored text changed.
int rirSetRegistryInt(const char* file, const char* section, const char* key, int value);
int rirSetRegistryString(const char* file, const char* section, const char* key, const char* value);

namespace RIR_SubClass {
std::string registryGetString(RIR_RegistryHelper::regSection* h, const char* key, const char* def);
std::string rirGetRegistryString(const char* file, const char* section, const char* key, const char* def);
}  // namespace RIR_SubClass

namespace RIR_RegistryHelper {

// The INI-section monitor: a thread registers (file, section, handler) and
// the handler runs on that thread whenever the section's keys and values
// change, by a write through this module, a configuration-store write that
// the key table maps into the section, or a file changed by someone else
// (seen at the next stimulus). Unchanged content delivers nothing; comments
// and blank lines are not content. Registrations end with the object.
class chRegistryMonitor {
public:
    chRegistryMonitor() = default;
    virtual ~chRegistryMonitor();
    chRegistryMonitor(const chRegistryMonitor&) = delete;
    chRegistryMonitor& operator=(const chRegistryMonitor&) = delete;

    // The calling RIR thread watches the section; false for a file that
    // cannot be used or a section name that is not valid.
    bool RegisterMonitor(const char* file, const char* section, std::function<int()> handler);
    template <class Obj>
    bool RegisterMonitor(const char* file, const char* section, Obj* target, int (Obj::*handler)()) {
        return RegisterMonitor(file, section, [target, handler] { return (target->*handler)(); });
    }
    void UnregisterMonitors();
};

}  // namespace RIR_RegistryHelper
