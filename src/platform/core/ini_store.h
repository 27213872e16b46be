// The INI files as the platform holds them: one document per file, read again
// when the file changes on disk, saved whole through a temporary file and a
// rename. Used by the RIR registry functions and by the configuration store,
// which records its own events (nothing here records or logs a value).
#pragma once

#include "plat/plat_ini.h"

namespace plat_ini {

// Forgets every cached document (platform reset).
void DropCaches();

}  // namespace plat_ini
