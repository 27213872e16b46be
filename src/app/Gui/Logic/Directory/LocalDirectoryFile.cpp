/*
 * Converts the contact and group lists between XML text and records. Reading goes through
 * ParseRoot and then one reader per element, which walks the attributes once and leaves absent
 * ones at the record's defaults. ReadItem serves both full records and views; the views point into
 * the parsed text, so LocalContactViews keeps the document as a member. Rendering builds a
 * document with the same element and attribute names and saves it as UTF-8, so names must be
 * changed on both sides.
 */
#include "LocalDirectoryFile.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace NS_DIRECTORY {

bool LocalItemData::operator==(const LocalItemData& o) const {
    // The name index takes part although ReadItem doesn't fill it, so a freshly parsed contact
    // equals a finished one only once its index is computed. A field left out here would let a
    // change to it pass as no change.
    return m_strDisplayName == o.m_strDisplayName && m_strOfficeNumber == o.m_strOfficeNumber &&
           m_strMobileNumber == o.m_strMobileNumber && m_strOtherNumber == o.m_strOtherNumber &&
           m_strRing == o.m_strRing && m_strPhoto == o.m_strPhoto && m_strNameIndex == o.m_strNameIndex &&
           m_nLine == o.m_nLine && m_nSelectedPhoto == o.m_nSelectedPhoto && m_nGroupId == o.m_nGroupId &&
           m_bFavorite == o.m_bFavorite;
}

bool LocalGroupData::operator==(const LocalGroupData& o) const {
    return m_nGroupId == o.m_nGroupId && m_strDisplayName == o.m_strDisplayName && m_strRing == o.m_strRing &&
           m_bReadOnly == o.m_bReadOnly;
}

namespace {

// Flags are true only as "1".
bool Flag(const char* v) { return v[0] == '1' && v[1] == '\0'; }

// Every attribute is visited once; the first of a repeated name counts, as a
// look-up by name would find it.
struct Taken {
    unsigned bits = 0;
    // Each attribute of an element needs its own power of two. The first call with 4 turns bits
    // from 0 to 4 and returns true; a second call with 4 finds the bit set and returns false.
    bool First(unsigned bit) {
        if (bits & bit) return false;
        bits |= bit;
        return true;
    }
};

// n equals the literal; compared in line, stopping at the first difference,
// so never past either end.
template <size_t N>
bool Is(const char* n, const char (&lit)[N]) {
    // N includes the literal's closing NUL, so a longer name fails as well: "line2" against "line"
    // differs at the fifth character, '2' against NUL.
    for (size_t i = 0; i < N; ++i)
        if (n[i] != lit[i]) return false;
    return true;
}

// atoi's answer; plain short numbers without the library call.
int Number(const char* v) {
    int n = 0;
    for (int i = 0; i < 9; ++i) {
        // A stop after at least one digit answers at once: "12ab" gives 12. A stop at the first
        // character leaves signs, blanks and empty text to atoi, so "-5" gives -5 and "" gives 0.
        if (v[i] < '0' || v[i] > '9') return i ? n : atoi(v);
        n = n * 10 + (v[i] - '0');
    }
    // Reached with nine or more digits. Nine digits make at most 999999999, so n can't overflow an
    // int inside the loop.
    return atoi(v);
}

// The record's texts are strings (records) or views into the document.
template <typename Record>
void ReadItem(const pugi::xml_node& node, Record& r) {
    Taken t;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        const char* v = a.value();
        // The first letter picks the few names worth comparing. An attribute added here needs a
        // case for its letter and an unused bit.
        switch (n[0]) {
            case 'd':
                if (Is(n, "display_name")) {
                    // For a view this stores no copy of the text, so the view is good only while
                    // the parsed buffer exists.
                    if (t.First(1)) r.m_strDisplayName = v;
                } else if (Is(n, "default_photo")) {
                    if (t.First(2)) r.m_strPhoto = v;
                }
                break;
            case 'o':
                if (Is(n, "office_number")) {
                    if (t.First(4)) r.m_strOfficeNumber = v;
                } else if (Is(n, "other_number")) {
                    if (t.First(8)) r.m_strOtherNumber = v;
                }
                break;
            case 'm':
                if (Is(n, "mobile_number") && t.First(16)) r.m_strMobileNumber = v;
                break;
            case 'l':
                if (Is(n, "line") && t.First(32)) r.m_nLine = Number(v);
                break;
            case 'r':
                if (Is(n, "ring") && t.First(64)) r.m_strRing = v;
                break;
            case 'g':
                if (Is(n, "group_id_name") && t.First(128)) r.m_nGroupId = Number(v);
                break;
            case 's':
                if (Is(n, "selected_photo") && t.First(256)) r.m_nSelectedPhoto = Number(v);
                break;
            case 'i':
                if (Is(n, "is_favorate") && t.First(512)) r.m_bFavorite = Flag(v);
                break;
            default:
                break;  // name_index is computed again, never read
        }
    }
}

