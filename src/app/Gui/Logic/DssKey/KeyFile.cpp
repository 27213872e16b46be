/*
 * Parses a key file from memory, repairs entries that may not stand as written, and turns each
 * entry into a key record. ReadKeyFile walks the items in order, and an item's position is its key
 * index. Each item is corrected in the XML tree first and read from it afterwards, so the records
 * match the repaired file. When something changed, the whole tree is also returned as text for the
 * caller.
 */
#include "KeyFile.h"

#include <climits>
#include <sstream>

#include "dsskey_log.h"

namespace {
// A leading decimal with an optional sign, clamped to the int range.
int LeadingInt(const char* s) {
    if (!s) return 0;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // Stops one above INT_MAX so that INT_MIN survives: "-2147483648" keeps its value, while
        // the same digits without the sign end at 2147483647. Clamping inside the loop keeps long
        // digit strings from overflowing.
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return (int)v;
}
}  // namespace

int Xml_GetIntAttr(const pugi::xml_node& node, const char* name, int def) {
    // The default covers a missing node only; a missing attribute reads as empty text and gives 0.
    if (!node) return def;
    return LeadingInt(node.attribute(name).value());
}

std::string Xml_GetStringAttr(const pugi::xml_node& node, const char* name, const std::string& def) {
    if (!node) return def;
    return node.attribute(name).value();
}

// The node is a handle, so the edit reaches the document although it is passed by value.
bool SetAttribute(pugi::xml_node node, const char* name, int value) {
    if (!node || !name) return false;
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) attr = node.append_attribute(name);
    return attr && attr.set_value(value);
}

bool CorrectDsskeyType(DSSKEYINFO address, pugi::xml_node& item, bool bsftActive) {
    if (!item) return false;
    int type = Xml_GetIntAttr(item, "type", 0);
    DSSKEY_INFO("CDssKeyModule::CorrectDsskeyType:%d\n", type);
    pugi::xml_node data = item.child("itemdata");
    if (!data) data = item.append_child("itemdata");
    int line = -1;
    bool changed = false;
    if (!bsftActive && (type == 44 || type == 46)) {
        type = 0;
        changed = true;
    }
    bool shared = type == DT_SHARELINE;
    if (shared) {
        type = DT_LINE;
        // A provisioned file may hold any number here: no wrap past INT_MAX.
        int old = Xml_GetIntAttr(data, "line", -1);
        line = old < INT_MAX ? old + 1 : old;
        changed = true;
    }
    if (type == DT_LINE && Xml_GetIntAttr(data, "value", 0) == 2 &&
        !(address.ModuleType() == DMT_LINEKEY_MODULE && address.KeyIndex() <= 3)) {
        // Only the first four line keys may be locked. The line is the key's
        // account: -1 would rebind it to the first usable one.
        SetAttribute(data, "value", 0);
        if (!shared) line = Xml_GetIntAttr(data, "line", -1);
        changed = true;
    }
    if (type < 0 || type > 65 || type == DT_REDIAL) {
        type = 0;
        changed = true;
    }
    if (changed) {
        SetAttribute(item, "type", type);
        // Keys reset to type 0 get line -1 here.
        SetAttribute(data, "line", line);
    }
    return changed;
}

void ReadItemData(const pugi::xml_node& item, DssKeyLogicData& record) {
    pugi::xml_node data = item.child("itemdata");
    if (!data) return;
    // A key without function keeps only this reset; its other item data is not read.
    record.lockType = 0;
    if (record.type == DT_NA) return;
    if (record.type == DT_LINE) {
        // On a line key the value is the lock type, stored both as a number and as text.
        record.lockType = Xml_GetIntAttr(data, "value", 0);
        record.value = std::to_string(record.lockType);
    } else {
        record.value = Xml_GetStringAttr(data, "value", "");
    }
    record.line = Xml_GetIntAttr(data, "line", -1);
    record.label = Xml_GetStringAttr(data, "label", "");
    record.extension = Xml_GetStringAttr(data, "extension", "");
    record.selectedIndex = record.line;
}

void ReadKeyFile(const char* data, size_t size, DSSKEY_MODULE_TYPE type, int ravoIndex, bool bsftActive,
                 KeyFileContent& out, int onlyKey) {
    out = KeyFileContent();
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data, size);
    if (!parsed) {
        DSSKEY_INFO("load key file failed: %s at %d\n", parsed.description(), (int)parsed.offset);
        return;
    }
    out.parsed = true;
    pugi::xml_node root = doc.child("dsskey");
    if (!root) return;
    int i = 0;
    for (pugi::xml_node item = root.child("item"); item; item = item.next_sibling(), ++i) {
        if (i >= DSSKEY_MAX_KEYS_PER_SET) {
            DSSKEY_WARN("key file holds more than %d keys; the rest are ignored\n", DSSKEY_MAX_KEYS_PER_SET);
            break;
        }
        DSSKEYINFO address(type, i, ravoIndex);
        // The empty item data a correction appends carries nothing to read.
        bool hasData = item.child("itemdata");
        // A negative onlyKey corrects every key; otherwise just that one is corrected, yet all are
        // still read.
        if (onlyKey < 0 || onlyKey == i) out.changed |= CorrectDsskeyType(address, item, bsftActive);
        DssKeyLogicData record;
        record.keyIndex = i;
        record.type = (DssKey_Type)Xml_GetIntAttr(item, "type", 0);
        record.moduleType = type;
        DSSKEY_INFO("eDKType:%d\n", (int)type);
        if (hasData) ReadItemData(item, record);
        out.records.push_back(record);
    }
    // Without a correction the text stays empty.
    if (out.changed) {
        std::ostringstream text;
        doc.save(text, "\t");
        out.text = text.str();
    }
}
