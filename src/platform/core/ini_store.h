// The INI files as the platform holds them: one document per file, checked
// against the file once per stimulus epoch (host/stimulus.h) and read again
// when it changed, saved whole through a temporary file and a rename. Reads
// go through the file wrappers (plat_fs), so their fault hook reaches them.
// Used by the RIR registry functions and by the configuration store, which
// records its own events (nothing here records or logs a value).
#pragma once

#include "plat/plat_ini.h"

namespace plat_ini {

// Forgets every cached document (platform reset).
void DropCaches();

// The keys and values of every section of that name, one "key=value" line
// each in file order.
// Only when the document is no longer the one of generation gen (gen then
// moves on): false when unchanged, or when the file cannot be used or read
// (out empty).
bool SectionText(const std::string& file, const std::string& section, uint64_t& gen, std::string& out);

}  // namespace plat_ini
