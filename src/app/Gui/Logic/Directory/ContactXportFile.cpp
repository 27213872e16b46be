/*
 * Turns contact files into plain XportFile records and writes such records back as XML text. Each
 * reader parses the bytes into a pugixml document of its own, checks for the elements its dialect
 * needs, then collects groups and named contacts in document order. The three dialects tie a
 * contact to its group differently: V50 and K5S give the group's name, while V40 nests the contact
 * inside its group, so a position or a fixed id is recorded. Nothing is shared between calls, and
 * resolving paths, groups and K5S rings is left to the caller.
 */
#include "ContactXportFile.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace NS_DIRECTORY {

namespace {

// pugixml's default options: no entity of a DOCTYPE is ever expanded.
bool Load(pugi::xml_document& doc, const char* data, size_t size) {
    // load_buffer parses a copy, so the caller's bytes stay unchanged and need not outlive the
    // call. Empty text fails as well, because pugixml reports a missing document element as an
    // error.
    return data && doc.load_buffer(data, size).status == pugi::status_ok;
}

// A missing attribute gives def, and so does any attribute asked of a null node, so callers need
// no check of their own.
std::string Attr(const pugi::xml_node& node, const char* name, const char* def = "") {
    return node.attribute(name).as_string(def);
}

// "atoi" of an attribute that is there and not empty, else def.
int IntAttr(const pugi::xml_node& node, const char* name, int def) {
    // The test for an empty value matters for "line": line="" gives -1 here, where atoi alone
    // would give 0. Text that is not a number still gives 0.
    const pugi::xml_attribute a = node.attribute(name);
    return a && *a.value() ? atoi(a.value()) : def;
}

// A list at the top level wins even when it is empty; the wrapped one is used only when there is
// none. The lookup is made per list, so one may be at the top and the other wrapped. With neither,
// the result is a null node.
pugi::xml_node V50List(const pugi::xml_document& doc, const char* name) {
    pugi::xml_node list = doc.child(name);
    return list ? list : doc.child("brenta_contact").child(name);
}

// The numbers every dialect names alike.
void Numbers(const pugi::xml_node& c, LocalItemData& r) {
    r.m_strOfficeNumber = Attr(c, "sOfficeNumber");
    r.m_strMobileNumber = Attr(c, "sMobilNumber");
    r.m_strOtherNumber = Attr(c, "sOtherNumber");
}

}  // namespace

bool ReadXportV50(const char* data, size_t size, XportFile& out) {
    out.Clear();
    pugi::xml_document doc;
    if (!Load(doc, data, size)) return false;
    const pugi::xml_node groups = V50List(doc, "root_group");
    const pugi::xml_node contacts = V50List(doc, "root_contact");
    // One list is enough. The loop over the other then runs zero times, since a child of a null
    // node is again a null node.
    if (!groups && !contacts) return false;
    for (pugi::xml_node g = groups.child("group"); g; g = g.next_sibling("group"))
        out.m_groups.push_back({Attr(g, "display_name"), Attr(g, "ring")});
    for (pugi::xml_node c = contacts.child("contact"); c; c = c.next_sibling("contact")) {
        XportContact x;
        LocalItemData& r = x.m_item;
        r.m_strDisplayName = Attr(c, "display_name");
        // The name is tested before the other fields are read, so a nameless contact costs nothing
        // more and leaves no entry.
        if (r.m_strDisplayName.empty()) continue;
        r.m_strOfficeNumber = Attr(c, "office_number");
        r.m_strMobileNumber = Attr(c, "mobile_number");
        r.m_strOtherNumber = Attr(c, "other_number");
        r.m_strRing = Attr(c, "ring");
        r.m_nLine = IntAttr(c, "line", -1);
        r.m_strPhoto = Attr(c, "default_photo");
        x.m_nPhotoIndex = atoi(Attr(c, "selected_photo", "0").c_str());
        // m_nGroupIndex keeps its default of -1, which tells the importer to look the group up by
        // this name.
        x.m_strGroupName = Attr(c, "group_id_name");
        out.m_contacts.push_back(std::move(x));
    }
    return true;
}

