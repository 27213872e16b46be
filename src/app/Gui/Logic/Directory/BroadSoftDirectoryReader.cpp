/*
 * Turns the XML bytes of a directory answer into item objects, and a list answer into names and
 * the comma-joined use-list. Both read paths first pass LoadBroadSoftDocument, which settles size,
 * encoding and entities; the root element then picks the reader for the entries. Results are
 * copied out of the XML tree, since the tree dies with the call. The functions keep no state
 * between calls, and the two read functions append to the caller's output without clearing it, so
 * a fresh one is expected.
 */
#include "BroadSoftDirectoryReader.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "gui/common_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {

const int kLogModule = 6;
const int kLogWarning = 4;
// parse_default drops the declaration and the DOCTYPE from the tree. Without the two extra flags
// the encoding test and DeclaresEntities would find nothing to look at.
const unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype;

// load_buffer parses a private copy and replaces what doc held, so the same bytes can be parsed a
// second time under another encoding.
bool Parse(const char* data, size_t size, pugi::xml_document& doc, pugi::xml_encoding encoding) {
    return doc.load_buffer(data, size, kParseOptions, encoding).status == pugi::status_ok;
}

// The value of a doctype node holds its internal subset as raw text, so a text search finds the
// declarations. Top-level nodes are enough, as a DOCTYPE stands before the root element.
bool DeclaresEntities(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype && strstr(n.value(), "<!ENTITY")) return true;
    return false;
}

bool Is(pugi::xml_node n, const char* name) { return strcmp(n.name(), name) == 0; }

// Group and Enterprise fields by element name; inside "additionalDetails"
// only those from "mobile" on.
std::string* UserField(BroadSoftUserFields& u, pugi::xml_node n, bool additional) {
    struct Field {
        const char* name;
        std::string BroadSoftUserFields::*field;
    };
    static const Field kFields[] = {
        {"lastName", &BroadSoftUserFields::m_strLastName},
        {"firstName", &BroadSoftUserFields::m_strFirstName},
        {"userId", &BroadSoftUserFields::m_strUserId},
        {"groupId", &BroadSoftUserFields::m_strGroupId},
        {"number", &BroadSoftUserFields::m_strNumber},
        {"extension", &BroadSoftUserFields::m_strExtension},
        {"mobile", &BroadSoftUserFields::m_strMobile},  // the first one "additionalDetails" holds
        {"yahooId", &BroadSoftUserFields::m_strYahooId},
        {"paper", &BroadSoftUserFields::m_strPaper},
        {"emailAddress", &BroadSoftUserFields::m_strEmailAddress},
        {"title", &BroadSoftUserFields::m_strTitle},
        {"location", &BroadSoftUserFields::m_strLocation},
        {"addressLine1", &BroadSoftUserFields::m_strAddressLine1},
        {"addressLine2", &BroadSoftUserFields::m_strAddressLine2},
        {"city", &BroadSoftUserFields::m_strCity},
        {"state", &BroadSoftUserFields::m_strState},
        {"zip", &BroadSoftUserFields::m_strZip},
        {"department", &BroadSoftUserFields::m_strDepartment},
    };
    // 6 is the index of "mobile" in the table, so the row order matters: a row added or moved
    // above it must change this number. A "number" inside "additionalDetails" thus matches no row
    // and cannot replace the entry's own number.
    const size_t first = additional ? 6 : 0;
    for (size_t i = first; i < sizeof kFields / sizeof kFields[0]; ++i)
        if (Is(n, kFields[i].name)) return &(u.*kFields[i].field);
    return nullptr;
}

// Fills one entry and calls itself for "additionalDetails". The flag limits this to one level: a
// further "additionalDetails" inside the first matches no field and is passed over. Unlike in
// ReadNamed, an empty element clears its field, and of repeated elements the last one counts.
void ReadUserEntry(BroadSoftUserFields& u, pugi::xml_node entry, bool additional) {
    for (pugi::xml_node c = entry.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (!additional && Is(c, "additionalDetails")) {
            ReadUserEntry(u, c, true);
        } else if (std::string* f = UserField(u, c, additional)) {
            *f = c.child_value();
        }
    }
}

