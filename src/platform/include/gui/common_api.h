// String and file helpers of the GUI application's common library.
#pragma once

#include <list>
#include <string>

enum StringConvertType {
    STRING_CONVERT_TO_LOWER = 1,
    STRING_CONVERT_TO_UPPER = 2,
};

enum TrimType {
    TRIM_LEFT = 1,
    TRIM_RIGHT = 2,
    TRIM_BOTH = 3,
};

// Letter case of ASCII letters; other bytes unchanged.
std::string CommonAPI_StringConvert(const std::string& text, StringConvertType type);
// Removes every character of chars from the given end(s).
std::string CommonAPI_TrimString(const std::string& text, const std::string& chars, TrimType type);

// Appends the pieces of text between separators to out, empty pieces
// included ("a,,b," gives a, "", b, ""); an empty text gives none.
void CommonAPI_ParseStringBySeparator(const std::string& text, char separator, std::list<std::string>& out);

// Appends the files (not folders) of one folder whose names end in one of the
// comma-separated endings of filter ("" takes every file), sorted by name: full
// paths with fullPath, else plain names. No caller asks for sub-folders, so
// recursive must be false. False when the folder cannot be listed.
bool CommonAPI_FindFilesInDirectory(std::list<std::string>& out, const std::string& folder,
                                    const std::string& filter, bool fullPath, bool recursive);

// The sub-folders (not files) of one folder, sorted by name: full paths
// without a trailing "/" with fullPath, else plain names. False when the
// folder cannot be listed.
bool CommonAPI_FindDirectoryInDirectory(std::list<std::string>& out, const std::string& folder, bool fullPath);

// The window [*from, *to) of a paged answer over total entries, starting at
// begin and holding at most count; false when there is no page (begin
// outside the entries, count below 1).
bool CommonAPI_GetFromAndToIndex(int* from, int* to, int begin, int count, int total);

// Kinds of CommonAPI_StringMatch.
enum StringMatchType {
    STRING_MATCH_EXACT = 0,
    STRING_MATCH_CONTAIN = 1,
    STRING_MATCH_PREFIX = 2,
};
// Whether key matches text: kind 0 the whole text, 1 anywhere in it, 2 at its
// start; ASCII letters compare without case unless caseSensitive. An empty
// key occurs in every text. Every call is counted (host::gui::StringMatchCalls).
bool CommonAPI_StringMatch(const std::string& text, const std::string& key, bool caseSensitive, int kind);
// A keypad key: not empty, only digits, "*" and "#".
bool CommonAPI_IsSearchByT9(const std::string& key);

// The index in a click action: the decimal number right after the first
// occurrence of the pattern's text before its final "x" ("local_contact_x")
// that a digit follows; -1 when there is none or it overflows an int.
int CommonAPI_ParseIdByClickAction(const std::string& action, const std::string& pattern);

// printf's rules into a buffer that grows to the whole text; "" when the
// format is null or cannot be formatted.
std::string CommonAPI_FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// text with every occurrence of from replaced by to ("" from: unchanged).
std::string CommonAPI_TranslateString(const std::string& text, const std::string& from, const std::string& to);

// True when text (1 to 3 characters) begins the factory test-mode code "*#6",
// the whole code included. Callers pass null as the second argument.
bool CommonAPI_IsTestModePrefix(const std::string& text, const void* reserved);

// Splits a click action "Kind(argument)": kind before the first "(", argument
// up to the last ")". False (outputs untouched) without both.
bool CommonAPI_ParseActionInfo(std::string* kind, std::string* argument, const std::string& action);
// text without blanks, tabs, CR, LF, VT and FF at the given end(s).
std::string CommonAPI_TrimWhitespaceFromString(const std::string& text, TrimType type);
// The GUI's factory reset with a ResetOptionType (recorded; the host never resets).
void CommonAPI_ResetToFatory(int option);

// The kind of a contact file, read from the file: 2 the exchange file
// ("root_group" or "root_contact" at the top or inside "brenta_contact"),
// 0 an older file with "contactData" holding "groupinfo", 1 an older file with
// "contactData" holding "group" elements; -1 otherwise, also for a file that
// does not parse.
int CommonAPI_ParseContactFileType(const std::string& path);
// Whether what the file's kind would import fits the limits: groups (the two
// built-in ones included), contacts outside the blacklist and blacklist
// entries, names counted once without letter case. 0 it fits, 1 the file
// cannot be read or is of no known kind, 2 groups, 3 contacts, 4 blacklist
// over the limit.
int CommonAPI_CanContactFileImported(const std::string& path, int maxGroups, int maxContacts, int maxBlacklist);