bool ReadXportV40(const char* data, size_t size, XportFile& out) {
    out.Clear();
    pugi::xml_document doc;
    if (!Load(doc, data, size)) return false;
    const pugi::xml_node root = doc.child("contactData");
    if (!root) return false;
    for (pugi::xml_node g = root.child("group"); g; g = g.next_sibling("group")) {
        const std::string name = Attr(g, "sGroupName");
        // At most one of the two is set per group: fixed for the two built-in names, index for the
        // rest. With groups Anonymous, Family, Black List, Work, only Family and Work are stored,
        // and their contacts get index 0 and 1.
        int fixed = -1, index = -1;
        if (name == "Anonymous") {
            fixed = 0;
        } else if (name == "Black List") {
            fixed = 1;
        } else {
            // Taken before the push_back, so the size is exactly the position the new group is
            // about to get.
            index = (int)out.m_groups.size();
            out.m_groups.push_back({name, Attr(g, "sGroupRing")});
        }
        for (pugi::xml_node c = g.child("contact"); c; c = c.next_sibling("contact")) {
            XportContact x;
            LocalItemData& r = x.m_item;
            r.m_strDisplayName = Attr(c, "sLocalRename");
            if (r.m_strDisplayName.empty()) continue;
            Numbers(c, r);
            r.m_strRing = Attr(c, "sRingFile");
            r.m_strPhoto = Attr(c, "sImagePath");
            // Written for ordinary groups too, where it is -1 and the index below decides.
            r.m_nGroupId = fixed;
            x.m_nGroupIndex = index;
            out.m_contacts.push_back(std::move(x));
        }
    }
    return true;
}

bool ReadXportK5S(const char* data, size_t size, XportFile& out) {
    out.Clear();
    pugi::xml_document doc;
    if (!Load(doc, data, size)) return false;
    const pugi::xml_node root = doc.child("contactData");
    if (!root) return false;
    // Groups and contacts sit in separate branches here. child() looks at direct children only, so
    // the "group" elements inside "groupinfo" are not mistaken for the "group" that holds the
    // contacts.
    for (pugi::xml_node g = root.child("groupinfo").child("group"); g; g = g.next_sibling("group"))
        out.m_groups.push_back({Attr(g, "name"), Attr(g, "Ring")});
    // Only the first list of contacts is read.
    for (pugi::xml_node c = root.child("group").child("contact"); c; c = c.next_sibling("contact")) {
        XportContact x;
        LocalItemData& r = x.m_item;
        r.m_strDisplayName = Attr(c, "sDisplayName");
        if (r.m_strDisplayName.empty()) continue;
        Numbers(c, r);
        // Kept whole, prefix included; SplitK5SRing takes it apart later.
        r.m_strRing = Attr(c, "sRing");
        x.m_nPhotoIndex = atoi(Attr(c, "photoSelect", "0").c_str());
        x.m_strGroupName = Attr(c, "group");
        out.m_contacts.push_back(std::move(x));
    }
    return true;
}

std::string RenderXportV50(const XportFile& file) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    // Added even when there are no groups, so the text of an empty XportFile is still accepted by
    // ReadXportV50.
    pugi::xml_node groups = doc.append_child("root_group");
    for (const XportGroup& g : file.m_groups) {
        pugi::xml_node n = groups.append_child("group");
        n.append_attribute("display_name") = g.m_strName.c_str();
        n.append_attribute("ring") = g.m_strRing.c_str();
    }
    pugi::xml_node contacts = doc.append_child("root_contact");
    for (const XportContact& x : file.m_contacts) {
        const LocalItemData& r = x.m_item;
        pugi::xml_node n = contacts.append_child("contact");
        n.append_attribute("display_name") = r.m_strDisplayName.c_str();
        n.append_attribute("office_number") = r.m_strOfficeNumber.c_str();
        n.append_attribute("mobile_number") = r.m_strMobileNumber.c_str();
        n.append_attribute("other_number") = r.m_strOtherNumber.c_str();
        // The temporary string lives until the end of the statement, and pugixml copies the value,
        // so no dangling pointer remains.
        n.append_attribute("line") = std::to_string(r.m_nLine).c_str();
        n.append_attribute("ring") = r.m_strRing.c_str();
        n.append_attribute("group_id_name") = x.m_strGroupName.c_str();
        n.append_attribute("default_photo") = r.m_strPhoto.c_str();
        n.append_attribute("is_favorate") = r.m_bFavorite ? "1" : "0";
    }
    std::ostringstream text;
    // The UTF-8 output matches the declaration appended above. pugixml adds a declaration of its
    // own only when the document has none.
    doc.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

// "Resource: Ring1.wav x" gives the prefix "Resource" and the name "Ring1.wav": the blank after
// the colon is skipped and the second word dropped. Only the first colon splits, so "a:b:c" gives
// "a" and "b:c".
bool SplitK5SRing(const std::string& text, std::string* prefix, std::string* name) {
    const size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos) return false;
    // %s skips white space, then takes one word.
    size_t begin = colon + 1;
    while (begin < text.size() && isspace((unsigned char)text[begin])) ++begin;
    size_t end = begin;
    while (end < text.size() && !isspace((unsigned char)text[end])) ++end;
    // Only white space, or nothing, follows the colon. Both outputs are assigned after this test,
    // so they stay untouched whenever the answer is false.
    if (end == begin) return false;
    *prefix = text.substr(0, colon);
    *name = text.substr(begin, end - begin);
    return true;
}

}  // namespace NS_DIRECTORY
