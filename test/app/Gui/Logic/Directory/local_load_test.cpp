// Taking a file's contacts into an empty list equals inserting them one by one.
#include <gtest/gtest.h>

#include <strings.h>

#include <list>
#include <random>
#include <string>
#include <vector>

#include "Directory/LocalDirectoryLoad.h"

namespace {

using NS_DIRECTORY::LocalItemData;

// The reference result: the list stays sorted by name without case, black counts its records in
// group 1, and favorites counts the favorites among the records kept. A single refusal turns all
// false, and lastError keeps the code of the latest refusal, not the first.
struct Walk {
    std::list<LocalItemData> list;
    int black = 0, favorites = 0, lastError = 0;
    bool all = true;
};

// The insertion one record at a time: limits, then the sorted walk that finds
// a name equal without case.
Walk InsertOneByOne(std::vector<LocalItemData> records, bool (*exists)(int), int maxContacts, int maxBlack) {
    Walk w;
    for (LocalItemData r : records) {
        // The group is repaired before the limits are looked at, so a record of an unknown group
        // counts against the limit for ordinary contacts.
        if (!exists(r.m_nGroupId)) r.m_nGroupId = 0;
        // Blacklist records do not use up the ordinary limit. With 5 records in the list, 2 of
        // them in group 1, outside is 3.
        int outside = (int)w.list.size() - w.black;
        if (r.m_nGroupId != 1 ? outside >= maxContacts : maxBlack <= w.black) {
            w.all = false;
            // -7 stands for a full contact list and -8 for a full blacklist. The limits come
            // before the name check, so a record that is both over the limit and a duplicate
            // reports the limit.
            w.lastError = r.m_nGroupId != 1 ? -7 : -8;
            continue;
        }
        auto at = w.list.begin();
        bool clash = false;
        for (; at != w.list.end(); ++at) {
            int c = strcasecmp(at->m_strDisplayName.c_str(), r.m_strDisplayName.c_str());
            if (c == 0) clash = true;
            // The list is sorted, so the first name that is not smaller is either the equal one or
            // the place to insert before. If none is found, at is end() and the record is
            // appended.
            if (c >= 0) break;
        }
        if (clash) {
            w.all = false;
            w.lastError = -2;
            continue;
        }
        w.list.insert(at, r);
        // Counted only after the insertion, so refused records never use up room.
        if (r.m_nGroupId == 1) ++w.black;
        if (r.m_bFavorite) ++w.favorites;
    }
    return w;
}

// Groups 0 to 4 exist; ids such as 9 and -1 are unknown and end up in group 0.
bool FiveGroups(int id) { return id >= 0 && id <= 4; }

LocalItemData Item(const std::string& name, int group, bool favorite = false) {
    LocalItemData r;
    r.m_strDisplayName = name;
    r.m_nGroupId = group;
    r.m_bFavorite = favorite;
    // The number records the spelling and the group the record came with, so a comparison shows
    // which of two clashing records was kept: "Bob#2" is not "BOB#3".
    r.m_strOfficeNumber = name + "#" + std::to_string(group);
    return r;
}

void ExpectSameAsWalk(const std::vector<LocalItemData>& records, int maxContacts, int maxBlack) {
    Walk want = InsertOneByOne(records, FiveGroups, maxContacts, maxBlack);
    // TakeContacts works on its own copy, so records can be used again by the caller.
    std::vector<LocalItemData> input = records, kept;
    NS_DIRECTORY::ContactTake got = NS_DIRECTORY::TakeContacts(input, FiveGroups, maxContacts, maxBlack, kept);
    EXPECT_EQ(want.all, got.all);
    EXPECT_EQ(want.lastError, got.lastError);
    EXPECT_EQ(want.black, got.blackCount);
    EXPECT_EQ(want.favorites, got.favoriteCount);
    // Must be fatal, since the loop indexes kept by the position in the reference list.
    ASSERT_EQ(want.list.size(), kept.size());
    size_t i = 0;
    for (const LocalItemData& r : want.list) {
        EXPECT_TRUE(r == kept[i]) << i << ": " << r.m_strDisplayName << " / " << kept[i].m_strDisplayName;
        ++i;
    }
}

TEST(LocalLoad, SameAsInsertingOneByOne) {
    struct Row {
        const char* what;
        std::vector<LocalItemData> records;
        int maxContacts, maxBlack;
    };
    // In the limit row d, b and a fill the 3 ordinary places, c and e the 2 blacklist places, and
    // f is refused with -8. In the punctuation row, strcasecmp in the C locale compares lower-case
    // letters, so Z sorts as z, after [ _ and `; folding to upper case would put it before them.
    // The last row's names share their first 16 bytes apart from case, so comparing a prefix alone
    // cannot order them.
    const Row rows[] = {
        {"sorted without case, unknown group to 0",
         {Item("carol", 2), Item("Alice", 9), Item("bob", -1, true), Item("", 3)}, 1000, 30},
        {"a name equal without case keeps the first", {Item("Bob", 2), Item("BOB", 3), Item("bob", 1)}, 1000, 30},
        {"contact limit in file order, blacklist apart",
         {Item("d", 2), Item("c", 1), Item("b", 3), Item("a", 0), Item("e", 1), Item("f", 1)}, 3, 2},
        {"a refused record's name stays free", {Item("x", 1), Item("y", 1), Item("X", 2)}, 3, 1},
        {"bytes past ASCII and punctuation",
         {Item("\xc3\xa9", 2), Item("_a", 2), Item("[", 2), Item("Z", 2), Item("\xc1", 2), Item("\xe1", 2), Item("@", 2),
          Item("`", 2)},
         10, 2},
        {"names alike in their first 16 bytes or more",
         {Item("Contact number 0001 b", 2), Item("CONTACT NUMBER 0001 A", 2), Item("contact number 0001 B", 3),
          Item("Contact number 000", 2), Item("contact number 0001", 2), Item("contact number 0001\x7f", 2),
          Item("contact number 0001 ", 2), Item("contact number 00", 2)},
         10, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectSameAsWalk(row.records, row.maxContacts, row.maxBlack);
    }
}

TEST(LocalLoad, SameAsInsertingOneByOneOverManyNames) {
    // The fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<LocalItemData> records;
    const char letters[] = "aAbB_ ";
    for (int i = 0; i < 600; ++i) {
        std::string name;
        // n runs down to 0, so a name has 1 to 4 letters. Without case only 4 + 16 + 64 + 256 =
        // 340 names exist, so 600 records are certain to clash. The index stays below 6 to keep
        // clear of the array's terminator.
        for (int n = (int)(rng() % 4); n >= 0; --n) name += letters[rng() % 6];
        // Ids run from -1 to 5, and both ends are unknown to FiveGroups.
        records.push_back(Item(name, (int)(rng() % 7) - 1, rng() % 3 == 0));
    }
    // The low limits bring refusals for lack of room; in the second call 600 records cannot reach
    // 1000, so ordinary contacts are refused for their names alone.
    ExpectSameAsWalk(records, 40, 5);
    ExpectSameAsWalk(records, 1000, 30);
}

}  // namespace

namespace {

using NS_DIRECTORY::LocalGroupData;

// Groups 0 and 1 are the built-ins and the only ones made read-only here.
LocalGroupData G(int id, const char* name) {
    LocalGroupData g;
    g.m_nGroupId = id;
    g.m_strDisplayName = name;
    g.m_bReadOnly = id == 0 || id == 1;
    return g;
}

// Every entry ends in a blank, the last one too, which is why the expected strings do.
std::string Names(const std::vector<LocalGroupData>& groups) {
    std::string s;
    for (const LocalGroupData& g : groups) s += std::to_string(g.m_nGroupId) + ":" + g.m_strDisplayName + " ";
    return s;
}

TEST(LocalLoad, GroupsRepairedAndOrdered) {
    struct Row {
        const char* what;
        std::vector<LocalGroupData> records;
        int maxGroups;
        const char* groups;
        bool all, changed;
        int lastError, highestId;
    };
    // Group 0 comes first, the blacklist last and the others between them by name without case.
    // Making room for the blacklist drops the last ordinary group and still reports all as true:
    // with a limit of 4, "c" goes. highestId covers dropped records too, so that row gives 4 and
    // the row limited to 3 gives 5, which keeps a dropped id from looking unused. With no records
    // it is -1.
    const Row rows[] = {
        {"the defaults as they are", NS_DIRECTORY::DefaultGroups(), 50,
         "0:All Contacts 2:Company 3:Family 4:Friend 1:Blacklist ", true, false, 0, 4},
        {"blacklist missing: appended", {G(0, "All Contacts"), G(7, "work")}, 50,
         "0:All Contacts 7:work 1:Blacklist ", true, true, 0, 7},
        {"group 0 renamed back, built-ins in place", {G(3, "b"), G(1, "Blacklist"), G(0, "Everyone"), G(2, "A")}, 50,
         "0:All Contacts 2:A 3:b 1:Blacklist ", true, true, 0, 3},
        {"names equal without case, empty, second built-in",
         {G(0, "All Contacts"), G(2, "Family"), G(3, "family"), G(4, ""), G(0, "x"), G(1, "Blacklist")}, 50,
         "0:All Contacts 2:Family 1:Blacklist ", false, true, -1, 4},
        {"a full list makes room for the blacklist", {G(0, "All Contacts"), G(2, "a"), G(3, "b"), G(4, "c")}, 4,
         "0:All Contacts 2:a 3:b 1:Blacklist ", true, true, 0, 4},
        {"past the limit: refused without an error id", {G(2, "a"), G(3, "b"), G(4, "c"), G(5, "d")}, 3,
         "0:All Contacts 2:a 1:Blacklist ", false, true, 0, 5},
        {"no group at all", {}, 50, "0:All Contacts 1:Blacklist ", true, true, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<LocalGroupData> groups;
        NS_DIRECTORY::GroupTake take = NS_DIRECTORY::TakeGroups(row.records, row.maxGroups, groups);
        EXPECT_EQ(row.groups, Names(groups));
        EXPECT_EQ(row.all, take.all);
        EXPECT_EQ(row.changed, take.changed);
        EXPECT_EQ(row.lastError, take.lastError);
        EXPECT_EQ(row.highestId, take.highestId);
        // The built-ins are read-only even when the repair had to create them. Every row expects
        // at least groups 0 and 1, so front() and back() have something to return.
        EXPECT_TRUE(groups.front().m_bReadOnly && groups.back().m_bReadOnly);
    }
}

}  // namespace
