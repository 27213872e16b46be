// The import's contact-file readers over any bytes: the first byte picks the
// reader (its value modulo 3: K5S, V40, the exchange file), the rest is the
// file. A refused text gives nothing, no contact comes without a name, a
// contact's group points into the file's groups, K5S rings split into a
// prefix and one word, and what the exchange file's reader gives is written
// and read again unchanged.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Directory/ContactXportFile.h"

namespace {

using NS_DIRECTORY::XportContact;
using NS_DIRECTORY::XportFile;

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "contact-import: %s\n", what);
    abort();
}

bool SameContact(const XportContact& a, const XportContact& b) {
    const NS_DIRECTORY::LocalItemData &x = a.m_item, &y = b.m_item;
    return x.m_strDisplayName == y.m_strDisplayName && x.m_strOfficeNumber == y.m_strOfficeNumber &&
           x.m_strMobileNumber == y.m_strMobileNumber && x.m_strOtherNumber == y.m_strOtherNumber &&
           x.m_strRing == y.m_strRing && x.m_strPhoto == y.m_strPhoto && x.m_nLine == y.m_nLine &&
           a.m_strGroupName == b.m_strGroupName;
}

void Records(const XportFile& f, int kind) {
    for (const XportContact& c : f.m_contacts) {
        Check(!c.m_item.m_strDisplayName.empty(), "a contact without a name");
        Check(c.m_nGroupIndex < (int)f.m_groups.size(), "a group index outside the file's groups");
        if (kind == NS_DIRECTORY::kContactFileV40)
            Check((c.m_nGroupIndex >= 0) == (c.m_item.m_nGroupId == -1), "a V40 contact with two groups or none");
        else
            Check(c.m_nGroupIndex == -1 && c.m_item.m_nGroupId == -1, "a group fixed outside V40");
        std::string prefix, name;
        if (kind == NS_DIRECTORY::kContactFileK5S && NS_DIRECTORY::SplitK5SRing(c.m_item.m_strRing, &prefix, &name)) {
            Check(!prefix.empty() && prefix.find(':') == std::string::npos, "a ring prefix with a colon");
            Check(!name.empty(), "a ring without a name");
            for (char ch : name) Check(!isspace((unsigned char)ch), "a ring name of two words");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int kind = data[0] % 3;
    bool (*read)(const char*, size_t, XportFile&) = kind == NS_DIRECTORY::kContactFileK5S ? NS_DIRECTORY::ReadXportK5S
                                                     : kind == NS_DIRECTORY::kContactFileV40
                                                         ? NS_DIRECTORY::ReadXportV40
                                                         : NS_DIRECTORY::ReadXportV50;
    XportFile first;
    if (!read(text, size - 1, first)) {
        Check(first.m_groups.empty() && first.m_contacts.empty(), "records from a refused file");
        return 0;
    }
    Records(first, kind);
    if (kind != NS_DIRECTORY::kContactFileV50) return 0;
    const std::string again = NS_DIRECTORY::RenderXportV50(first);
    XportFile second;
    Check(NS_DIRECTORY::ReadXportV50(again.data(), again.size(), second), "a written file refused");
    Check(second.m_groups == first.m_groups, "groups change when written and read again");
    Check(second.m_contacts.size() == first.m_contacts.size(), "contacts lost when written and read again");
    for (size_t i = 0; i < first.m_contacts.size(); ++i)
        Check(SameContact(first.m_contacts[i], second.m_contacts[i]), "a contact changes when written and read again");
    return 0;
}
