// The answers of the XSI directories as bytes: the readers give the entries,
// the paging counters and the custom directory names, owned by the caller.
// They touch no list, key or request; the model applies what they give.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ContactBroadSoftItems.h"

namespace NS_DIRECTORY {

enum BroadSoftAnswerRoot {
    BSFT_ROOT_NONE = 0,
    BSFT_ROOT_GROUP = 1,       // "Group"
    BSFT_ROOT_PERSONAL = 2,    // "Personal"
    BSFT_ROOT_ENTERPRISE = 3,  // "Enterprise"
    BSFT_ROOT_COMMON = 4,      // "GroupCommon", "EnterpriseCommon"
    BSFT_ROOT_CUSTOM = 5,      // "Directory", one custom directory
};

// A download never brings more; a longer text is not an answer.
const size_t kBroadSoftAnswerCap = 1048576;

struct BroadSoftAnswer {
    BroadSoftAnswerRoot root = BSFT_ROOT_NONE;
    std::vector<std::unique_ptr<ContactBroadSoftItemBase>> entries;  // in answer order
    // "numberOfRecords" and "totalAvailableRecords" as the server wrote them.
    bool hasRecords = false;
    bool hasTotal = false;
    std::string recordsText;
    std::string totalText;
};

// The document of an answer: false when it does not parse, is over the cap or
// declares entities in a DOCTYPE (none is ever expanded). A declaration whose
// encoding is exactly "ISO-8859-1" has the bytes read again as Latin-1.
bool LoadBroadSoftDocument(const char* data, size_t size, pugi::xml_document& doc);

// One directory answer: false when the document is refused, has none of the
// six roots, or is a custom directory without "contacts" (counters read).
bool ReadBroadSoftAnswer(const char* data, size_t size, BroadSoftAnswer& out);

// The custom directory list: the non-empty names in answer order; a name
// holding "," is skipped (it would split the comma-joined keys). False
// without the root "CustomContact" or when the document is refused.
bool ReadBroadSoftCustomList(const char* data, size_t size, std::vector<std::string>& names);

// The names joined by "," as the custom directory keys hold them.
std::string JoinNames(const std::vector<std::string>& names);

// The use-list after a list answer: stored names that the answer no longer
// holds drop out; with none stored, the first five names of the answer.
std::string MakeCustomUseList(const std::string& stored, const std::vector<std::string>& names);

}  // namespace NS_DIRECTORY
