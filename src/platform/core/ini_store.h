// The INI files as the platform holds them: one document per file, read again
// when the file changes on disk, saved whole through a temporary file and a
// rename. Used by the RIR registry functions and by the configuration store,
// which records its own events (nothing here records or logs a value).
#pragma once

#include <string>

namespace plat_ini {

// The file can be read and written: its logical path maps under the root and
// its folder exists (makeDirs creates the folder first).
bool Usable(const std::string& file, bool makeDirs = false);
bool FileExists(const std::string& file);

// False when the key is missing (or the file cannot be used).
bool Get(const std::string& file, const std::string& section, const std::string& key, std::string& value);
bool HasSection(const std::string& file, const std::string& section);

struct SetResult {
    bool ok = false;       // the name is valid and the file can be used
    bool changed = false;  // the stored text changed
    bool saved = true;     // false when the save to disk failed
};
// Sets the value (line breaks become blanks) and, with flush, saves the file
// when anything is unsaved.
SetResult Set(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, bool flush, bool makeDirs = false);

// Saves the file when it has unsaved changes. A failed save keeps the old
// file and the changes, which the next save tries again.
bool Flush(const std::string& file);

// Forgets every cached document (platform reset).
void DropCaches();

}  // namespace plat_ini
