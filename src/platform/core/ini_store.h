// The INI files as the platform holds them: one document per file, checked
// against the file once per stimulus epoch (host/stimulus.h) and read again
// when it changed, saved whole through a temporary file and a rename. Reads
// go through the file wrappers (plat_fs), so their fault hook reaches them.
// Used by the RIR registry functions and by the configuration store, which
// records its own events (nothing here records or logs a value).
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
// cannot be used or read).
enum class Lookup { Unchanged, Found, Missing };
Lookup GetIfChanged(const std::string& file, const std::string& section, const std::string& key, uint64_t& gen,
                    std::string& value);

struct SetResult {
    bool ok = false;       // the name is valid and the file can be used and read
    bool changed = false;  // the stored text changed (and, with flush, was saved)
    bool saved = true;     // false when the save to disk failed
};
// Sets the value (line breaks become blanks) and, with flush, saves the file
// when anything is unsaved.
SetResult Set(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, bool flush, bool makeDirs = false);

// Saves the file when it has unsaved changes. A save first reads the file
// again when someone else changed it, and applies only this document's own
// edits to what it found. A failed save keeps the old file and drops the
// document with its unsaved edits, so readers see what is stored.
bool Flush(const std::string& file);

// Forgets every cached document (platform reset).
void DropCaches();

}  // namespace plat_ini
