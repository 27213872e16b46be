#include "LocalDirectoryLoad.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

namespace NS_DIRECTORY {

namespace {
// strcasecmp's order: ASCII letters folded, bytes compared unsigned.
std::string Fold(const std::string& s) {
    std::string f(s);
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return f;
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
    std::unordered_set<std::string_view> names;
    names.reserve(records.size());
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
        if (!names.insert(std::string_view(folded.back())).second) {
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
    std::vector<size_t> order(taken.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Kept names never fold equal, so the order is total.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return folded[a] < folded[b]; });
    kept.reserve(order.size());
    for (size_t k : order) kept.push_back(std::move(records[taken[k]]));
    return take;
}

}  // namespace NS_DIRECTORY
