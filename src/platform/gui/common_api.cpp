// Pure helpers of the GUI's common library, implemented for real.
#include "gui/common_api.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "host/gui_state.h"
#include "host/log.h"
#include "host/host.h"
#include "plat/plat_fs.h"

// Works on a copy and touches only the ASCII letters, so the bytes of multi-byte UTF-8 characters
// pass through and the locale plays no part. Any other type returns the text as it came.
std::string CommonAPI_StringConvert(const std::string& text, StringConvertType type) {
    std::string out = text;
    for (char& c : out) {
        if (type == STRING_CONVERT_TO_LOWER && c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (type == STRING_CONVERT_TO_UPPER && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    }
    return out;
}

// Parts are appended, so whatever out already holds stays in front. Empty parts are kept: "a,,b,"
// split at ',' adds "a", "", "b" and "". An empty text adds nothing, not one empty part.
void CommonAPI_ParseStringBySeparator(const std::string& text, char separator, std::list<std::string>& out) {
    if (text.empty()) return;
    size_t begin = 0;
    for (;;) {
        size_t end = text.find(separator, begin);
        if (end == std::string::npos) {
            out.push_back(text.substr(begin));
            return;
        }
        out.push_back(text.substr(begin, end - begin));
        // After a trailing separator begin equals the text's size, which substr still accepts; it
        // yields the last, empty part.
        begin = end + 1;
    }
}

// The characters form a set, not a word to strip: trimming "xyaxy" with "yx" on both sides leaves
// "a".
std::string CommonAPI_TrimString(const std::string& text, const std::string& chars, TrimType type) {
    if (chars.empty()) return text;
    size_t begin = 0, end = text.size();
    if (type == TRIM_LEFT || type == TRIM_BOTH) {
        size_t p = text.find_first_not_of(chars);
        // A text made up only of trimmed characters puts begin at the end here, or end at 0 below,
        // and the closing test then turns either into an empty string.
        begin = p == std::string::npos ? text.size() : p;
    }
    if (type == TRIM_RIGHT || type == TRIM_BOTH) {
        size_t p = text.find_last_not_of(chars);
        end = p == std::string::npos ? 0 : p + 1;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string();
}

namespace {

// The filter is a comma-separated list of endings compared with case: ".xml,.csv" takes "a.csv"
// but not "a.CSV". An empty filter takes every name, while empty entries are skipped, so "," alone
// takes none.
bool EndsWithOneOf(const std::string& name, const std::string& filter) {
    if (filter.empty()) return true;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t comma = filter.find(',', start);
        std::string ending =
            filter.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ending.empty() && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

}  // namespace

// Matches are appended to out, in the order ListDir gave the names. A false result means the
// folder was not listed, and out is then unchanged; a folder without matches still answers true.
bool CommonAPI_FindFilesInDirectory(std::list<std::string>& out, const std::string& folder,
                                    const std::string& filter, bool fullPath, bool recursive) {
    if (recursive) {
        host::LogLine("gui", 4,
                      "CommonAPI_FindFilesInDirectory: sub-folders are not listed (" + folder + ")");
        return false;
    }
    std::vector<std::string> names;
    if (folder.empty() || !plat_fs::ListDir(folder.c_str(), names)) return false;
    // The separator is added only when missing, so "/a" and "/a/" give the same full paths.
    std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        std::string path = prefix + name;
        if (plat_fs::IsDir(path.c_str()) || !EndsWithOneOf(name, filter)) continue;
        out.push_back(fullPath ? path : name);
    }
    return true;
}

// The counterpart of the file search: it keeps only folders, takes no filter and likewise appends
// to out.
bool CommonAPI_FindDirectoryInDirectory(std::list<std::string>& out, const std::string& folder, bool fullPath) {
    std::vector<std::string> names;
    if (folder.empty() || !plat_fs::ListDir(folder.c_str(), names)) return false;
    std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names)
        if (plat_fs::IsDir((prefix + name).c_str())) out.push_back(fullPath ? prefix + name : name);
    return true;
}

// Gives a half-open range, to being one past the last entry: begin 10, count 5 and total 12 give
// 10 and 12. On false neither output is written. Comparing count with total - begin, rather than
// adding first, keeps a huge count from overflowing.
bool CommonAPI_GetFromAndToIndex(int* from, int* to, int begin, int count, int total) {
    if (!from || !to || begin < 0 || count < 1 || begin >= total) return false;
    *from = begin;
    *to = count > total - begin ? total : begin + count;
    return true;
}

// Everything before the last 'x' of the pattern is a fixed prefix, and the digits after it in the
// action are the id: "item(x)" reads 12 from "item(12)". What follows the 'x' in the pattern is
// not compared. The result is -1 when no id is found.
int CommonAPI_ParseIdByClickAction(const std::string& action, const std::string& pattern) {
    const size_t x = pattern.rfind('x');
    const std::string prefix = x == std::string::npos ? pattern : pattern.substr(0, x);
    for (size_t at = action.find(prefix); at != std::string::npos; at = action.find(prefix, at + 1)) {
        size_t d = at + prefix.size();
        // A prefix without a digit behind it does not end the search; the next occurrence is
        // tried, overlapping ones included.
        if (d >= action.size() || action[d] < '0' || action[d] > '9') continue;
        long long id = 0;
        for (; d < action.size() && action[d] >= '0' && action[d] <= '9'; ++d) {
            id = id * 10 + (action[d] - '0');
            // Testing after each digit keeps id within int range before the next multiplication,
            // so a long run of digits cannot overflow the long long.
            if (id > INT_MAX) return -1;
        }
        return (int)id;
    }
    return -1;
}

std::string CommonAPI_FormatString(const char* format, ...) {
    if (format == nullptr) return std::string();
    char small[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return std::string();
    // vsnprintf returns the full length without the terminator, so 255 characters still fit the
    // small buffer and 256 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it must be started again before formatting into
    // the larger buffer.
    va_start(args, format);
    n = std::vsnprintf(&out[0], out.size(), format, args);
    va_end(args);
    if (n < 0) return std::string();
    out.resize(static_cast<size_t>(n));
    return out;
}

// Inserted text is not searched again, so replacing "a" by "aa" ends; "aaa" with "aa" turned into
// "b" becomes "ba". An empty from has to return early, as it would match at start forever.
std::string CommonAPI_TranslateString(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string out;
    size_t start = 0, hit;
    while ((hit = text.find(from, start)) != std::string::npos) {
        out.append(text, start, hit - start).append(to);
        start = hit + from.size();
    }
    return out.append(text, start, std::string::npos);
}

// True while the text is a beginning of the code or the whole of it: "*", "*#" and "*#6" pass,
// "*#61" and an empty text do not. The second parameter is ignored.
bool CommonAPI_IsTestModePrefix(const std::string& text, const void*) {
    static const std::string kCode = "*#6";
    return !text.empty() && text.size() <= kCode.size() && kCode.compare(0, text.size(), text) == 0;
}

// The argument runs from the first '(' to the last ')', so inner brackets survive: "call(a(b))"
// gives "call" and "a(b)". Text after the last ')' is dropped. Either output may be null, and
// neither is written on false.
bool CommonAPI_ParseActionInfo(std::string* kind, std::string* argument, const std::string& action) {
    size_t open = action.find('(');
    size_t close = action.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    if (kind) *kind = action.substr(0, open);
    if (argument) *argument = action.substr(open + 1, close - open - 1);
    return true;
}

std::string CommonAPI_TrimWhitespaceFromString(const std::string& text, TrimType type) {
    return CommonAPI_TrimString(text, std::string(" \t\r\n\v\f"), type);
}

namespace {
std::atomic<long> g_stringMatchCalls{0};
// The initialiser exists for its side effect: it registers the hook that zeroes the counter at
// each reset, and the comma operator supplies the value.
const bool g_stringMatchHooked = (host::AddResetHook([] { g_stringMatchCalls.store(0); }), true);

char Fold(char c, bool caseSensitive) {
    return !caseSensitive && c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}
}  // namespace

long host::gui::StringMatchCalls() { return g_stringMatchCalls.load(); }

bool CommonAPI_StringMatch(const std::string& text, const std::string& key, bool caseSensitive, int kind) {
    (void)g_stringMatchHooked;
    // Counted before any comparison, so calls that match nothing count too.
    ++g_stringMatchCalls;
    auto same = [caseSensitive](char a, char b) { return Fold(a, caseSensitive) == Fold(b, caseSensitive); };
    if (kind == STRING_MATCH_EXACT)
        return text.size() == key.size() && std::equal(text.begin(), text.end(), key.begin(), same);
    // The prefix comparison below walks the key's length over the text, so a longer key must be
    // turned away first or it would read past the text's end.
    if (key.size() > text.size()) return false;
    if (kind == STRING_MATCH_PREFIX) return std::equal(key.begin(), key.end(), text.begin(), same);
    return std::search(text.begin(), text.end(), key.begin(), key.end(), same) != text.end();
}

// One character outside the digits, '*' and '#' rules T9 out for the whole key, and so does an
// empty key.
bool CommonAPI_IsSearchByT9(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#')) return false;
    return true;
}