template <typename Item>
void ReadUsers(pugi::xml_node root, const char* directory, BroadSoftAnswer& out) {
    // Two layouts are accepted: "entry" elements directly under the root, or, when there is none,
    // "directoryDetails" inside the named directory element. A missing element gives a null node,
    // on which child() is harmless, so an answer with neither layout simply yields no entries.
    pugi::xml_node entry = root.child("entry");
    const char* name = "entry";
    if (!entry) {
        entry = root.child(directory).child("directoryDetails");
        name = "directoryDetails";
    }
    for (; entry; entry = entry.next_sibling(name)) {
        std::unique_ptr<Item> item(new Item);
        ReadUserEntry(*item, entry, false);
        out.entries.push_back(std::move(item));
    }
}

// Personal and Common entries: an empty element does not overwrite.
template <typename Item>
void ReadNamed(pugi::xml_node root, const char* name, BroadSoftAnswer& out) {
    for (pugi::xml_node entry = root.child(name); entry; entry = entry.next_sibling(name)) {
        std::unique_ptr<Item> item(new Item);
        for (pugi::xml_node c = entry.first_child(); c; c = c.next_sibling()) {
            // child_value() gives "" for an element without text, so this test also keeps an
            // earlier name or number when a later element of the same name is empty.
            if (c.type() != pugi::node_element || !*c.child_value()) continue;
            if (Is(c, "name")) item->m_strName = c.child_value();
            if (Is(c, "number")) item->m_strNumber = c.child_value();
        }
        out.entries.push_back(std::move(item));
    }
}

// Fails only without "contacts"; an empty "contacts" is a valid answer with no entries. "mobile"
// is the one field trimmed of blanks at both ends, the others are taken as they come.
bool ReadCustom(pugi::xml_node root, BroadSoftAnswer& out) {
    pugi::xml_node contacts = root.child("contacts");
    if (!contacts) return false;
    for (pugi::xml_node entry = contacts.child("contact"); entry; entry = entry.next_sibling("contact")) {
        std::unique_ptr<ContactBroadSoftCustom> item(new ContactBroadSoftCustom);
        for (pugi::xml_node c = entry.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const char* v = c.child_value();
            if (Is(c, "lastName")) item->m_strLastName = v;
            else if (Is(c, "firstName")) item->m_strFirstName = v;
            else if (Is(c, "userId")) item->m_strUserId = v;
            else if (Is(c, "number")) item->m_strNumber = v;
            else if (Is(c, "extension")) item->m_strExtension = v;
            else if (Is(c, "mobile")) item->m_strMobile = CommonAPI_TrimWhitespaceFromString(v, TRIM_BOTH);
            else if (Is(c, "emailAddress")) item->m_strEmailAddress = v;
            else if (Is(c, "name")) item->m_strName = v;
            else if (Is(c, "impId")) item->m_strImpId = v;
        }
        out.entries.push_back(std::move(item));
    }
    return true;
}

// Names are compared exactly, case included. Both common directories share one kind because their
// entries are read alike.
BroadSoftAnswerRoot RootKind(pugi::xml_node n) {
    if (n.type() != pugi::node_element) return BSFT_ROOT_NONE;
    if (Is(n, "Group")) return BSFT_ROOT_GROUP;
    if (Is(n, "Personal")) return BSFT_ROOT_PERSONAL;
    if (Is(n, "Enterprise")) return BSFT_ROOT_ENTERPRISE;
    if (Is(n, "GroupCommon") || Is(n, "EnterpriseCommon")) return BSFT_ROOT_COMMON;
    if (Is(n, "Directory")) return BSFT_ROOT_CUSTOM;
    return BSFT_ROOT_NONE;
}

}  // namespace

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
    return out;
}

