/*
 * Turns the XML bytes of the key file into an array of key records, and looks up the action text
 * and display name of a key type in one fixed table. Reading goes item by item in document order,
 * and the type read for a slot then selects its action text from the table. The functions keep no
 * state: results go into the caller's strings and slots, and what the file does not give keeps its
 * earlier value there.
 */
#include "ProgramKeyFile.h"

#include <pugixml.hpp>

namespace NS_CU {
namespace {
struct TypeTexts {
    int type;
    const char* action;  // null: none
    const char* name;
};
// Type 0 has an empty name but no action, so the name look-up succeeds for it while the action
// look-up fails. For some types the two texts differ, as with 28: "History" and "History_Idle".
const TypeTexts kTypes[] = {
    {0, nullptr, ""},
    {2, "FWD", "FWD"},
    {5, "DND", "DND"},
    {6, "Redial", "Redial"},
    {7, "CallReturn_Idle", "CallReturn_Idle"},
    {8, "SMS", "SMS"},
    {9, "Pickup_Idle", "Pickup_Idle"},
    {13, "SpeedDial_Idle", "SpeedDial_Idle"},
    {22, "XML_Idle", "XML_Idle"},
    {23, "GPickup", "GPickup"},
    {27, "Xml Browser", "Xml Browser"},
    {28, "History", "History_Idle"},
    {29, "Directory", "Directory_Idle"},
    {30, "Menu", "Menu"},
    {31, "SwitchAccount_Idle", "SwitchAccount_Idle"},
    {32, "NewSMS_Idle", "NewSMS_Idle"},
    {33, "Status", "Status"},
    {34, "Hot Desking", "Hot Desking"},
    {38, "LDAP", "LDAP"},
    {40, "Prefix_Idle", "Prefix_Idle"},
    {43, "LocalMenu_Idle", "LocalMenu_Idle"},
    {44, "BroadsoftMenu_Idle", "BroadsoftMenu_Idle"},
    {45, "Local_Idle", "Local_Idle"},
    {46, "Broadsoft_Idle", "Broadsoft_Idle"},
    {47, "XMLMenu_Idle", "XMLMenu_Idle"},
    {50, "KeypadLock_Idle", "KeypadLock_Idle"},
    {51, "SwitchAccountUp_Idle", "SwitchAccountUp_Idle"},
    {52, "SwitchAccountDown_Idle", "SwitchAccountDown_Idle"},
    {53, "NetworkCallLog_Idle", "NetworkCallLog_Idle"},
    {54, "NetworkCalllogGroup_Idle", "NetworkCalllogGroup_Idle"},
    {55, "Meet-me", "Meet-me"},
    {56, "RetrievePark", "RetrievePark"},
    {61, "Favorite", "Directories"},
};

const TypeTexts* Find(int type) {
    for (const TypeTexts& t : kTypes)
        if (t.type == type) return &t;
    return nullptr;
}
}  // namespace

// The caller's string is written only on success, so a type without an action leaves the old text
// in place.
bool ProgrammableKeyAction(int type, std::string& action) {
    const TypeTexts* t = Find(type);
    if (!t || !t->action) return false;
    action = t->action;
    return true;
}

bool ProgrammableKeyName(int type, std::string& name) {
    const TypeTexts* t = Find(type);
    if (!t) return false;
    name = t->name;
    return true;
}

bool ReadProgramKeyFile(const char* data, size_t size, ProgrammableKey (&keys)[PROGRAMMABLE_KEY_SLOTS]) {
    pugi::xml_document doc;
    if (!data || !doc.load_buffer(data, size)) return false;
    pugi::xml_node root = doc.child("programkey");
    if (!root) return false;
    int slot = 0;
    // The slot advances in the loop header, so an item skipped by "continue" still uses up its
    // slot and later items keep their positions.
    for (pugi::xml_node item = root.child("item"); item && slot < PROGRAMMABLE_KEY_SLOTS;
         item = item.next_sibling("item"), ++slot) {
        ProgrammableKey& key = keys[slot];
        // Only attributes that are present overwrite a field. Slots fresh from Reset therefore
        // keep -1 for a missing type or line.
        if (pugi::xml_attribute type = item.attribute("type")) key.m_nDssKeyType = type.as_int();
        pugi::xml_node itemData = item.child("itemdata");
        // Without "itemdata" the type is stored, but the action text is not looked up.
        if (!itemData) continue;
        pugi::xml_attribute a;
        if (slot < 4 && (a = itemData.attribute("label"))) key.m_strLabel = a.value();
        if ((a = itemData.attribute("line"))) key.m_iLineId = a.as_int();
        if ((a = itemData.attribute("value"))) key.m_strValue = a.value();
        if ((a = itemData.attribute("extension"))) key.m_strExtension = a.value();
        // Uses the slot's type after the read, so the action matches it even when the item had no
        // "type" attribute and an earlier type stayed.
        ProgrammableKeyAction(key.m_nDssKeyType, key.m_strAction);
    }
    return true;
}

}  // namespace NS_CU
