// The platform's INI files as modules above the core use them (the
// configuration store): values by file, section and key, and the rules for
// names and values. The syntax is described in rir/rir_registry.h.
#pragma once

#include <cstdint>
#include <string>

namespace plat_ini {

// The file can be read and written: its logical path maps under the root and
// its folder exists (makeDirs creates the folder first).
bool Usable(const std::string& file, bool makeDirs = false);
bool FileExists(const std::string& file);

// False when the key is missing (or the file cannot be used or read).
bool Get(const std::string& file, const std::string& section, const std::string& key, std::string& value);
bool HasSection(const std::string& file, const std::string& section);

// For a reader that keeps what it read: Unchanged while the document is
// still the one of generation gen; otherwise gen becomes the document's
// generation and the value is read (Missing: no such key, or the file
// cannot be used or read). recheck: the file is looked at again even when
// it was already looked at in this stimulus epoch (before a set, which must
// compare with what the file holds now).
enum class Lookup { Unchanged, Found, Missing };
Lookup GetIfChanged(const std::string& file, const std::string& section, const std::string& key, uint64_t& gen,
                    std::string& value, bool recheck = false);

struct SetResult {
    bool ok = false;       // the name is valid and the file can be used and read
    bool changed = false;  // the stored text changed (and, with flush, was saved)
    bool saved = true;     // false when the save to disk failed
};
// Sets the value (line breaks become blanks) and, with flush, saves the file
// when anything is unsaved. The value is compared with the file as it is at
// the set, so a value another writer replaced is written again.
SetResult Set(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, bool flush, bool makeDirs = false);

// Saves the file when it has unsaved changes. A save first reads the file
// again when someone else changed it, and applies only this document's own
// edits to what it found. A failed save keeps the old file and drops the
// document with its unsaved edits, so readers see what is stored.
bool Flush(const std::string& file);

// Name rules: false for a name a file cannot hold (empty, blanks at either
// end, a line break, "=" in a key, "]" in a section, a key that would read
// as a comment or a section header).
bool ValidKey(const std::string& key);
bool ValidSection(const std::string& section);

// The value as a line can hold it: line breaks become blanks.
std::string OneLine(const std::string& value);

// Leading blanks, an optional sign and decimal digits, like strtol; the
// rest is ignored. A text without digits gives def; out of range clamps.
int ParseInt(const std::string& text, int def);

// Key names whose values are passwords: "password" in any case, or "pwd".
bool SecretKeyName(const std::string& key);

}  // namespace plat_ini
