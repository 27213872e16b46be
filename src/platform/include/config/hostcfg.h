// Test side of the configuration store.
#pragma once

#include <cstdint>
#include <string>

namespace hostcfg {

// Store a value as provisioning would: no configuration event. Per-account
// keys take the "name@id" form.
void Set(const std::string& key, int value);
void Set(const std::string& key, const std::string& value);

// Store the value, then broadcast the configuration change 0x10007 with
// wParam area and lParam to every thread, as the settings pages do.
void SetAndNotify(const std::string& key, int value, int area, intptr_t lParam = 0);
void SetAndNotify(const std::string& key, const std::string& value, int area, intptr_t lParam = 0);

// The value the logic would read (unknown keys are not logged).
int GetInt(const std::string& key);
std::string GetString(const std::string& key);

// Forgets what the store holds in memory (keys of accounts without a file,
// the unknown keys already logged and declared, the values read). Values in
// the INI files stay: they belong to the root. Also run by a platform reset.
void Reset();

// Strict keys (the test kit and phone-host turn it on): a read or write of a
// key the table lacks, by the logic or by Set, is a platform failure
// (host::Fail), once per key, unless declared with ExpectUnknownKey for the
// current test. Such a key reads 0 or "" even after a set. Stays on across
// resets; declarations do not.
void SetStrictKeys(bool on);
// A row in the key table's format (eight tab-separated columns) for the
// current test only; refused, with the reason in why, when it is malformed or
// its name or INI place is taken.
bool AddKeyRow(const std::string& row, std::string* why = nullptr);
void ExpectUnknownKey(const std::string& key);

}  // namespace hostcfg
