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

// Forgets what the store holds in memory (keys missing from the table, keys
// of accounts without a file, the unknown keys already logged). Values in
// the INI files stay: they belong to the root. Also run by a platform reset.
void Reset();

}  // namespace hostcfg
