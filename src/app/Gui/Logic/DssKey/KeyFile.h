// Reading a key file's bytes into key records, with the corrections the
// loader makes. Touches no key set and no manager.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "dsskey_types.h"

struct KeyFileContent {
    bool parsed = false;   // the bytes are an XML document
    bool changed = false;  // a correction applied; `text` is the corrected file
    std::vector<DssKeyLogicData> records;  // at most DSSKEY_MAX_KEYS_PER_SET, index = key index
    std::string text;
};

// Integer attribute read as a leading decimal (a missing or non-numeric one
// reads 0); `def` only when the node itself is missing.
int Xml_GetIntAttr(const pugi::xml_node& node, const char* name, int def);
std::string Xml_GetStringAttr(const pugi::xml_node& node, const char* name, const std::string& def);
bool SetAttribute(pugi::xml_node node, const char* name, int value);

// The correction of one item standing for the key at `address`; true when
// the item changed. bsftActive is the "BSFTActive" setting.
bool CorrectDsskeyType(DSSKEYINFO address, pugi::xml_node& item, bool bsftActive);
// The item's data into the record (the record's type must be set).
void ReadItemData(const pugi::xml_node& item, DssKeyLogicData& record);

// The whole file of the set (type, ravoIndex). onlyKey >= 0 corrects that
// item alone (a reload of one key); the records are read for every item.
void ReadKeyFile(const char* data, size_t size, DSSKEY_MODULE_TYPE type, int ravoIndex, bool bsftActive,
                 KeyFileContent& out, int onlyKey = -1);
