/*
 * Keeps INI text as a list of lines, each holding its raw text, its line end and what was parsed
 * from it, so an edit changes only the lines it must. Parse fills the list, Get and HasSection
 * search it, Set rewrites or inserts a line, and Render joins raw text and line ends again;
 * without a Set in between, that gives back the parsed text byte for byte. The free functions
 * check names, flatten values to one line and read numbers.
 */
#include "ini_doc.h"

#include <cctype>
#include <climits>

namespace plat_ini {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The size test keeps a lone quote from counting as both ends.
bool Quoted(const std::string& v) { return v.size() >= 2 && v.front() == '"' && v.back() == '"'; }

// Blanks at either end would be lost to trimming and a quoted value would
// lose its quotes: both are written inside one more pair of quotes.
std::string Encode(const std::string& v) {
    // The value " a" with its leading blank is written as "\" a\"", and Decode takes off just that
    // one pair when it is read back.
    if (!v.empty() && (Blank(v.front()) || Blank(v.back()) || Quoted(v))) return "\"" + v + "\"";
    return v;
}

std::string Decode(const std::string& trimmed) {
    return Quoted(trimmed) ? trimmed.substr(1, trimmed.size() - 2) : trimmed;
}

const char kBom[] = "\xEF\xBB\xBF";

}  // namespace

IniDoc::Line IniDoc::ParseLine(const std::string& raw) {
    Line l;
    l.raw = raw;
    std::string t = Trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#') return l;
    if (t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            l.kind = Line::Section;
            l.name = Trim(t.substr(1, close - 1));
        }
        // A line that starts with "[" never becomes a key, even if it lacks "]" and holds "=".
        return l;
    }
    size_t eq = raw.find('=');
    if (eq == std::string::npos) return l;
    std::string key = Trim(raw.substr(0, eq));
    if (key.empty()) return l;
    l.kind = Line::Key;
    l.name = key;
    size_t v = eq + 1;
    while (v < raw.size() && Blank(raw[v])) ++v;
    // An offset into raw, not into the trimmed text, because Set cuts raw here: "  k = v" gives 6.
    l.valueAt = v;
    l.value = Decode(Trim(raw.substr(v)));
    return l;
}

void IniDoc::Parse(const std::string& text) {
    lines_.clear();
    eol_ = "\n";
    bom_ = text.compare(0, 3, kBom) == 0;
    size_t i = bom_ ? 3 : 0;
    while (i < text.size()) {
        size_t nl = text.find('\n', i);
        size_t end = nl == std::string::npos ? text.size() : nl;
        const char* eol = nl == std::string::npos ? "" : "\n";
        // Only a CR right before the LF belongs to the line end; a lone CR
        // elsewhere is text.
        if (nl != std::string::npos && end > i && text[end - 1] == '\r') {
            --end;
            eol = "\r\n";
        }
        lines_.push_back(ParseLine(text.substr(i, end - i)));
        lines_.back().eol = eol;
        // The first line's ending becomes the one used for lines added later.
        if (lines_.size() == 1 && *eol) eol_ = eol;
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
}

std::string IniDoc::Render() const {
    std::string out = bom_ ? kBom : "";
    for (const Line& l : lines_) {
        out += l.raw;
        out += l.eol;
    }
    return out;
}

void IniDoc::EndLastLine() {
    if (lines_.empty() || *lines_.back().eol) return;
    // A lone CR that ended the file stays text: before a bare LF it would turn into a line end.
    const std::string& raw = lines_.back().raw;
    // Raw text "a\r" is then rendered as "a\r\r\n", and parsing that takes off one CR and gives
    // "a\r" again.
    lines_.back().eol = !raw.empty() && raw.back() == '\r' ? "\r\n" : eol_;
}

// A section that appears twice is searched in both places and the first match wins. Keys above the
// first header are never found.
int IniDoc::Find(const std::string& section, const std::string& key) const {
    bool in = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Line::Section)
            in = l.name == section;
        else if (in && l.kind == Line::Key && l.name == key)
            return (int)i;
    }
    return -1;
}

bool IniDoc::Get(const std::string& section, const std::string& key, std::string& value) const {
    int i = Find(section, key);
    if (i < 0) return false;
    value = lines_[(size_t)i].value;
    return true;
}

bool IniDoc::HasSection(const std::string& section) const {
    for (const Line& l : lines_)
        if (l.kind == Line::Section && l.name == section) return true;
    return false;
}

bool IniDoc::Set(const std::string& section, const std::string& key, const std::string& value) {
    int found = Find(section, key);
    if (found >= 0) {
        Line& l = lines_[(size_t)found];
        // Compares decoded values, so setting a to a line that holds "a" in quotes changes
        // nothing. The result tells whether the document changed.
        if (l.value == value) return false;
        // Keeps the writer's spacing around "=".
        l.raw = l.raw.substr(0, l.valueAt) + Encode(value);
        l.value = value;
        return true;
    }
    Line add = ParseLine(key + "=" + Encode(value));
    add.eol = eol_;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Section || lines_[i].name != section) continue;
        // After the last key of the section; comments and blank lines that
        // follow it usually belong to the next section.
        size_t at = i + 1;
        // With the header at 3, keys at 4 and 6, a blank line at 7 and the next header at 8, the
        // new line goes in at 7.
        for (size_t j = i + 1; j < lines_.size() && lines_[j].kind != Line::Section; ++j)
            if (lines_[j].kind == Line::Key) at = j + 1;
        // Only the last line can lack a line end, and the new key would otherwise run on from it.
        if (at == lines_.size()) EndLastLine();
        lines_.insert(lines_.begin() + (long)at, add);
        return true;
    }
    EndLastLine();
    Line head = ParseLine("[" + section + "]");
    head.eol = eol_;
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) {
        lines_.push_back(ParseLine(""));
        lines_.back().eol = eol_;
    }
    lines_.push_back(head);
    lines_.push_back(add);
    return true;
}

// Refuses names that ParseLine would read back differently: "a=b" would split at its first "=",
// and ";a" would be a comment.
bool ValidKey(const std::string& key) {
    return !key.empty() && Trim(key) == key && key.find_first_of("=\r\n") == std::string::npos &&
           key[0] != '[' && key[0] != ';' && key[0] != '#';
}

bool ValidSection(const std::string& section) {
    return !section.empty() && Trim(section) == section &&
           section.find_first_of("]\r\n") == std::string::npos;
}

std::string OneLine(const std::string& value) {
    std::string out = value;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Text after the digits is ignored, so "12ab" gives 12, while "ab" or a bare sign gives def.
int ParseInt(const std::string& text, int def) {
    size_t i = 0;
    while (i < text.size() && isspace((unsigned char)text[i])) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    if (i >= text.size() || !isdigit((unsigned char)text[i])) return def;
    long long v = 0;
    for (; i < text.size() && isdigit((unsigned char)text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // Capping at one above INT_MAX stops v from overflowing on long input, yet still lets a
        // negative number reach INT_MIN.
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (neg) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

bool SecretKeyName(const std::string& key) {
    std::string low;
    for (char c : key) low += (char)tolower((unsigned char)c);
    return low.find("password") != std::string::npos || low.find("pwd") != std::string::npos;
}

}  // namespace plat_ini
