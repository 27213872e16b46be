// The QP containers: list, vector, hash map.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "QPHashMap.h"
#include "QPList.h"
#include "QPVector.h"

// Checks the containers against known results, and the hash map also against a std::map given the
// same random edits. The access struct reads their internal fields, so a test can see what public
// calls hide: capacity, the hash table, the memory blocks and the list's two sentinels. The helper
// functions flatten a container into a standard one, which lets a whole state be compared in one
// expectation. The last test needs child processes, because a broken size makes the map end the
// process.
struct DADUDTestAccess {
    template <class T>
    static int Capacity(const QPVector<T>& v) {
        return v.m_nCapacity;
    }
    template <class K, class V, class F>
    static bool HasTable(const QPHashMap<K, V, F>& m) {
        return m.m_pHashTable != nullptr;
    }
    template <class K, class V, class F>
    static int Blocks(const QPHashMap<K, V, F>& m) {
        int n = 0;
        // An empty chain has a null head and counts as 0, the state the map must reach after its
        // last erase.
        for (TMemPlex* p = m.m_pBlocks; p; p = p->pNext) ++n;
        return n;
    }
    template <class K, class V, class F>
    static unsigned Bucket(const QPHashMap<K, V, F>& m, const K& key) {
        // The key must be in the map, as the result of find is dereferenced without a test against
        // end().
        return m.find(key).operator->()->bucket;
    }
    template <class T>
    static bool SentinelsLinked(const QPList<T>& l) {
        // True for an empty list alone, since a node in between would break both links.
        return l.m_pHead->next == l.m_pTail && l.m_pTail->prev == l.m_pHead;
    }
};

namespace {

struct Record {
    std::string name;
    int value;
};

template <class T>
std::vector<T> Values(const QPList<T>& l) {
    std::vector<T> out;
    for (auto* n = l.begin(); n != l.end(); n = n->next) out.push_back(n->value);
    return out;
}

using IntMap = QPHashMap<int, int, INT_HASH<int>>;

std::map<int, int> Contents(const IntMap& m) {
    std::map<int, int> out;
    for (IntMap::iterator it = m.begin(); it != m.end(); ++it) {
        // A key reached twice fails here, because emplace refuses the second one. Sorting by key
        // also makes the result independent of bucket order.
        EXPECT_TRUE(out.emplace(it->key, it->value).second) << "key " << it->key << " seen twice";
    }
    return out;
}

}  // namespace

TEST(dadudQPListTest, PushEraseAndSentinels) {
    QPList<int> l;
    EXPECT_EQ(l.size(), 0);
    EXPECT_EQ(l.begin(), l.end());
    EXPECT_EQ(l.erase(l.end()), l.end());

    EXPECT_TRUE(l.push_back(1));
    EXPECT_EQ(l.erase(l.begin()), l.end());
    EXPECT_EQ(l.size(), 0);
    EXPECT_TRUE(DADUDTestAccess::SentinelsLinked(l));

    for (int i = 1; i <= 4; ++i) l.push_back(i);
    EXPECT_EQ(l.back(), 4);
    auto* second = l.begin()->next;
    // Erasing 2 from 1, 2, 3, 4 returns the node that followed it, 3. The pop then drops 4 and
    // leaves 1, 3.
    EXPECT_EQ(l.erase(second)->value, 3);
    l.pop_back();
    EXPECT_EQ(Values(l), (std::vector<int>{1, 3}));
    l.clear();
    EXPECT_EQ(l.size(), 0);
    EXPECT_TRUE(DADUDTestAccess::SentinelsLinked(l));
}

TEST(dadudQPListTest, CopiesCopyEachRecord) {
    QPList<Record> l;
    l.push_back({"a", 1});
    l.push_back({"b", 2});

    QPList<Record> copy(l);
    QPList<Record> assigned;
    assigned.push_back({"old", 0});
    assigned = l;
    QPList<Record>& self = l;
    // An assignment that emptied its target before reading the source would lose both records
    // here.
    l = self;
    ASSERT_EQ(l.size(), 2);

    l.begin()->value.name = "changed";
    l.back().value = 20;
    for (const QPList<Record>* other : {&copy, &assigned}) {
        ASSERT_EQ(other->size(), 2);
        EXPECT_EQ(other->begin()->value.name, "a");
        EXPECT_EQ(other->back().value, 2);
        EXPECT_NE(&other->begin()->value, &l.begin()->value);
    }
}

TEST(dadudQPVectorTest, CapacityGrowth) {
    QPVector<std::string> v;
    std::vector<int> capacities;
    for (int i = 0; i < 6; ++i) {
        v.push_back(std::to_string(i));
        capacities.push_back(DADUDTestAccess::Capacity(v));
    }
    // Growth comes before the vector is full: the second push raises 2 to 3 though two elements
    // would fit. Later steps add half, as in 4 to 6 to 9.
    EXPECT_EQ(capacities, (std::vector<int>{2, 3, 4, 6, 6, 9}));
    ASSERT_EQ(v.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], std::to_string(i));

    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(DADUDTestAccess::Capacity(v), 0);
    v.push_back("again");
    // A cleared vector restarts from capacity 0 and gets 1, where the first push into the new one
    // gave 2.
    EXPECT_EQ(DADUDTestAccess::Capacity(v), 1);
    v.push_back("more");
    EXPECT_EQ(DADUDTestAccess::Capacity(v), 2);
    EXPECT_EQ(v[0], "again");
    EXPECT_EQ(v[1], "more");
}

