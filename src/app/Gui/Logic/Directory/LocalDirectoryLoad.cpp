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
// strcasecmp's order: ASCII letters folded, bytes compared unsigned.
std::string Fold(const std::string& s) {
    std::string f(s);
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return f;
}

// Folded names seen so far, by open addressing over positions in the folded
// list: a load inserts every contact, and a node per name cost more than the
// look-ups.
class NameSet {
public:
    NameSet(const std::vector<std::string>& names, size_t expected) : m_names(names) {
        size_t size = 16;
        while (size < expected * 2) size <<= 1;
        m_slots.assign(size, kEmpty);
    }
    // Adds names[at]; false when an equal name is there already.
    bool Insert(size_t at) {
        const std::string& name = m_names[at];
        const size_t mask = m_slots.size() - 1;
        for (size_t i = std::hash<std::string_view>()(name) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == kEmpty) {
                m_slots[i] = at;
                return true;
            }
            if (m_names[m_slots[i]] == name) return false;
        }
    }

private:
    static constexpr size_t kEmpty = static_cast<size_t>(-1);
    const std::vector<std::string>& m_names;
    std::vector<size_t> m_slots;
};

// Byte-wise order of two names, eight bytes at a time while they agree.
bool NameBefore(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) break;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return (unsigned char)a[i] < (unsigned char)b[i];
    return a.size() < b.size();
}
}  // namespace

ContactTake TakeContacts(std::vector<LocalItemData>& records, const std::function<bool(int)>& groupExists,
                         int maxContacts, int maxBlack, std::vector<LocalItemData>& kept) {
    ContactTake take;
    kept.clear();
    std::vector<std::string> folded;
    std::vector<size_t> taken;
    folded.reserve(records.size());
    taken.reserve(records.size());
    NameSet names(folded, records.size());
    int outside = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        LocalItemData& r = records[i];
        if (!groupExists(r.m_nGroupId)) r.m_nGroupId = 0;
        const bool black = r.m_nGroupId == 1;
        // The limit is checked before the name, as the insertion does.
        if (black ? maxBlack <= take.blackCount : outside >= maxContacts) {
            take.all = false;
            take.lastError = black ? -8 : -7;
            continue;
        }
        folded.push_back(Fold(r.m_strDisplayName));
        if (!names.Insert(folded.size() - 1)) {
            folded.pop_back();
            take.all = false;
            take.lastError = -2;
            continue;
        }
        taken.push_back(i);
        if (black)
            ++take.blackCount;
        else
            ++outside;
        if (r.m_bFavorite) ++take.favoriteCount;
    }
    // The folded name beside its record, so the sort compares without a look-up.
    std::vector<std::pair<std::string_view, size_t>> order;
    order.reserve(taken.size());
    for (size_t k = 0; k < taken.size(); ++k) order.emplace_back(folded[k], taken[k]);
    // Kept names never fold equal, so the order is total. A file this
    // directory wrote is sorted already.
    auto before = [](const std::pair<std::string_view, size_t>& a, const std::pair<std::string_view, size_t>& b) {
        return NameBefore(a.first, b.first);
    };
    if (!std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
    kept.reserve(order.size());
    for (const auto& o : order) kept.push_back(std::move(records[o.second]));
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
