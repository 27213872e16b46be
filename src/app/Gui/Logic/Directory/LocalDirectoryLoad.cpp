#include "LocalDirectoryLoad.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstring>
#include <string>
#include <string_view>

namespace NS_DIRECTORY {

namespace {
// strcasecmp's folding: ASCII letters only.
inline unsigned char Fold(char c) { return (unsigned char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool FoldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// strcasecmp's order over the whole names, bytes compared unsigned.
bool FoldedBefore(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
    return a.size() < b.size();
}

// A name taken, with its first 16 folded bytes as two numbers (zero past
// the end) that order as the bytes do.
struct Candidate {
    uint64_t head[2];
    std::string_view name;
    size_t at;
};

// strcasecmp's folding of eight bytes at once: bytes 'A'..'Z' gain 0x20.
inline uint64_t FoldWord(uint64_t x) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t low = x & (0x7f * ones);  // no carry between bytes below
    const uint64_t atLeastA = low + (0x80 - 'A') * ones;
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * ones;
    const uint64_t upper = atLeastA & ~pastZ & ~x & (0x80 * ones);
    return x | (upper >> 2);
}

// The folded bytes in file order as a number: the first byte most significant.
inline uint64_t InOrder(uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(word);
#else
    return word;
#endif
}

// The folded name's hash and head, computed once for the set and the sort,
// eight bytes at a time (the last word padded with zero bytes).
uint32_t Fingerprint(std::string_view name, uint64_t head[2]) {
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t hash = name.size() * k;
    head[0] = head[1] = 0;
    for (size_t i = 0; i < name.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + i, std::min<size_t>(8, name.size() - i));
        word = FoldWord(word);
        hash = (hash ^ word) * k;
        if (i < 16) head[i / 8] = InOrder(word);
    }
    hash ^= hash >> 32;
    hash *= k;
    return (uint32_t)(hash ^ (hash >> 29));
}

// Equal heads leave the order to the whole names.
bool Before(const Candidate& a, const Candidate& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return FoldedBefore(a.name, b.name);
}
}  // namespace

// The names taken so far in an open-addressing table of small slots (the
// hash and the candidate's place): a load looks up every contact, and a node
// per name, or a wide table, cost more in cache misses than the look-ups.
struct ContactChooser::Impl {
    struct Slot {
        uint32_t hash;
        uint32_t at;  // candidate + 1, 0 when empty
    };
    Impl(std::function<bool(int)> exists, int contacts, int black)
        : groupExists(std::move(exists)), maxContacts(contacts), maxBlack(black) {}

    std::function<bool(int)> groupExists;
    int maxContacts, maxBlack;
    int outside = 0;
    ContactTake take;
    std::vector<Candidate> taken;
    std::vector<Slot> slots = std::vector<Slot>(64);

    // False when a name equal without case is in already.
    bool Insert(uint32_t hash) {
        if ((taken.size() + 1) * 2 > slots.size()) Grow();
        const size_t mask = slots.size() - 1;
        const Candidate& c = taken.back();
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (!s.at) {
                s = Slot{hash, (uint32_t)taken.size()};
                return true;
            }
            if (s.hash == hash && FoldedEqual(taken[s.at - 1].name, c.name)) return false;
        }
    }
    void Grow() {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        const size_t mask = slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.at) continue;
            size_t i = s.hash & mask;
            while (slots[i].at) i = (i + 1) & mask;
            slots[i] = s;
        }
    }
};

ContactChooser::ContactChooser(std::function<bool(int)> groupExists, int maxContacts, int maxBlack)
    : m_impl(std::make_unique<Impl>(std::move(groupExists), maxContacts, maxBlack)) {}

ContactChooser::~ContactChooser() = default;

bool ContactChooser::Offer(std::string_view name, int& groupId, bool favorite, size_t at) {
    Impl& m = *m_impl;
    if (!m.groupExists(groupId)) groupId = 0;
    const bool black = groupId == 1;
    // The limit is checked before the name, as the insertion does.
    if (black ? m.maxBlack <= m.take.blackCount : m.outside >= m.maxContacts) {
        m.take.all = false;
        m.take.lastError = black ? -8 : -7;
        return false;
    }
    m.taken.push_back(Candidate{{0, 0}, name, at});
    if (!m.Insert(Fingerprint(name, m.taken.back().head))) {
        m.taken.pop_back();
        m.take.all = false;
        m.take.lastError = -2;
        return false;
    }
    if (black)
        ++m.take.blackCount;
    else
        ++m.outside;
    if (favorite) ++m.take.favoriteCount;
    return true;
}

