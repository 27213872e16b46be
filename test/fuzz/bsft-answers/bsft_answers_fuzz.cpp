// The XSI directory answer readers over any bytes: the first byte picks the
// reader (even: a directory answer, odd: the custom directory list), the rest
// is the text. Entries have the kind of their root; a refused text gives no
// entries; list names are never empty and never hold ","; the use-list holds
// only names of the answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "Directory/BroadSoftDirectoryReader.h"
#include "gui/common_api.h"

namespace {
using namespace NS_DIRECTORY;

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "bsft-answers: %s\n", what);
    abort();
}

int KindOf(BroadSoftAnswerRoot root) {
    switch (root) {
        case BSFT_ROOT_GROUP: return BSFT_ITEM_GROUP;
        case BSFT_ROOT_PERSONAL: return BSFT_ITEM_PERSONAL;
        case BSFT_ROOT_ENTERPRISE: return BSFT_ITEM_ENTERPRISE;
        case BSFT_ROOT_COMMON: return BSFT_ITEM_COMMON;
        case BSFT_ROOT_CUSTOM: return BSFT_ITEM_CUSTOM;
        default: return 0;
    }
}

void Answer(const char* data, size_t size) {
    BroadSoftAnswer a;
    const bool read = ReadBroadSoftAnswer(data, size, a);
    Check(read || a.entries.empty(), "entries of a refused answer");
    Check(!read || a.root != BSFT_ROOT_NONE, "an answer read without a root");
    Check(a.hasRecords || a.recordsText.empty(), "records text without the element");
    Check(a.hasTotal || a.totalText.empty(), "total text without the element");
    BroadSoftItemList list;
    for (auto& e : a.entries) {
        Check(e && e->GetType() == KindOf(a.root), "an entry of another kind");
        ContactBroadSoftItemData record;
        BroadSoftItemToRecord(e.get(), record);
        Check(record.m_nType == e->GetType(), "a record of another type");
        list.push_back(e.get());
    }
    // The merge keeps every entry once.
    BroadSoftItemList merged;
    mergeList(list, list, merged);
    Check(merged.size() == 2 * list.size(), "a merge lost entries");
}

void CustomList(const char* data, size_t size) {
    std::vector<std::string> names;
    if (!ReadBroadSoftCustomList(data, size, names)) {
        Check(names.empty(), "names of a refused list");
        return;
    }
    for (const std::string& n : names) Check(!n.empty() && n.find(',') == std::string::npos, "a bad name");
    std::list<std::string> use;
    CommonAPI_ParseStringBySeparator(MakeCustomUseList("", names), ',', use);
    for (const std::string& u : use) {
        bool listed = false;
        for (const std::string& n : names) listed = listed || n == u;
        Check(listed, "a use-list name the answer does not hold");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 0)
        Answer(text, size - 1);
    else
        CustomList(text, size - 1);
    return 0;
}