TEST(dadudQPHashMapTest, LastEraseFreesEverythingAndTheNextInsertRebuilds) {
    IntMap m(false, 10, 100);
    // Lookup and iteration have to work while there is no table, which is first built by an
    // insert.
    EXPECT_FALSE(m.find(5) != m.end());
    EXPECT_FALSE(m.begin() != m.end());
    EXPECT_FALSE(DADUDTestAccess::HasTable(m));

    m[5] = 50;
    EXPECT_TRUE(DADUDTestAccess::HasTable(m));
    EXPECT_EQ(DADUDTestAccess::Blocks(m), 1);
    EXPECT_FALSE(m.erase(m.find(5)) != m.end());
    EXPECT_FALSE(DADUDTestAccess::HasTable(m));
    EXPECT_EQ(DADUDTestAccess::Blocks(m), 0);

    // Reading through operator[] inserts the missing key, so this line itself rebuilds the table.
    EXPECT_EQ(m[7], 0);  // a new value is zero
    EXPECT_TRUE(DADUDTestAccess::HasTable(m));
    EXPECT_EQ(Contents(m), (std::map<int, int>{{7, 0}}));

    // Cells come from blocks of 10 and are reused.
    for (int k = 0; k < 10; ++k) m[100 + k] = k;
    // Key 7 and ten new keys need 11 cells, one more than a block holds.
    EXPECT_EQ(DADUDTestAccess::Blocks(m), 2);
    m.erase(m.find(100));
    m[200] = 1;
    EXPECT_EQ(DADUDTestAccess::Blocks(m), 2);
    m.clear();
    EXPECT_FALSE(DADUDTestAccess::HasTable(m));
    EXPECT_EQ(DADUDTestAccess::Blocks(m), 0);
}

TEST(dadudQPHashMapTest, KeysDifferingInTheLowFourBitsShareABucket) {
    // The alignment makes all 16 addresses equal above their low four bits. Without it the array
    // could cross a 16-byte boundary and its keys could fall into two buckets.
    alignas(16) static char objects[16];
    using PtrMap = QPHashMap<char*, std::string, INT_HASH<char*>>;
    PtrMap m(false, 10, 100);
    m[&objects[0]] = "first";
    m[&objects[15]] = "last";
    m[&objects[7]] = "middle";
    EXPECT_EQ(DADUDTestAccess::Bucket(m, &objects[0]), DADUDTestAccess::Bucket(m, &objects[15]));
    EXPECT_EQ(DADUDTestAccess::Bucket(m, &objects[0]), DADUDTestAccess::Bucket(m, &objects[7]));
    EXPECT_EQ(m[&objects[0]], "first");
    EXPECT_EQ(m[&objects[15]], "last");
    EXPECT_EQ(m[&objects[7]], "middle");
    // An absent key of the same bucket: a match has to compare keys, not just buckets.
    EXPECT_FALSE(m.find(&objects[3]) != m.end());

    // The second of three inserted keys lies between the others in the chain, so a cell follows it
    // and both neighbours must stay reachable.
    PtrMap::iterator next = m.erase(m.find(&objects[15]));
    EXPECT_TRUE(next != m.end());
    EXPECT_EQ(m[&objects[0]], "first");
    EXPECT_EQ(m[&objects[7]], "middle");
    EXPECT_FALSE(m.find(&objects[15]) != m.end());
}

TEST(dadudQPHashMapTest, RandomEditsMatchStdMap) {
    std::mt19937 rng(7);
    IntMap m(false, 10, 100);
    std::map<int, int> model;
    for (int step = 0; step < 4000; ++step) {
        // The range is -100 to 199, small enough that keys are often overwritten and erased.
        const int key = static_cast<int>(rng() % 300) - 100;  // negative keys too
        if (rng() % 3 != 0) {
            m[key] = step;
            model[key] = step;
        } else if (model.erase(key)) {
            // The model has just confirmed the key, so find cannot yield end() here if both agree.
            m.erase(m.find(key));
        } else {
            EXPECT_FALSE(m.find(key) != m.end());
        }
        if (step % 500 == 0) {
            ASSERT_EQ(Contents(m), model) << "step " << step;
        }
    }
    // Erasing while walking, through the returned iterators.
    for (IntMap::iterator it = m.begin(); it != m.end();) {
        if (it->key % 2 == 0) {
            // The key is read before the map's erase, which gives up the cell behind the iterator.
            model.erase(it->key);
            it = m.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(Contents(m), model);
}

TEST(dadudQPHashMapDeathTest, BrokenInvariantsStopTheProcess) {
    EXPECT_DEATH({ IntMap m(false, 0, 100); }, "nBlockSize > 0");
    // The table size is checked when the table is built, so this case needs an insert, while a
    // zero block size already fails in the constructor.
    EXPECT_DEATH(
        {
            IntMap m(false, 10, 0);
            m[1] = 1;
        },
        "m_nHashTableSize > 0");
}
