// The value tables of XML objects and the translation of Configuration
// objects into configuration lines.
#include <cstdio>
#include <cstring>
#include <vector>

#include "XmlObjectParse.h"
#include "rir/rir_misc.h"

namespace {

// Turns the words found in XML objects into the numbers, paths and configuration lines the browser
// works with. The small lookups scan constant tables and have a fixed answer for a word they do
// not list, so an unknown word is never an error. The three Configuration readers set the beep
// flag, then append heap-made ConfigItem entries to the caller's data, and fail only when an entry
// cannot be added. The first two store the element text untranslated; the third splits each text
// with ScanConfig, translates the parts through the tables and builds a finished line. Nothing but
// the constant tables outlives a call.
struct NamedValue {
    const char* name;
    int value;
};

// Taking the array by reference lets N come from the table itself, so a new row needs no count
// kept beside it. The match is on the whole word and case-sensitive: "Radio" against kMenuStyle
// gives other, not 2.
template <size_t N>
int Lookup(const NamedValue (&table)[N], const std::string& value, int other) {
    for (const NamedValue& row : table)
        if (value == row.name) return row.value;
    return other;
}

// No row uses 0, because GetMenuStyle returns 0 for every other word; a listed style thus stays
// distinct from the fallback.
const NamedValue kMenuStyle[] = {{"none", 1}, {"radio", 2}};
const NamedValue kInputType[] = {{"IP", 0},      {"string", 1},  {"number", 2}, {"timeUS", 3},
                                 {"timeInt", 4}, {"dateUS", 5},  {"dateInt", 6}, {"empty", 7}};
const NamedValue kLanguage[] = {{"English", 0}, {"French", 1}, {"German", 2}, {"Italian", 3}, {"Spanish", 4}};
const NamedValue kDisplayMode[] = {{"normal", 0}, {"condensed", 1}};
const NamedValue kImageMode[] = {{"fullscreen", 2}};
// The gap at 1 is on purpose filled by the fallback in GetVerticalAlign, so an unlisted word lands
// between top and bottom. The horizontal and size tables leave 1 free in the same way.
const NamedValue kVerticalAlign[] = {{"top", 0}, {"bottom", 2}};
const NamedValue kHorizontalAlign[] = {{"left", 0}, {"right", 2}};
const NamedValue kLineSize[] = {{"small", 0}, {"double", 2}, {"large", 3}};
const NamedValue kLineAlign[] = {{"center", 1}, {"right", 2}};
// Numbering starts at 1 because GetLineColor answers 0 for a colour that is not listed.
const NamedValue kColor[] = {{"black", 1},     {"red", 2},         {"green", 3},       {"brown", 4},
                             {"blue", 5},      {"magenta", 6},     {"cyan", 7},        {"lightgray", 8},
                             {"darkgray", 9},  {"lightred", 10},   {"lightgreen", 11}, {"yellow", 12},
                             {"lightblue", 13}, {"lightmagenta", 14}, {"lightcyan", 15}};

struct IconRow {
    const char* name;
    const char* path;
};
const IconRow kIcons[] = {
    {"Forward", "/phone/resource/xml_pic/FWD-Icon.png"}, {"DND", "/phone/resource/xml_pic/DND.png"},
    {"Message", "/phone/resource/xml_pic/TextMessage.png"}, {"Note", "/phone/resource/xml_pic/note.png"},
    {"Warning", "/phone/resource/xml_pic/warning.png"},
};

// The URI is stored in the row itself, so a new one may have at most 31 characters plus the
// terminator; the longest now, "SoftKey:ChangeMode", has 18.
struct SoftkeyRow {
    char uri[32];
    int type;
};
// Searched until the row with type 0; the empty URI and any other follow it.
const SoftkeyRow kSoftkeys[] = {
    {"SoftKey:Exit", XB_ST_EXIT},           {"SoftKey:Select", XB_ST_SELECT},
    {"SoftKey:Dial", XB_ST_DIAL},           {"SoftKey:Submit", XB_ST_SUBMIT},
    {"SoftKey:Previous", XB_ST_PREVIOUS},   {"SoftKey:Next", XB_ST_NEXT},
    {"SoftKey:More", XB_ST_MORE},           {"SoftKey:Dot", XB_ST_DOT},
    {"SoftKey:BackSpace", XB_ST_BACKSPACE}, {"SoftKey:NextSpace", XB_ST_NEXTSPACE},
    {"SoftKey:ChangeMode", XB_ST_CHANGEMODE}, {"", XB_ST_EMPTY},
};

struct DssKeyTypeName {
    std::string name;
    int type;
};

struct ParamRow {
    const char* from;
    const char* to;
};
const ParamRow kParams[] = {
    {"DKtype", "type"}, {"Line", "line"}, {"Value", "value"}, {"Label", "label"}, {"PickupValue", "pickup_value"},
};

// A text shown in a log line ends at its first line break.
std::string CutAtLineBreak(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// Creates an entry and hands it to the list in one step. The returned pointer is for filling in
// only, as the list already holds it; when the list refuses it, the entry is deleted here and the
// caller gets null.
ConfigItem* NewItem(QPList<ConfigItem*>& list) {
    auto* item = new ConfigItem();
    if (list.push_back(item)) return item;
    delete item;
    return nullptr;
}

}  // namespace

int CXMLObjectParser::GetMenuStyle(const std::string& v) { return Lookup(kMenuStyle, v, 0); }
// An unlisted type is treated as plain text input, so the field stays usable.
int CXMLObjectParser::GetInputType(const std::string& v) { return Lookup(kInputType, v, INPUT_STRING); }
int CXMLObjectParser::GetInputLanguage(const std::string& v) { return Lookup(kLanguage, v, 0); }
int CXMLObjectParser::GetInputDisplayMode(const std::string& v) { return Lookup(kDisplayMode, v, 0); }
int CXMLObjectParser::GetImageMode(const std::string& v) { return Lookup(kImageMode, v, 1); }
int CXMLObjectParser::GetVerticalAlign(const std::string& v) { return Lookup(kVerticalAlign, v, 1); }
int CXMLObjectParser::GetHorizontalAlign(const std::string& v) { return Lookup(kHorizontalAlign, v, 1); }
int CXMLObjectParser::GetLineSize(const std::string& v) { return Lookup(kLineSize, v, 1); }
int CXMLObjectParser::GetLineAlign(const std::string& v) { return Lookup(kLineAlign, v, 0); }
int CXMLObjectParser::GetLineColor(const std::string& v) { return Lookup(kColor, v, 0); }

std::string CXMLObjectParser::GetIconPath(const std::string& v) {
    for (const IconRow& row : kIcons)
        if (v == row.name) return row.path;
    return std::string();
}

// Rows count only up to the terminator, so a new one must be placed before it. An unlisted URI is
// split into two cases: empty gives XB_ST_EMPTY_URI, anything else XB_ST_URI.
int CXMLObjectParser::GetSoftkeyType(const std::string& uri) {
    for (const SoftkeyRow* row = kSoftkeys; row->type != XB_ST_EMPTY; ++row)
        if (uri == row->uri) return row->type;
    return uri.empty() ? XB_ST_EMPTY_URI : XB_ST_URI;
}

int CXMLObjectParser::TransformDsskeyType(const char* name) {
    // Built on first use; parses on several workers may be first at once.
    static const std::vector<DssKeyTypeName> table = {
        {"N/A", 0},     {"Line", 15},        {"SpeedDial", 13}, {"BLF", 16},      {"BLFList", 39},
        {"VoiceMail", 12}, {"PickUp", 9},    {"GroupPickUp", 23}, {"CallPark", 10}, {"Intercom", 14},
        {"", -1},
    };
    if (!name) return -1;
    for (const DssKeyTypeName& row : table) {
        // The empty name ends the table, so an empty input stops here and gets -1.
        if (row.name.empty()) break;
        if (row.name == name) return row.type;
    }
    return -1;
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* TransToQ9Param(const std::string& name) {
    for (const ParamRow& row : kParams)
        if (name == row.from) return row.to;
    return "";
}

// Strips spaces only; tabs and line breaks stay. For "  a b " begin is 2 and the last other
// character is at 4, so 4 - 2 + 1 = 3 characters remain: "a b".
std::string CXMLObjectParser::TrimString(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Splits at the first '.' and the first '=', so later ones stay in the value.
// "linekey1.DKtype=Line" has them at 8 and 15 and gives "linekey1", "DKtype" and "Line". The
// outputs must not be the same string as line, which is read again after section is written.
void CXMLObjectParser::ScanConfig(std::string& section, std::string& parameter, std::string& value,
                                  const std::string& line) {
    const size_t d = line.find('.');
    const size_t e = line.find('=');
    section = d == std::string::npos ? line : line.substr(0, d);
    if (d == std::string::npos)
        parameter = e == std::string::npos ? std::string() : line.substr(0, e);
    else if (e == std::string::npos || e < d)
        parameter = line.substr(d + 1);
    else
        parameter = line.substr(d + 1, e - d - 1);
    // With no '=' the whole line becomes the value, just as a line with no '.' becomes the section
    // as a whole.
    value = e == std::string::npos ? line : line.substr(e + 1);
    section = TrimString(section);
    parameter = TrimString(parameter);
    value = TrimString(value);
}

// Reads only the node's own text. On false the item has not been touched.
bool CXMLObjectParser::ConfigParser(ConfigItem* item, pugi::xml_node node) {
    const std::string text = node.child_value();
    if (text.empty()) return false;
    ScanConfig(item->m_strSession, item->m_strParameter, item->m_strValue, text);
    app_log(XB_LOG_MODULE, 6, "before szSection[%s], szParam[%s], szValue[%s]\n", item->m_strSession.c_str(),
            item->m_strParameter.c_str(), item->m_strValue.c_str());
    return true;
}

bool CXMLObjectParser::ParseConfigV7(XBConfigData* data, pugi::xml_node root) {
    ReadBeep(data, root);
    for (pugi::xml_node n = root.child("Item"); n; n = n.next_sibling("Item")) {
        // Reaching the limit ends the reading but is no failure: the entries gathered so far are
        // kept.
        if (data->m_listItem.size() > XB_MAX_CONFIG_ITEMS) break;
        ConfigItem* item = NewItem(data->m_listItem);
        if (!item) return false;
        // The text goes in as one piece; session, parameter and path are left as the constructor
        // set them.
        item->m_strValue = n.child_value();
    }
    return true;
}

bool CXMLObjectParser::ParseConfigV1(XBConfigData* data, pugi::xml_node root) {
    ReadBeep(data, root);
    for (pugi::xml_node n = root.child("ConfigurationItem"); n; n = n.next_sibling("ConfigurationItem")) {
        if (data->m_listItem.size() > XB_MAX_CONFIG_ITEMS) break;
        ConfigItem* item = NewItem(data->m_listItem);
        if (!item) return false;
        // The results are ignored on purpose: a missing child leaves an empty string and the entry
        // is kept.
        GetItemValue(n, "Path", item->m_strPath);
        GetItemValue(n, "Session", item->m_strSession);
        GetItemValue(n, "Parameter", item->m_strParameter);
        GetItemValue(n, "Value", item->m_strValue);
    }
    return true;
}

// Builds one line per usable Item. "linekey3.DKtype=BLF" becomes "linekey.3.type = 16". Under
// config "Ravo2", "ravokey5.Label=Desk" becomes "expansion_module.2.key.5.label = Desk". An Item
// that cannot be read is skipped and the rest go on.
bool CXMLObjectParser::ParseConfigV2(XBConfigData* data, pugi::xml_node root) {
    ReadBeep(data, root);
    // Every element from the first "Path" on is read as one, whatever its name.
    for (pugi::xml_node path = root.first_child(); path; path = path.next_sibling()) {
        std::string config;
        // Text nodes have no attributes, so this test passes over them too.
        if (!DetectAttr(path, "config", config)) continue;
        for (pugi::xml_node n = path.child("Item"); n; n = n.next_sibling("Item")) {
            if (data->m_listItem.size() > XB_MAX_CONFIG_ITEMS) return true;
            // Parsed on the stack first, so a skipped Item leaves no half-filled entry in the
            // list.
            ConfigItem parsed;
            if (!ConfigParser(&parsed, n)) continue;
            // The value goes into a line of the file: a line break would add one of the server's choosing.
            if (parsed.m_strValue.find_first_of("\r\n") != std::string::npos ||
                parsed.m_strSession.find_first_of("\r\n") != std::string::npos) {
                // The parameter is not tested for line breaks because TransToQ9Param later
                // replaces it with a table word or "". It can still hold one here, hence the cut
                // in the log.
                app_log(XB_LOG_MODULE, 4, "drop config item with line break. [%s.%s]\n",
                        CutAtLineBreak(parsed.m_strSession).c_str(), CutAtLineBreak(parsed.m_strParameter).c_str());
                continue;
            }
            // Points into parsed.m_strSession, which must not change while section is in use.
            const char* section = parsed.m_strSession.c_str();
            int key = 0, module = 0;
            std::string prefix;
            // The number directly after the word is the key number. The three words start
            // differently, so the order of these tests does not matter.
            if (sscanf(section, "memory%d", &key) == 1) {
                prefix = "memorykey";
            } else if (sscanf(section, "linekey%d", &key) == 1) {
                prefix = "linekey";
            } else if (sscanf(section, "ravokey%d", &key) == 1 && sscanf(config.c_str(), "Ravo%d", &module) == 1) {
                // The module number comes from the enclosing element's config attribute, the key
                // number from the section; both must be present.
                prefix = "expansion_module." + std::to_string(module) + ".key";
            } else {
                app_log(XB_LOG_MODULE, 6, "Unknown section name [%s]\n", section);
                continue;
            }
            parsed.m_strParameter = TransToQ9Param(parsed.m_strParameter);
            std::string value = parsed.m_strValue;
            if (parsed.m_strParameter == "type") {
                const int type = TransformDsskeyType(value.c_str());
                // A type name without a number is passed on as written, so a value that is already
                // numeric, such as "15", survives.
                if (type >= 0) value = std::to_string(type);
            }
            ConfigItem* item = NewItem(data->m_listItem);
            if (!item) return false;
            item->m_strSession = parsed.m_strSession;
            item->m_strParameter = parsed.m_strParameter;
            // The value holds the complete line, while the section keeps its original spelling and
            // the parameter its translated one.
            item->m_strValue = prefix + "." + std::to_string(key) + "." + parsed.m_strParameter + " = " + value;
        }
    }
    return true;
}

void CXMLObjectParser::ReadBeep(XBConfigData* data, pugi::xml_node root) {
    std::string v;
    // Without the attribute the flag keeps its earlier value. Only the exact word "no" turns the
    // beep off; "No" leaves it on.
    if (DetectAttr(root, "Beep", v)) data->m_attr.m_bBeep = v != "no";
}
