// The local directory's file readers over any bytes: the first byte picks the
// file (even: the contact file, odd: the group file) and, for contacts, the
// limits of the take-over (the byte's upper bits), the rest is the file's text.
// Records read are written and read again unchanged, a text without its root
// gives no record, the contacts taken are sorted without case, distinct
// without case and within the limits, and the in-place reading as views,
// chosen as read, takes the same contacts in the same order.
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
bool FiveGroups(int id) { return id >= 0 && id < 5; }

// The model's path: the file read in place as views, chosen as they are read.
bool ViewsTaken(const char* data, size_t size, int limit, const NS_DIRECTORY::ContactTake& take,
                const std::vector<NS_DIRECTORY::LocalItemData>& kept) {
    std::string text(data, size);
    std::vector<NS_DIRECTORY::LocalItemView> views;
    NS_DIRECTORY::ContactChooser chooser(FiveGroups, limit, limit / 2);
    NS_DIRECTORY::LocalContactViews file;
    if (!file.Parse(text, [&](NS_DIRECTORY::LocalItemView& v) {
            if (chooser.Offer(v.m_strDisplayName, v.m_nGroupId, v.m_bFavorite, views.size())) views.push_back(v);
        }))
        return false;
    std::vector<size_t> order;
    const NS_DIRECTORY::ContactTake got = chooser.Finish(order);
    Check(got.all == take.all && got.lastError == take.lastError && got.blackCount == take.blackCount &&
              got.favoriteCount == take.favoriteCount && order.size() == kept.size(),
          "the views' take differs from the records'");
    for (size_t i = 0; i < order.size(); ++i) {
        const NS_DIRECTORY::LocalItemView& v = views[order[i]];
        const NS_DIRECTORY::LocalItemData& r = kept[i];
        Check(v.m_strDisplayName == r.m_strDisplayName && v.m_strOfficeNumber == r.m_strOfficeNumber &&
                  v.m_strMobileNumber == r.m_strMobileNumber && v.m_strOtherNumber == r.m_strOtherNumber &&
                  v.m_strRing == r.m_strRing && v.m_strPhoto == r.m_strPhoto && v.m_nLine == r.m_nLine &&
                  v.m_nSelectedPhoto == r.m_nSelectedPhoto && v.m_nGroupId == r.m_nGroupId &&
                  v.m_bFavorite == r.m_bFavorite,
              "a view differs from its record");
    }
    return true;
}

void Take(const char* data, size_t size, int limit) {
    std::vector<NS_DIRECTORY::LocalItemData> read, kept;
    const bool root = NS_DIRECTORY::ParseContactFile(data, size, read);
    const size_t count = read.size();
    NS_DIRECTORY::ContactTake take = NS_DIRECTORY::TakeContacts(read, FiveGroups, limit, limit / 2, kept);
    Check(ViewsTaken(data, size, limit, take, kept) == root, "the views and the records disagree on the root");
    if (!root) return;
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
