// The configuration store: named settings with defaults the store knows.
//
// Keys and their defaults, types and INI backing come from the key table
// (src/platform/config/keys/*.tsv, one file per subsystem). Values live in
// those INI files, so code that reads the files directly sees the same
// values; the store looks at a file again once per stimulus, not at every
// read. A key missing from the table reads 0 or "" (also after a set), is
// logged once as unknown, and fails a test or script that did not declare
// it (hostcfg::ExpectUnknownKey).
//
// Per-account keys are read and written under the name that
// configParser_GetAccountConfigName gives ("AccountEnable@2"); the bare name
// of a per-account key is not a key of its own, nor is an id with a leading
// zero ("AccountEnable@02").
//
// Every write by the logic is recorded as a configuration event (name =
// key, text = the value written, value = 1 when the effective value changed,
// rendered "config KEY="VALUE" changed=0|1"), refused and failed writes
// too; values of password keys are never shown, in events or in any log
// line.
#pragma once

#include <string>

// The stored value, or the key's default. An integer key holding no number
// reads as its default, and as text it reads in decimal; a text key read as
// an integer is parsed like strtol (0 without digits).
int configParser_GetConfigInt(const char* key);
std::string configParser_GetConfigString(const char* key);

// Non-zero when the effective value changed and was stored: writing the
// value already in force, the default included, is no change (and writes
// nothing), and neither is a write whose save failed.
int configParser_SetConfigInt(const char* key, int value);
int configParser_SetConfigString(const char* key, const char* value);

// The name of a per-account key for one account: key + "@" + id, a form
// that no phone-wide name can take.
std::string configParser_GetAccountConfigName(const char* key, int id);
