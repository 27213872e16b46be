// The GUI's checks of a contact file before the directory imports it.
#include <pugixml.hpp>

#include <set>
#include <string>

#include "gui/common_api.h"
#include "plat/plat_fs.h"

namespace {

// Fails both for a file that cannot be read and for one that is not well-formed XML. load_buffer
// copies the data, so the document stays valid after text is gone.
bool Load(const std::string& path, pugi::xml_document& doc) {
    std::string text;
    return plat_fs::ReadFile(path.c_str(), text) &&
           doc.load_buffer(text.data(), text.size()).status == pugi::status_ok;
}

// The list may stand at the top level or inside brenta_contact. When it is in neither, the result
// is a null node, which tests false and has no children to loop over.
pugi::xml_node V50List(const pugi::xml_document& doc, const char* name) {
    pugi::xml_node list = doc.child(name);
    return list ? list : doc.child("brenta_contact").child(name);
}

// The order matters for contactData: a file with groupinfo keeps its contacts under a group
// element as well, so testing group first would report 1 for it instead of 0.
int Kind(const pugi::xml_document& doc) {
    if (V50List(doc, "root_group") || V50List(doc, "root_contact")) return 2;
    const pugi::xml_node data = doc.child("contactData");
    if (data.child("groupinfo")) return 0;
    if (data.child("group")) return 1;
    return -1;
}

std::string Lower(const char* text) { return CommonAPI_StringConvert(text, STRING_CONVERT_TO_LOWER); }

// Names counted once without case, as the directory refuses a second one.
struct Counts {
    // Names are held in lower case, and a name is in contacts or black, not in both.
    std::set<std::string> groups, contacts, black;
    void Group(const char* name) {
        const std::string n = Lower(name);
        // These two groups are not counted from the file; the group limit allows for two extra
        // instead.
        if (!n.empty() && n != "all contacts" && n != "blacklist") groups.insert(n);
    }
    void Contact(const char* name, bool inBlacklist) {
        const std::string n = Lower(name);
        // The first place a name is seen in decides: "Bob" in the blacklist followed by "bob" as a
        // contact counts once, as blacklisted.
        if (n.empty() || contacts.count(n) || black.count(n)) return;
        (inBlacklist ? black : contacts).insert(n);
    }
};

}  // namespace

int CommonAPI_ParseContactFileType(const std::string& path) {
    pugi::xml_document doc;
    return Load(path, doc) ? Kind(doc) : -1;
}

// Answers 0 when the file fits, 1 when it cannot be loaded or its kind is unknown, then 2, 3 or 4
// for too many groups, contacts or blacklist entries. With several limits exceeded, the lowest
// number wins.
int CommonAPI_CanContactFileImported(const std::string& path, int maxGroups, int maxContacts, int maxBlacklist) {
    pugi::xml_document doc;
    if (!Load(path, doc)) return 1;
    Counts n;
    switch (Kind(doc)) {
        case 2:
            for (pugi::xml_node g : V50List(doc, "root_group").children("group"))
                n.Group(g.attribute("display_name").value());
            for (pugi::xml_node c : V50List(doc, "root_contact").children("contact")) {
                // A group named only by a contact counts as well. A missing attribute reads as an
                // empty string, which Group ignores.
                const char* group = c.attribute("group_id_name").value();
                n.Group(group);
                n.Contact(c.attribute("display_name").value(), std::string(group) == "Blacklist");
            }
            break;
        case 1:
            for (pugi::xml_node g : doc.child("contactData").children("group")) {
                const std::string name = g.attribute("sGroupName").value();
                // Here contacts are nested in their group. These two groups are left out of the
                // group count, yet their contacts are still counted below.
                if (name != "Anonymous" && name != "Black List") n.Group(name.c_str());
                for (pugi::xml_node c : g.children("contact"))
                    n.Contact(c.attribute("sLocalRename").value(), name == "Black List");
            }
            break;
        case 0:
            for (pugi::xml_node g : doc.child("contactData").child("groupinfo").children("group"))
                n.Group(g.attribute("name").value());
            // Contacts sit together in one group element and name their group by attribute, so the
            // groups are gathered from both lists.
            for (pugi::xml_node c : doc.child("contactData").child("group").children("contact")) {
                const char* group = c.attribute("group").value();
                n.Group(group);
                n.Contact(c.attribute("sDisplayName").value(), std::string(group) == "Blacklist");
            }
            break;
        default:
            return 1;
    }
    // With maxGroups at 50, 48 counted groups pass and 49 give 2.
    if ((int)n.groups.size() + 2 > maxGroups) return 2;
    if ((int)n.contacts.size() > maxContacts) return 3;
    if ((int)n.black.size() > maxBlacklist) return 4;
    return 0;
}