ContactTake ContactChooser::Finish(std::vector<size_t>& order) {
    std::vector<Candidate>& taken = m_impl->taken;
    // A file this directory wrote is sorted already.
    if (!std::is_sorted(taken.begin(), taken.end(), Before)) std::stable_sort(taken.begin(), taken.end(), Before);
    order.clear();
    order.reserve(taken.size());
    for (const Candidate& c : taken) order.push_back(c.at);
    return m_impl->take;
}

ContactTake TakeContacts(std::vector<LocalItemData>& records, const std::function<bool(int)>& groupExists,
                         int maxContacts, int maxBlack, std::vector<LocalItemData>& kept) {
    kept.clear();
    ContactChooser chooser(groupExists, maxContacts, maxBlack);
    for (size_t i = 0; i < records.size(); ++i) {
        LocalItemData& r = records[i];
        chooser.Offer(r.m_strDisplayName, r.m_nGroupId, r.m_bFavorite, i);
    }
    std::vector<size_t> order;
    const ContactTake take = chooser.Finish(order);
    kept.reserve(order.size());
    for (size_t at : order) kept.push_back(std::move(records[at]));
    return take;
}

namespace {
const char kAllContacts[] = "All Contacts";
const char kBlacklist[] = "Blacklist";

LocalGroupData Group(int id, const char* name, bool readOnly) {
    LocalGroupData g;
    g.m_nGroupId = id;
    g.m_strDisplayName = name;
    g.m_bReadOnly = readOnly;
    return g;
}

// One insertion into the sorted group list; false when refused.
bool InsertGroup(std::vector<LocalGroupData>& groups, const LocalGroupData& r, int maxGroups, GroupTake& take) {
    if (r.m_strDisplayName.empty() || (int)groups.size() >= maxGroups) return false;
    if ((!groups.empty() && groups.front().m_strDisplayName == kAllContacts && r.m_strDisplayName == kAllContacts) ||
        (groups.size() >= 2 && groups.back().m_strDisplayName == kBlacklist && r.m_strDisplayName == kBlacklist)) {
        take.lastError = -1;
        return false;
    }
    size_t at = 0;
    for (; at < groups.size(); ++at) {
        const LocalGroupData& g = groups[at];
        if (g.m_nGroupId == 0) continue;
        if (g.m_nGroupId == 1) break;
        int c = strcasecmp(g.m_strDisplayName.c_str(), r.m_strDisplayName.c_str());
        if (c == 0) {
            take.lastError = -1;
            return false;
        }
        if (c > 0) break;
    }
    if (r.m_nGroupId == 0)
        at = 0;
    else if (r.m_nGroupId == 1)
        at = groups.size();
    groups.insert(groups.begin() + (long)at, r);
    return true;
}

bool HasGroup(const std::vector<LocalGroupData>& groups, int id) {
    for (const LocalGroupData& g : groups)
        if (g.m_nGroupId == id) return true;
    return false;
}

// A built-in group the file lacks; a full list gives up its last other group.
void AddBuiltIn(std::vector<LocalGroupData>& groups, const LocalGroupData& g, int maxGroups) {
    if ((int)groups.size() >= maxGroups) {
        for (size_t i = groups.size(); i-- > 0;)
            if (groups[i].m_nGroupId != 0 && groups[i].m_nGroupId != 1) {
                groups.erase(groups.begin() + (long)i);
                break;
            }
    }
    if (g.m_nGroupId == 0)
        groups.insert(groups.begin(), g);
    else
        groups.push_back(g);
}
}  // namespace

GroupTake TakeGroups(const std::vector<LocalGroupData>& records, int maxGroups, std::vector<LocalGroupData>& groups) {
    GroupTake take;
    groups.clear();
    for (LocalGroupData r : records) {
        if (r.m_nGroupId > take.highestId) take.highestId = r.m_nGroupId;
        if (r.m_nGroupId == 0 && r.m_strDisplayName != kAllContacts) {
            r.m_strDisplayName = kAllContacts;
            take.changed = true;
        } else if (r.m_nGroupId == 1 && r.m_strDisplayName != kBlacklist) {
            r.m_strDisplayName = kBlacklist;
            take.changed = true;
        }
        if (!InsertGroup(groups, r, maxGroups, take)) take.all = false;
    }
    if (!HasGroup(groups, 0)) {
        AddBuiltIn(groups, Group(0, kAllContacts, true), maxGroups);
        take.changed = true;
    }
    if (!HasGroup(groups, 1)) {
        AddBuiltIn(groups, Group(1, kBlacklist, true), maxGroups);
        take.changed = true;
    }
    return take;
}

const std::vector<LocalGroupData>& DefaultGroups() {
    static const std::vector<LocalGroupData> groups = {Group(0, kAllContacts, true), Group(1, kBlacklist, true),
                                                       Group(2, "Company", false), Group(3, "Family", false),
                                                       Group(4, "Friend", false)};
    return groups;
}

}  // namespace NS_DIRECTORY
