/*
 * Turns the bytes of an XML object into a typed record for the element classes. Parse loads the
 * text with pugixml and takes the first top-level node whose name has a known ending; ParseData
 * then picks the parser for that type. Each parser hangs its record on m_pParseData before filling
 * it, so any failure is undone by one ReleaseData. All text is copied into the record, and nothing
 * points into the document afterwards. TakeoutData passes the result to the caller, who frees it
 * with ReleaseParseData, which relies on the stored type to know what to free.
 */
#include "XmlObjectParse.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "gui/common_api.h"
#include "rir/rir_misc.h"

// Ends in a slash because GetImagePathByURL appends the number directly.
const char* const XB_IMAGE_FOLDER = "/tmp/xmlbrowser/";

namespace {

// The row with XMT_UNKNOWN ends the search. Its empty name would match every root, so the loop
// must stop on the type before comparing.
struct RootRow {
    char name[32];
    int type;
};

// Matched by the end of the root's name, in this order, so a longer name
// ending in a shorter one comes first.
const RootRow kRootTable[] = {
    {"TextMenu", XMT_TEXTMENU},       {"FormattedTextScreen", XMT_FORMATTEDTEXT},
    {"TextScreen", XMT_TEXTSCREEN},   {"InputScreen", XMT_INPUT},
    {"Directory", XMT_DIRECTORY},     {"Execute", XMT_EXECUTE},
    {"Status", XMT_STATUS},           {"Configuration", XMT_CONFIG},
    {"ImageMenu", XMT_IMAGEMENU},     {"ImageScreen", XMT_IMAGESCREEN},
    {"", XMT_UNKNOWN},
};

const char kMakerPrefix[] = "TavrionIPPhone";

// C atoi without its overflow: a value past int's range is clamped.
int AtoI(const std::string& text) {
    // Text without leading digits gives 0 and "12abc" gives 12. On huge numbers strtoll itself
    // stops at the limits of long long, so the two tests below still see the right side.
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

// The type test keeps text nodes out, and a null node gives false, which is what ends the loops in
// ParseFormattedTextScreen.
bool Named(pugi::xml_node node, const char* name) { return node.type() == pugi::node_element && strcmp(node.name(), name) == 0; }

// True for every given value but "no"; a missing one leaves the flag.
void ReadNotNo(pugi::xml_node node, const char* name, bool& flag) {
    std::string v;
    // The comparison is case-sensitive, so "NO" sets the flag to true.
    if (CXMLObjectParser::DetectAttr(node, name, v)) flag = v != "no";
}
// True only for "yes"; a missing one leaves the flag.
void ReadOnlyYes(pugi::xml_node node, const char* name, bool& flag) {
    std::string v;
    // Also case-sensitive: "YES" clears the flag.
    if (CXMLObjectParser::DetectAttr(node, name, v)) flag = v == "yes";
}
void ReadText(pugi::xml_node node, const char* name, std::string& out) { CXMLObjectParser::DetectAttr(node, name, out); }
void ReadTimeout(pugi::xml_node node, int& timeout) {
    std::string v;
    // An absent or empty attribute leaves the record's default. A negative number becomes 45,
    // while 0 and text without digits give 0.
    if (!CXMLObjectParser::DetectAttr(node, "Timeout", v)) return;
    timeout = AtoI(v);
    if (timeout < 0) timeout = 45;
}
// Counted from 1 in the object, stored from 0.
void ReadDefaultIndex(pugi::xml_node node, int& index) {
    std::string v;
    if (!CXMLObjectParser::DetectAttr(node, "defaultIndex", v)) return;
    const int n = AtoI(v);
    // "3" is stored as 2. INT_MIN is kept as it is because subtracting 1 from it would overflow.
    index = n == INT_MIN ? INT_MIN : n - 1;
}
void ReadTitle(pugi::xml_node root, bool& wrap, std::string& title) {
    pugi::xml_node t = root.child("Title");
    // Without a Title element both outputs keep their values; an empty one sets the title to an
    // empty string.
    if (!t) return;
    ReadNotNo(t, "wrap", wrap);
    title = t.child_value();
}

// At most max bytes, never ending inside a UTF-8 sequence.
void CutUtf8(std::string& text, size_t max) {
    if (text.size() <= max) return;
    // text[n] is the first byte to be dropped, and it exists because the text is longer than max.
    // While it is a continuation byte the cut moves back to the start of that character. With max
    // 4 and "abc" followed by a two-byte character, byte 4 is a continuation and byte 3 is not, so
    // n ends at 3 and "abc" remains.
    size_t n = max;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
    text.resize(n);
}

template <typename T>
void FreeList(QPList<T*>& list) {
    // Deletes the items only; the list's own nodes stay valid for the walk until clear() drops
    // them.
    for (auto* n = list.begin(); n != list.end(); n = n->next) delete n->value;
    list.clear();
}

// Frees the items of the record's lists, then the record.
template <typename R, typename... Lists>
void FreeRecord(R* record, Lists R::*... lists) {
    (FreeList(record->*lists), ...);
    delete record;
}

// A new heap item appended to the list (the list owns it from then on).
template <typename T>
T* Append(QPList<T*>& list) {
    T* item = new T();
    // A list that cannot take the item leaves it without an owner, so it is deleted here. Callers
    // treat the null as a failed parse.
    if (!list.push_back(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

// A DOCTYPE before the first element: pugixml skipped it unread.
bool HasDoctype(const pugi::xml_document& doc, const char* data, size_t size) {
    static const char kDoctype[] = "<!DOCTYPE";
    // Only the bytes before the first node are searched, so the same word inside the content does
    // not count. Without a usable offset the whole buffer is searched. The answer leads to nothing
    // but a log line.
    const ptrdiff_t at = doc.first_child().offset_debug();
    const size_t end = at >= 0 && (size_t)at < size ? (size_t)at : size;
    return memmem(data, end, kDoctype, sizeof kDoctype - 1) != nullptr;
}

}  // namespace

// One call for a whole parse. The result is null on failure, with the reason in errorCode, which
// may itself be null. The caller owns the result and frees it with ReleaseParseData.
XMLParseData* ParseXmlObject(const char* data, size_t size, int* errorCode) {
    CXMLObjectParser parser;
    parser.Parse(data, size);
    if (errorCode) *errorCode = parser.GetErrorCode();
    return parser.TakeoutData();
}

// Frees a result that nobody took out.
CXMLObjectParser::~CXMLObjectParser() { ReleaseData(); }

void CXMLObjectParser::ReleaseData() {
    ReleaseParseData(m_pParseData);
    m_pParseData = nullptr;
}

// Clearing the member passes ownership on: the destructor no longer frees the result, and a second
// call gives null.
XMLParseData* CXMLObjectParser::TakeoutData() {
    XMLParseData* out = m_pParseData;
    m_pParseData = nullptr;
    return out;
}

bool CXMLObjectParser::Parse(const char* data, size_t size) {
    m_nErrorCode = XB_PARSE_OK;
    // A parser holds one result at a time, so one left from an earlier call is freed even if this
    // parse fails.
    ReleaseData();
    pugi::xml_document doc;
    if (!data || !doc.load_buffer(data, size, pugi::parse_default)) {
        m_nErrorCode = XB_PARSE_BAD_XML;
        return false;
    }
    if (HasDoctype(doc, data, size)) app_log(XB_LOG_MODULE, 4, "DTD ignored\n");
    // Unknown top-level nodes are skipped. The first known one decides the outcome, and if its
    // parser fails, later nodes are not tried.
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        const int type = GetTypeByName(node.name());
        if (type != XMT_UNKNOWN) return ParseData(type, node);
    }
    m_nErrorCode = XB_PARSE_NO_TYPE;
    return false;
}

int CXMLObjectParser::GetTypeByName(const char* name) {
    if (!name) return XMT_UNKNOWN;
    // A root without the prefix is only logged and still goes through the table.
    if (strncmp(name, kMakerPrefix, sizeof kMakerPrefix - 1) != 0)
        app_log(XB_LOG_MODULE, 4, "Warning! Receive other provider object [%s]!\n", name);
    const size_t length = strlen(name);
    for (const RootRow* row = kRootTable; row->type != XMT_UNKNOWN; ++row) {
        const size_t n = strlen(row->name);
        // The length test keeps the comparison inside the name. "MyTextMenu" has 10 characters and
        // "TextMenu" 8, so the bytes from offset 2 are compared and match. Case matters.
        if (length >= n && memcmp(name + length - n, row->name, n) == 0) return row->type;
    }
    return XMT_UNKNOWN;
}

bool CXMLObjectParser::ParseData(int type, pugi::xml_node node) {
    if (type == XMT_UNKNOWN || !node) {
        m_nErrorCode = XB_PARSE_NO_TYPE;
        return false;
    }
    ReleaseData();
    m_pParseData = new XMLParseData();
    // Set before the parser runs, because ReleaseData needs the type to free a half-filled record.
    m_pParseData->m_eType = type;
    m_nErrorCode = XB_PARSE_OK;
    bool ok = false;
    switch (type) {
        case XMT_TEXTMENU: ok = ParseTextMenu(node); break;
        case XMT_TEXTSCREEN: ok = ParseTextScreen(node); break;
        case XMT_INPUT: ok = ParseInputScreen(node); break;
        case XMT_DIRECTORY: ok = ParseDirectory(node); break;
        case XMT_EXECUTE: ok = ParseExecute(node); break;
        case XMT_STATUS: ok = ParseStatus(node); break;
        case XMT_CONFIG: ok = ParseConfiguration(node); break;
        case XMT_IMAGEMENU: ok = ParseImageMenu(node); break;
        case XMT_IMAGESCREEN: ok = ParseImageScreen(node); break;
        case XMT_FORMATTEDTEXT: ok = ParseFormattedTextScreen(node); break;
        default: break;
    }
    if (!ok) {
        ReleaseData();
        // A parser that set its own reason keeps it; the plain returns of false get the general
        // code.
        if (m_nErrorCode == XB_PARSE_OK) m_nErrorCode = XB_PARSE_FAILED;
    }
    return ok;
}

// A missing attribute and an empty one are treated alike, since pugixml gives an empty value for
// both. out is then left untouched, which is how the defaults in the records survive.
bool CXMLObjectParser::DetectAttr(pugi::xml_node node, const char* name, std::string& out) {
    const char* v = node.attribute(name).value();
    if (!*v) return false;
    out = v;
    return true;
}

// Unlike DetectAttr this overwrites out, with an empty string if the child is missing. It gives
// false only for a null node.
bool CXMLObjectParser::GetItemValue(pugi::xml_node node, const char* name, std::string& out) {
    if (!node) return false;
    out = node.child_value(name);
    return true;
}

// Places each key by its own index, counted from 1, and not by its order in the object. A lone key
// with index "3" grows the vector to three slots, leaves the first two at their defaults and fills
// the last. If an index comes twice, the later key overwrites the earlier one.
void CXMLObjectParser::ParseSoftkey(pugi::xml_node root, QPVector<SoftkeyParam>& softkeys) {
    for (pugi::xml_node key = root.child("SoftKey"); key; key = key.next_sibling("SoftKey")) {
        std::string v;
        if (!DetectAttr(key, "index", v)) continue;
        const int index = AtoI(v);
        if (index < 1 || index > XB_MAX_SOFTKEYS) continue;
        while (softkeys.size() < index) {
            const int before = softkeys.size();
            softkeys.push_back(SoftkeyParam());
            // A push that adds nothing would otherwise keep this loop running forever.
            if (softkeys.size() == before) return;  // no memory
        }
        SoftkeyParam& slot = softkeys[index - 1];
        GetItemValue(key, "Label", slot.m_strLabel);
        GetItemValue(key, "URI", slot.m_strURI);
        slot.m_eType = GetSoftkeyType(slot.m_strURI);
    }
}

bool CXMLObjectParser::ParseTextMenu(pugi::xml_node root) {
    auto* data = new XBTextMenuData();
    // Attached before it is filled, so a return of false from any point below leaves the cleanup
    // to ParseData. The other parsers do the same.
    m_pParseData->m_pData = data;
    TextMenuAttr& a = data->m_attr;
    ReadDefaultIndex(root, a.m_nDefaultIndex);
    std::string v;
    if (DetectAttr(root, "style", v)) a.m_eStyle = GetMenuStyle(v);
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadText(root, "cancelAction", a.m_strCancelAction);
    ReadNotNo(root, "wrapList", a.m_bWrapList);
    ReadTimeout(root, a.m_nTimeout);
    ReadOnlyYes(root, "LockIn", a.m_bLockIn);
    ReadTitle(root, a.m_bTitleWrap, a.m_strTitle);
    // The limit counts bytes, and only the title is shortened; a list that is too long fails the
    // object instead.
    CutUtf8(a.m_strTitle, XB_MAX_MENU_TITLE);
    for (pugi::xml_node n = root.child("MenuItem"); n; n = n.next_sibling("MenuItem")) {
        const char* prompt = n.child_value("Prompt");
        // Entries without a prompt are skipped and do not count towards the limit.
        if (!*prompt) continue;
        // One past the limit decides the object; the rest is not read.
        if (data->m_listItem.size() > XB_MAX_MENU_ITEMS) break;
        MenuItem* item = Append(data->m_listItem);
        if (!item) return false;
        item->m_strPrompt = prompt;
        GetItemValue(n, "URI", item->m_strURI);
        GetItemValue(n, "Dial", item->m_strDial);
        GetItemValue(n, "Selection", item->m_strSelection);
    }
    // A menu without one usable entry is reported with the same code as an unknown root.
    if (data->m_listItem.size() == 0) {
        m_nErrorCode = XB_PARSE_NO_TYPE;
        return false;
    }
    if (data->m_listItem.size() > XB_MAX_MENU_ITEMS) {
        m_nErrorCode = XB_PARSE_TOO_LONG;
        return false;
    }
    ParseSoftkey(root, data->m_vecSoftkey);
    // The list is not empty here, so size minus 1 is a real index. With 5 items and defaultIndex
    // "6" the stored value is 5, which is above 4, so the first item is chosen.
    if (a.m_nDefaultIndex > data->m_listItem.size() - 1) a.m_nDefaultIndex = 0;
    return true;
}

bool CXMLObjectParser::ParseTextScreen(pugi::xml_node root) {
    auto* data = new XBTextScreenData();
    m_pParseData->m_pData = data;
    TextScreenAttr& a = data->m_attr;
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadText(root, "cancelAction", a.m_strCancelAction);
    ReadText(root, "doneAction", a.m_strDoneAction);
    ReadNotNo(root, "wrapList", a.m_bWrapList);
    ReadTimeout(root, a.m_nTimeout);
    ReadOnlyYes(root, "LockIn", a.m_bLockIn);
    ReadTitle(root, a.m_bTitleWrap, a.m_strTitle);
    pugi::xml_node text = root.child("Text");
    // A missing Text, an empty one and one that is too long each get their own error code, so the
    // tests come in this order.
    if (!text) {
        m_nErrorCode = XB_PARSE_NO_TEXT;
        return false;
    }
    const char* value = text.child_value();
    if (!*value) {
        m_nErrorCode = XB_PARSE_EMPTY_TEXT;
        return false;
    }
    // Counts bytes, not characters; a text of exactly the limit passes.
    if (strlen(value) > XB_MAX_TEXT) {
        m_nErrorCode = XB_PARSE_TOO_LONG;
        return false;
    }
    data->m_strText = value;
    ParseSoftkey(root, data->m_vecSoftkey);
    return true;
}

// Takes the root itself as node when the screen has a single field without an InputField element.
// Missing children leave empty strings.
void CXMLObjectParser::ParserInputField(pugi::xml_node node, InputField* field) {
    GetItemValue(node, "Prompt", field->m_strPrompt);
    GetItemValue(node, "Parameter", field->m_strParameter);
    GetItemValue(node, "Selection", field->m_strSelection);
    GetItemValue(node, "Default", field->m_strDefault);
}

// Gives the position, counted from 0, of the first field that is not INPUT_EMPTY. index is left
// alone when there is none.
bool CXMLObjectParser::GetFirstUnEmptyIndex(int& index, const QPList<InputField*>& fields) {
    int i = 0;
    for (auto* n = fields.begin(); n != fields.end(); n = n->next, ++i) {
        if (n->value->m_eInputType != INPUT_EMPTY) {
            index = i;
            return true;
        }
    }
    return false;
}

// Reads the root's attributes first because its type and password setting are the defaults for
// each field. Failures here set no code of their own, so ParseData reports the general one.
bool CXMLObjectParser::ParseInputScreen(pugi::xml_node root) {
    auto* data = new XBInputData();
    m_pParseData->m_pData = data;
    InputAttr& a = data->m_attr;
    std::string v;
    ReadDefaultIndex(root, a.m_nDefaultIndex);
    if (DetectAttr(root, "type", v)) a.m_eInputType = GetInputType(v);
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadText(root, "cancelAction", a.m_strCancelAction);
    ReadOnlyYes(root, "Password", a.m_bPassword);
    ReadTimeout(root, a.m_nTimeout);
    ReadOnlyYes(root, "LockIn", a.m_bLockIn);
    if (DetectAttr(root, "inputLanguage", v)) a.m_eLanguage = GetInputLanguage(v);
    if (DetectAttr(root, "displayMode", v)) a.m_eDisplayMode = GetInputDisplayMode(v);
    ReadTitle(root, a.m_bTitleWrap, a.m_strTitle);

    pugi::xml_node url = root.child("URL");
    if (!url || !*url.child_value()) return false;
    a.m_strURL = CommonAPI_TrimString(url.child_value(), " \t\r\n", TRIM_BOTH);

    auto keep = [&](pugi::xml_node node, int type, bool password, bool editable) {
        std::string parameter = node.child_value("Parameter");
        // A field without a parameter name is skipped, not an error. False comes back only when
        // the list cannot take the field.
        if (parameter.empty()) return true;
        InputField* field = Append(data->m_listField);
        if (!field) return false;
        field->m_eInputType = type;
        field->m_bPassword = password;
        field->m_bEditable = editable;
        ParserInputField(node, field);
        return true;
    };
    // Without InputField elements the root describes the only field, which is then always
    // editable.
    if (!root.child("InputField")) {
        if (!keep(root, a.m_eInputType, a.m_bPassword, true)) return false;
    } else {
        for (pugi::xml_node n = root.child("InputField"); n; n = n.next_sibling("InputField")) {
            if (data->m_listField.size() > XB_MAX_INPUT_FIELDS) break;
            int type = a.m_eInputType;
            bool password = a.m_bPassword, editable = true;
            if (DetectAttr(n, "type", v)) type = GetInputType(v);
            // Any value other than yes or no leaves the setting taken from the root.
            if (DetectAttr(n, "password", v)) {
                if (v == "yes") password = true;
                else if (v == "no") password = false;
            }
            if (DetectAttr(n, "editable", v)) editable = v != "no";
            if (!keep(n, type, password, editable)) return false;
        }
    }
    const int count = data->m_listField.size();
    // Reading stops at one field past the limit, so this test can tell an overlong object from a
    // full one.
    if (count == 0 || count > XB_MAX_INPUT_FIELDS) return false;
    int first = 0;
    // A screen made up of nothing but INPUT_EMPTY fields is refused.
    if (!GetFirstUnEmptyIndex(first, data->m_listField)) return false;
    // A default past the end goes to the first field that is not empty. With three fields, the
    // first one INPUT_EMPTY, and defaultIndex "5", the stored 4 is above 2 and becomes 1.
    if (a.m_nDefaultIndex > count - 1) a.m_nDefaultIndex = first;
    ParseSoftkey(root, data->m_vecSoftkey);
    return true;
}

bool CXMLObjectParser::ParseDirectory(pugi::xml_node root) {
    auto* data = new XBDirectoryData();
    m_pParseData->m_pData = data;
    DirectoryAttr& a = data->m_attr;
    ReadText(root, "next", a.m_strNext);
    ReadText(root, "previous", a.m_strPrevious);
    ReadDefaultIndex(root, a.m_nDefaultIndex);
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadText(root, "cancelAction", a.m_strCancelAction);
    ReadTimeout(root, a.m_nTimeout);
    ReadOnlyYes(root, "LockIn", a.m_bLockIn);
    ReadTitle(root, a.m_bTitleWrap, a.m_strTitle);
    for (pugi::xml_node n = root.child("MenuItem"); n; n = n.next_sibling("MenuItem")) {
        const char* prompt = n.child_value("Prompt");
        if (!*prompt) continue;
        // Stops one past the limit, as in ParseTextMenu, so the count below can refuse the object
        // without reading the rest.
        if (data->m_listItem.size() > XB_MAX_MENU_ITEMS) break;
        DirMenuItem* item = Append(data->m_listItem);
        if (!item) return false;
        item->m_strPrompt = prompt;
        GetItemValue(n, "URI", item->m_strURI);
    }
    const int count = data->m_listItem.size();
    // Unlike ParseTextMenu this sets no code, so an empty list and an overlong one look the same
    // to the caller.
    if (count == 0 || count > XB_MAX_MENU_ITEMS) return false;
    if (a.m_nDefaultIndex > count - 1) a.m_nDefaultIndex = 0;
    ParseSoftkey(root, data->m_vecSoftkey);
    return true;
}

bool CXMLObjectParser::ParseExecute(pugi::xml_node root) {
    auto* data = new XBExecuteData();
    m_pParseData->m_pData = data;
    ReadNotNo(root, "Beep", data->m_attr.m_bBeep);
    for (pugi::xml_node n = root.child("ExecuteItem"); n; n = n.next_sibling("ExecuteItem")) {
        if (data->m_listItem.size() > XB_MAX_MENU_ITEMS) break;
        ExecuteItem* item = Append(data->m_listItem);
        if (!item) return false;
        // URI is an attribute here, not a child as in the menus. An item without one is kept with
        // an empty URI.
        DetectAttr(n, "URI", item->m_strURI);
    }
    // An object without items is accepted; only too many make it fail.
    return data->m_listItem.size() <= XB_MAX_MENU_ITEMS;
}

bool CXMLObjectParser::ParseStatus(pugi::xml_node root) {
    auto* data = new XBStatusData();
    m_pParseData->m_pData = data;
    StatusAttr& a = data->m_attr;
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadNotNo(root, "wrapList", a.m_bWrapList);
    std::string v;
    if (DetectAttr(root, "Timeout", v)) {
        const int t = AtoI(v);
        // Accepts 0 to 3600 and turns the rest into 30. AtoI gives 0 for text without digits, so 0
        // counts only when written exactly as "0": "abc" and "3601" both become 30, while "10s"
        // becomes 10.
        a.m_nTimeout = t < 0 || t > 3600 || (t == 0 && v != "0") ? 30 : t;
    }
    ReadText(root, "SessionID", a.m_strSessionID);
    for (pugi::xml_node n = root.child("Message"); n; n = n.next_sibling("Message")) {
        // Messages past the limit are dropped and the object still succeeds, unlike the menus,
        // which refuse it.
        if (data->m_listItem.size() >= XB_MAX_STATUS_ITEMS) break;
        std::string text = TrimString(n.child_value());
        // Blank messages are skipped, so a status may end up with no items and still be valid.
        if (text.empty()) continue;
        StatusItem* item = Append(data->m_listItem);
        if (!item) return false;
        item->m_strText = text;
        if (DetectAttr(n, "Size", v)) item->m_eSize = GetLineSize(v);
        if (DetectAttr(n, "Align", v)) item->m_eAlign = GetLineAlign(v);
        if (DetectAttr(n, "Color", v)) item->m_eColor = GetLineColor(v);
        ReadText(n, "Account", item->m_strAccount);
        if (DetectAttr(n, "Icon", v)) item->m_strIcon = GetIconPath(v);
        // Each item carries its own copy of the session, which still tells where it came from
        // outside this record.
        item->m_strSessionID = a.m_strSessionID;
    }
    return true;
}

// Builds a local name from a running number and takes nothing but the extension from the URL. If
// the number is 7, a URL ending in "pic.png" gives 7.png in the image folder.
std::string CXMLObjectParser::GetImagePathByURL(const std::string& url) {
    // Atomic, so calls on different threads get different numbers.
    static std::atomic<unsigned> counter{0};
    const size_t slash = url.rfind('/');
    const std::string last = slash == std::string::npos ? url : url.substr(slash + 1);
    std::string name = XB_IMAGE_FOLDER + std::to_string(++counter);
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string ext = last.substr(dot + 1);
    // Only 1 to 5 ASCII letters or digits are taken over, so no slash or query text can get into
    // the path. For "get.php?id=1" the part after the dot has 8 characters, and the name stays
    // without an extension.
    if (ext.empty() || ext.size() > 5) return name;
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return name;
    return name + "." + ext;
}

// The caller owns the new item. Its text goes into m_strURL whatever the type says; m_bDownload is
// false only for "bin".
ImageItem* CXMLObjectParser::GetImageItem(pugi::xml_node node) {
    auto* item = new ImageItem();
    std::string v;
    item->m_bDownload = true;
    if (DetectAttr(node, "type", v) && v == "bin") item->m_bDownload = false;
    if (DetectAttr(node, "verticalAlign", v)) item->m_eVerticalAlign = GetVerticalAlign(v);
    if (DetectAttr(node, "horizontalAlign", v)) item->m_eHorizontalAlign = GetHorizontalAlign(v);
    // Negative sizes become 0.
    if (DetectAttr(node, "height", v)) item->m_nHeight = AtoI(v) < 0 ? 0 : AtoI(v);
    if (DetectAttr(node, "width", v)) item->m_nWidth = AtoI(v) < 0 ? 0 : AtoI(v);
    item->m_strURL = node.child_value();
    item->m_strLocalPath = GetImagePathByURL(item->m_strURL);
    return item;
}

// Both image types fill the same record, so ReleaseParseData can free them in one case.
bool CXMLObjectParser::ParseImageMenu(pugi::xml_node root) { return ParseImageScreen(root); }

bool CXMLObjectParser::ParseImageScreen(pugi::xml_node root) {
    auto* data = new XBImageScreenData();
    m_pParseData->m_pData = data;
    ImageAttr& a = data->m_attr;
    ReadText(root, "cancelAction", a.m_strCancelAction);
    ReadText(root, "doneAction", a.m_strDoneAction);
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadTimeout(root, a.m_nTimeout);
    ReadOnlyYes(root, "LockIn", a.m_bLockIn);
    std::string v;
    if (DetectAttr(root, "mode", v)) a.m_eMode = GetImageMode(v);
    pugi::xml_node image = root.child("Image");
    if (!image) return false;
    ImageItem* item = GetImageItem(image);
    // The item came from GetImageItem and not from Append, so a failed push has to delete it here.
    if (!data->m_listImage.push_back(item)) {
        delete item;
        return false;
    }
    if (pugi::xml_node list = root.child("URIList")) {
        ReadText(list, "base", data->m_uriList.m_strBase);
        // Holds the keys still free. A key is taken out once it is used, so the first URI for "5"
        // wins and a second one is ignored. Keys longer than one character or outside this set are
        // ignored too.
        std::string pool = "0123456789*#";
        for (pugi::xml_node n = list.child("URI"); n; n = n.next_sibling("URI")) {
            std::string key;
            if (!DetectAttr(n, "key", key) || key.size() != 1) continue;
            const size_t at = pool.find(key[0]);
            if (at == std::string::npos) continue;
            pool.erase(at, 1);
            XURIItem* uri = Append(data->m_uriList.m_listURI);
            if (!uri) return false;
            uri->m_strKey = key;
            uri->m_strURI = n.child_value();
        }
    }
    ParseSoftkey(root, data->m_vecSoftkey);
    return true;
}

// The caller owns the new line. Attributes that are missing leave the line's defaults.
LineData* CXMLObjectParser::GetLineData(pugi::xml_node node) {
    auto* line = new LineData();
    std::string v;
    if (DetectAttr(node, "Size", v)) line->m_eSize = GetLineSize(v);
    if (DetectAttr(node, "Align", v)) line->m_eAlign = GetLineAlign(v);
    if (DetectAttr(node, "Color", v)) line->m_eColor = GetLineColor(v);
    line->m_strText = node.child_value();
    return line;
}

// Sorts the lines by position: those before the first Scroll are the header, those inside Scroll
// the middle, and those after it the footer. All three loops move the same n forward, so their
// order matters.
bool CXMLObjectParser::ParseFormattedTextScreen(pugi::xml_node root) {
    auto* data = new XBFormattedTextData();
    m_pParseData->m_pData = data;
    FormattedTextAttr& a = data->m_attr;
    ReadText(root, "cancelAction", a.m_strCancelAction);
    ReadText(root, "doneAction", a.m_strDoneAction);
    ReadNotNo(root, "Beep", a.m_bBeep);
    ReadTimeout(root, a.m_nTimeout);
    ReadOnlyYes(root, "LockIn", a.m_bLockIn);
    pugi::xml_node n = root.first_child();
    if (!n) return false;
    auto take = [](QPList<LineData*>& list, pugi::xml_node line) {
        LineData* data = GetLineData(line);
        if (list.push_back(data)) return true;
        delete data;
        return false;
    };
    // Each loop stops at the first node with another name. Two Line, one Scroll holding three,
    // then one Line give 2, 3 and 1. Without a Scroll this loop takes all the lines in a row and
    // the footer stays empty.
    for (; Named(n, "Line"); n = n.next_sibling())
        if (!take(data->m_listHeader, n)) return false;
    // Several Scroll elements in a row all add to the one scroll list.
    for (; Named(n, "Scroll"); n = n.next_sibling())
        for (pugi::xml_node line = n.first_child(); Named(line, "Line"); line = line.next_sibling())
            if (!take(data->m_listScroll, line)) return false;
    for (; Named(n, "Line"); n = n.next_sibling())
        if (!take(data->m_listFooter, n)) return false;
    // Looks the keys up by name from the root, so it does not depend on where n stopped.
    ParseSoftkey(root, data->m_vecSoftkey);
    return true;
}

bool CXMLObjectParser::ParseConfiguration(pugi::xml_node root) {
    auto* data = new XBConfigData();
    m_pParseData->m_pData = data;
    // The first child alone decides which form is read. A root without children gives an empty
    // name, matches none and fails.
    const char* first = root.first_child().name();
    bool ok;
    if (strcmp(first, "Item") == 0) {
        data->m_nForm = 0;
        ok = ParseConfigV7(data, root);
    } else if (strcmp(first, "ConfigurationItem") == 0) {
        data->m_nForm = 1;
        ok = ParseConfigV1(data, root);
    } else if (strcmp(first, "Path") == 0) {
        data->m_nForm = 0;
        ok = ParseConfigV2(data, root);
    } else {
        return false;
    }
    // The limit is checked after all items are read; an overlong object is refused and ParseData
    // frees it.
    return ok && data->m_listItem.size() <= XB_MAX_CONFIG_ITEMS;
}

// Frees the status record alone, for an owner that holds it without the XMLParseData around it.
// Null is accepted.
void ReleaseStatusData(XBStatusData* data) {
    if (data) FreeRecord(data, &XBStatusData::m_listItem);
}

// Frees the wrapper and the record inside it. The casts trust m_eType, so it must name the record
// that m_pData really points to. A new object type needs its own case here, or its record would
// leak.
void ReleaseParseData(XMLParseData* result) {
    if (!result) return;
    void* p = result->m_pData;
    // A wrapper without a record goes to the default case, and only the wrapper is freed.
    switch (p ? result->m_eType : XMT_UNKNOWN) {
        case XMT_TEXTMENU: FreeRecord(static_cast<XBTextMenuData*>(p), &XBTextMenuData::m_listItem); break;
        // This record has no list of heap items, so a plain delete is enough.
        case XMT_TEXTSCREEN: delete static_cast<XBTextScreenData*>(p); break;
        case XMT_INPUT: FreeRecord(static_cast<XBInputData*>(p), &XBInputData::m_listField); break;
        case XMT_DIRECTORY: FreeRecord(static_cast<XBDirectoryData*>(p), &XBDirectoryData::m_listItem); break;
        case XMT_EXECUTE: FreeRecord(static_cast<XBExecuteData*>(p), &XBExecuteData::m_listItem); break;
        case XMT_STATUS: ReleaseStatusData(static_cast<XBStatusData*>(p)); break;
        case XMT_CONFIG: FreeRecord(static_cast<XBConfigData*>(p), &XBConfigData::m_listItem); break;
        case XMT_IMAGEMENU:
        case XMT_IMAGESCREEN: {
            auto* d = static_cast<XBImageScreenData*>(p);
            // This list sits in a nested member that FreeRecord cannot be given, so its items must
            // be freed before the record goes.
            FreeList(d->m_uriList.m_listURI);
            FreeRecord(d, &XBImageScreenData::m_listImage);
            break;
        }
        case XMT_FORMATTEDTEXT:
            FreeRecord(static_cast<XBFormattedTextData*>(p), &XBFormattedTextData::m_listHeader,
                       &XBFormattedTextData::m_listScroll, &XBFormattedTextData::m_listFooter);
            break;
        default: break;
    }
    delete result;
}
