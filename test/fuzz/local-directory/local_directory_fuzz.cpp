// The local directory's file readers over any bytes: the first byte picks the
// file (even: the contact file, odd: the group file) and, for contacts, the
// limits of the take-over (the byte's upper bits), the rest is the file's text.
// Records read are written and read again unchanged, a text without its root
// gives no record, and the contacts taken are sorted without case, distinct
// without case and within the limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "Directory/LocalDirectoryFile.h"
#include "Directory/LocalDirectoryLoad.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "local-directory: %s\n", what);
    abort();
}

template <typename Record>
void RoundTrip(const char* data, size_t size, bool (*parse)(const char*, size_t, std::vector<Record>&),
               std::string (*render)(const std::vector<Record>&)) {
    std::vector<Record> first;
    bool root = parse(data, size, first);
    Check(root || first.empty(), "records without a root");
    if (!root) return;
    const std::string text = render(first);
    std::vector<Record> again;
    Check(parse(text.data(), text.size(), again), "a written file without its root");
    Check(again == first, "records change when written and read again");
}
void Take(const char* data, size_t size, int limit) {
    std::vector<NS_DIRECTORY::LocalItemData> read, kept;
    if (!NS_DIRECTORY::ParseContactFile(data, size, read)) return;
    const size_t count = read.size();
    NS_DIRECTORY::ContactTake take =
        NS_DIRECTORY::TakeContacts(read, [](int id) { return id >= 0 && id < 5; }, limit, limit / 2, kept);
    Check(take.all == (kept.size() == count), "all taken, or not, against the count");
    int black = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        Check(kept[i].m_nGroupId >= 0 && kept[i].m_nGroupId < 5, "a contact outside every group");
        if (kept[i].m_nGroupId == 1) ++black;
        if (i > 0)
            Check(strcasecmp(kept[i - 1].m_strDisplayName.c_str(), kept[i].m_strDisplayName.c_str()) < 0,
                  "contacts out of order or equal without case");
    }
    Check(black == take.blackCount && black <= limit / 2, "the blacklist count");
    Check((int)kept.size() - black <= limit, "the contact limit");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 0) {
        Take(text, size - 1, data[0] / 2 % 16);
        RoundTrip<NS_DIRECTORY::LocalItemData>(text, size - 1, NS_DIRECTORY::ParseContactFile,
                                               NS_DIRECTORY::RenderContactFile);
    } else {
        RoundTrip<NS_DIRECTORY::LocalGroupData>(text, size - 1, NS_DIRECTORY::ParseGroupFile,
                                                NS_DIRECTORY::RenderGroupFile);
    }
    return 0;
}
