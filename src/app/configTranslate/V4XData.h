// Conversions of the previous generation's data files into the current forms.
// Each reads the old file into records and writes the new file in the form
// its reader reads; an old file that does not load leaves the new file alone.
#pragma once

#include <list>
#include <string>

struct DialRuleRecord {
    std::string rule, replace, lines;
};

// What a conversion did: nothing to convert (no old file), converted, or
// failed (the old file exists but did not load, or the new one was not saved).
enum class Converted { Nothing, Done, Failed };

bool ReadV4XDialPlan(const char* path, std::list<DialRuleRecord>& rules);
bool ReadV4XDialNow(const char* path, std::list<DialRuleRecord>& rules);
bool WriteV50DialPlan(const std::list<DialRuleRecord>& rules, const char* path);
bool WriteV50DialNow(const std::list<DialRuleRecord>& rules, const char* path);
Converted DialPlanV4XToV50(const char* oldPath, const char* newPath);
Converted DialNowV4XToV50(const char* oldPath, const char* newPath);

// Every conversion whose reader has landed, in order; false when one failed.
bool TranslateV4XDataFiles();