void ReadGroup(const pugi::xml_node& node, LocalGroupData& r) {
    // The bits are numbered separately from ReadItem's, since each element gets its own Taken.
    Taken t;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        const char* v = a.value();
        if (!strcmp(n, "id_name")) {
            if (t.First(1)) r.m_nGroupId = atoi(v);
        } else if (!strcmp(n, "display_name")) {
            if (t.First(2)) r.m_strDisplayName = v;
        } else if (!strcmp(n, "ring")) {
            if (t.First(4)) r.m_strRing = v;
        } else if (!strcmp(n, "read_only")) {
            if (t.First(8)) r.m_bReadOnly = Flag(v);
        }
    }
}

// The list's root, or none when the text does not parse or lacks it. The
// default options: no DOCTYPE entity is ever expanded.
pugi::xml_node ParseRoot(pugi::xml_document& doc, const char* data, size_t size, const char* root,
                         char* inPlace = nullptr) {
    if (!data) return pugi::xml_node();
    // Parsing in place writes into the caller's buffer and the nodes go on pointing there, so the
    // buffer must outlive the document. The other branch lets the document keep its own copy.
    const pugi::xml_parse_result parsed =
        inPlace ? doc.load_buffer_inplace(inPlace, size, pugi::parse_default, pugi::encoding_auto)
                : doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!parsed) return pugi::xml_node();
    return doc.child(root);
}

template <typename Record>
bool ParseList(const char* data, size_t size, const char* root, const char* child,
               void (*read)(const pugi::xml_node&, Record&), std::vector<Record>& out) {
    out.clear();
    pugi::xml_document doc;
    pugi::xml_node top = ParseRoot(doc, data, size, root);
    // Only a text without the root fails; a root without children is a success with an empty list.
    if (!top) return false;
    size_t count = 0;
    // Counted first so that the vector allocates once and no record is moved while the list grows.
    for (pugi::xml_node n = top.child(child); n; n = n.next_sibling(child)) ++count;
    out.reserve(count);
    for (pugi::xml_node n = top.child(child); n; n = n.next_sibling(child)) {
        out.emplace_back();
        read(n, out.back());
    }
    return true;
}

pugi::xml_node Begin(pugi::xml_document& doc, const char* root) {
    // pugixml writes a declaration of its own when the document has none; this one adds the
    // encoding to it.
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("utf-8");
    return doc.append_child(root);
}

std::string Text(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Saving escapes special characters in attribute values, so the render functions can pass
    // names such as "A&B" unchanged.
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void Int(pugi::xml_node& node, const char* name, int value) {
    // The longest int, -2147483648, takes 11 characters and the closing NUL, so 16 bytes are
    // enough.
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    node.append_attribute(name).set_value(buf);
}

}  // namespace