bool LoadBroadSoftDocument(const char* data, size_t size, pugi::xml_document& doc) {
    // The size is tested before parsing, so an oversized text costs no parse.
    if (!data || size > kBroadSoftAnswerCap || !Parse(data, size, doc, pugi::encoding_auto)) return false;
    pugi::xml_node decl = doc.first_child();
    // decl belongs to the first tree, which the second Parse discards, so it must not be used
    // after this condition. The entity test below then sees whichever tree is final.
    if (decl.type() == pugi::node_declaration && strcmp(decl.attribute("encoding").value(), "ISO-8859-1") == 0 &&
        !Parse(data, size, doc, pugi::encoding_latin1))
        return false;
    return !DeclaresEntities(doc);
}

bool ReadBroadSoftAnswer(const char* data, size_t size, BroadSoftAnswer& out) {
    pugi::xml_document doc;
    if (!LoadBroadSoftDocument(data, size, doc)) return false;
    pugi::xml_node root;
    // Stops at the first top-level node with a known root name and passes over others, such as the
    // declaration. When none fits, out.root ends as BSFT_ROOT_NONE.
    for (pugi::xml_node n = doc.first_child(); n && !root; n = n.next_sibling())
        if ((out.root = RootKind(n)) != BSFT_ROOT_NONE) root = n;
    if (!root) return false;
    // The flags tell a missing counter from an empty one. Both counters are read before the
    // entries, so they are set even when ReadCustom then fails.
    if (pugi::xml_node r = root.child("numberOfRecords")) out.hasRecords = true, out.recordsText = r.child_value();
    if (pugi::xml_node t = root.child("totalAvailableRecords")) out.hasTotal = true, out.totalText = t.child_value();
    switch (out.root) {
        case BSFT_ROOT_GROUP: ReadUsers<ContactBroadSoftGroup>(root, "groupDirectory", out); return true;
        case BSFT_ROOT_ENTERPRISE: ReadUsers<ContactBroadSoftEnterprise>(root, "enterpriseDirectory", out); return true;
        case BSFT_ROOT_PERSONAL: ReadNamed<ContactBroadSoftPersonal>(root, "entry", out); return true;
        case BSFT_ROOT_COMMON: ReadNamed<ContactBroadSoftCommon>(root, "commonPhoneEntry", out); return true;
        case BSFT_ROOT_CUSTOM: return ReadCustom(root, out);
        default: return false;
    }
}

bool ReadBroadSoftCustomList(const char* data, size_t size, std::vector<std::string>& names) {
    pugi::xml_document doc;
    if (!LoadBroadSoftDocument(data, size, doc)) return false;
    pugi::xml_node root = doc.child("CustomContact");
    if (!root) return false;
    for (pugi::xml_node d = root.child("directory"); d; d = d.next_sibling("directory")) {
        const std::string name = d.child("name").child_value();
        if (name.empty()) continue;
        if (name.find(',') != std::string::npos) {
            app_log(kLogModule, kLogWarning, "BroadSoft: custom directory name with a comma skipped\n");
            continue;
        }
        names.push_back(name);
    }
    return true;
}

// Keeps the stored order, not that of the answer: stored "C,B,A" with the names A, C, D gives
// "C,A". If no stored name is left the result is "", which, passed in again as stored, selects the
// first five.
std::string MakeCustomUseList(const std::string& stored, const std::vector<std::string>& names) {
    // With none stored, the first five.
    std::string use =
        stored.empty() ? JoinNames(std::vector<std::string>(names.begin(), names.begin() + std::min<size_t>(names.size(), 5)))
                       : stored;
    std::list<std::string> wanted;
    CommonAPI_ParseStringBySeparator(use, ',', wanted);
    bool allListed = true;
    for (const std::string& w : wanted) {
        bool listed = false;
        for (const std::string& n : names) listed = listed || n == w;
        allListed = allListed && listed;
    }
    // With nothing to drop, the text goes back exactly as it was, not split and joined again.
    if (allListed) return use;
    std::vector<std::string> kept;
    for (const std::string& w : wanted)
        for (const std::string& n : names)
            if (n == w) kept.push_back(w);
    return JoinNames(kept);
}

}  // namespace NS_DIRECTORY
