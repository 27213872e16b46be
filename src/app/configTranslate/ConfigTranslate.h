// The configuration translation tool: brings the files of the previous
// firmware generation into the current form and switches the password fields
// between clear and enciphered form when the lock mode changes.
#pragma once

#include <string>

#include "OldFiles.h"

// Lock modes of the password switch.
enum { kModeEncrypt = 0, kModeDecrypt = 1 };

bool IsSyncFromOldEnabled();
void FixBacklightTime();
bool SyncConfigByTranslateTable();
// The source value of a rule; false when the rule names no source or the
// source key does not exist.
bool ReadTranslateSource(const TranslateRule& rule, std::string& value);
bool WriteTranslateTarget(const TranslateRule& rule, const std::string& value);
bool TransPasswordFiles();
bool TransAllPasswordFields(int mode);
bool TransPasswordField(int mode, const char* file, const char* section, const char* key, const char* def);

// The whole program after the root is set: the exit status (0 done or nothing
// to do, 1 a step failed, 2 a missing or unknown argument).
int RunConfigTranslate(const char* program, const char* arg);