bool ParseContactFile(const char* data, size_t size, std::vector<LocalItemData>& out) {
    return ParseList(data, size, "root_contact", "contact", ReadItem<LocalItemData>, out);
}

// Both are defined where pugi::xml_document is a complete type, which deleting the document held
// by m_doc requires.
LocalContactViews::LocalContactViews() = default;
LocalContactViews::~LocalContactViews() = default;

bool LocalContactViews::Parse(std::string& text, const std::function<void(LocalItemView&)>& each) {
    // Replacing the document ends the views of an earlier Parse. The new views need this object
    // and, after an in-place parse, also the caller's text, unmoved and unchanged.
    m_doc = std::make_unique<pugi::xml_document>();
    // In place pugixml takes a NUL byte before the text's end for the end of
    // the text and may accept what the copying parse refuses; such a text is
    // parsed as ParseContactFile parses it.
    const bool nul = memchr(text.data(), 0, text.size()) != nullptr;
    pugi::xml_node top =
        ParseRoot(*m_doc, text.data(), text.size(), "root_contact", nul ? nullptr : &text[0]);
    if (!top) {
        // No view has been handed out at this point, so the document can go at once.
        m_doc.reset();
        return false;
    }
    for (pugi::xml_node n = top.child("contact"); n; n = n.next_sibling("contact")) {
        // The view itself lasts for one pass only; a callback that wants to keep it must copy or
        // move it, while the texts it points at stay with the document.
        LocalItemView view;
        ReadItem(n, view);
        each(view);
    }
    return true;
}

bool ParseGroupFile(const char* data, size_t size, std::vector<LocalGroupData>& out) {
    return ParseList(data, size, "root_group", "group", ReadGroup, out);
}

// Writes every contact in the order of the vector. Texts are passed as C strings, so one with a
// NUL inside would end there.
std::string RenderContactFile(const std::vector<LocalItemData>& items) {
    pugi::xml_document doc;
    pugi::xml_node root = Begin(doc, "root_contact");
    for (const LocalItemData& r : items) {
        pugi::xml_node c = root.append_child("contact");
        c.append_attribute("display_name").set_value(r.m_strDisplayName.c_str());
        c.append_attribute("office_number").set_value(r.m_strOfficeNumber.c_str());
        c.append_attribute("mobile_number").set_value(r.m_strMobileNumber.c_str());
        c.append_attribute("other_number").set_value(r.m_strOtherNumber.c_str());
        Int(c, "line", r.m_nLine);
        c.append_attribute("ring").set_value(r.m_strRing.c_str());
        Int(c, "group_id_name", r.m_nGroupId);
        c.append_attribute("default_photo").set_value(r.m_strPhoto.c_str());
        Int(c, "selected_photo", r.m_nSelectedPhoto);
        // The attribute is spelled as ReadItem looks it up, and "1" is the one value that Flag
        // takes for true.
        c.append_attribute("is_favorate").set_value(r.m_bFavorite ? "1" : "0");
        // Written for the file's sake only, as ReadItem skips this attribute when the list is
        // loaded again.
        c.append_attribute("name_index").set_value(r.m_strNameIndex.c_str());
    }
    return Text(doc);
}

// A group with id 3 that is read-only becomes id_name="3" and read_only="1", which ReadGroup turns
// back into the same values.
std::string RenderGroupFile(const std::vector<LocalGroupData>& groups) {
    pugi::xml_document doc;
    pugi::xml_node root = Begin(doc, "root_group");
    for (const LocalGroupData& r : groups) {
        pugi::xml_node g = root.append_child("group");
        Int(g, "id_name", r.m_nGroupId);
        g.append_attribute("display_name").set_value(r.m_strDisplayName.c_str());
        g.append_attribute("ring").set_value(r.m_strRing.c_str());
        g.append_attribute("read_only").set_value(r.m_bReadOnly ? "1" : "0");
    }
    return Text(doc);
}

}  // namespace NS_DIRECTORY
