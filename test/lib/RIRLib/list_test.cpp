// The chained lists, their node pool and the object array.
#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

#include "rirlib_test_support.h"

using RIR_ChainHelper::list_chain_pointer;
using RIR_ChainHelper::pointer_chain_pPrev;
using RIR_ListHelper::chMapList_dynamic;
using RIR_ListHelper::chObjList_dynamic;
using RIR_ListHelper::chPairList_dynamic;
using RIR_StringHelper::chReferenceStringT;
using Str = chReferenceStringT<char>;
using IntList = chObjList_dynamic<int, 16>;
using rirtest::AllocLog;
using rirtest::Reports;

namespace {

std::vector<int> Forward(const IntList& l) {
    std::vector<int> out;
    for (IntList::iterator it = l.begin(); it != l.end(); ++it) out.push_back(*it);
    return out;
}

// Walks back from end() exactly size() times. One more step must arrive at end() again, because
// the root node closes the ring; a wrong size or a broken pPrev link shows up here.
std::vector<int> Backward(const IntList& l) {
    std::vector<int> out;
    IntList::iterator it = l.end();
    for (int i = 0; i < l.size(); ++i) out.push_back(*--it);
    EXPECT_TRUE(--it == l.end()) << "the chain is circular";
    return out;
}

// The string must own a block, as the pointer is not tested for null.
int Shares(const Str& s) { return RIRLibTestAccess::Block(s)->m_nReferenceCount; }

}  // namespace

TEST(rirlibListTest, RandomEditsMatchStdList) {
    std::mt19937 rng(20240501);
    IntList list;
    std::list<int> model;
    Reports reports;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 10);
        // The position runs from 0 to the size inclusive, so inserts also happen at end().
        const int pos = model.empty() ? 0 : static_cast<int>(rng() % (model.size() + 1));
        IntList::iterator it = list.begin();
        std::list<int>::iterator mit = model.begin();
        // The loop has no body: its header moves both iterators along together, keeping them on
        // the same element.
        for (int i = 0; i < pos; ++i, ++it, ++mit) {
        }
        if (op < 3) {
            list.push_back(step);
            model.push_back(step);
        } else if (op < 6) {
            IntList::iterator added = list.insert(it, step);
            EXPECT_EQ(*added, step);
            model.insert(mit, step);
        } else if (op < 9) {
            // Erasing at end() would be reported and break the count of 0 below. The continue also
            // skips this step's size check, as nothing has changed.
            if (mit == model.end()) continue;
            list.erase(it);
            model.erase(mit);
        } else if (rng() % 20 == 0) {
            // Reached in about one step of 200, so the list can grow in between; the other steps
            // of this branch change nothing.
            list.clear();
            model.clear();
        }
        ASSERT_EQ(list.size(), static_cast<int>(model.size())) << "step " << step;
    }
    const std::vector<int> want(model.begin(), model.end());
    EXPECT_EQ(Forward(list), want);
    EXPECT_EQ(Backward(list), std::vector<int>(want.rbegin(), want.rend()));
    EXPECT_EQ(reports.Count(), 0);
}

TEST(rirlibListTest, OrderInsertAndAssignment) {
    IntList l;
    EXPECT_EQ(l.size(), 0);
    EXPECT_TRUE(l.empty());
    EXPECT_TRUE(l.begin() == l.end());

    l.push_back(1);
    l.push_back(2);
    l.push_back(3);
    IntList::iterator last = l.end();
    EXPECT_EQ(*--last, 3);
    // The returned iterator stands on the new node, which has become begin().
    IntList::iterator first = l.insert(l.begin(), 0);
    EXPECT_TRUE(first == l.begin());
    EXPECT_EQ(Forward(l), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(l.front(), 0);

    IntList& self = l;
    l = self;
    EXPECT_EQ(Forward(l), (std::vector<int>{0, 1, 2, 3}));

    IntList other;
    other.push_back(9);
    // The old element 9 must go: assignment replaces the content and does not append.
    other = l;
    EXPECT_EQ(Forward(other), (std::vector<int>{0, 1, 2, 3}));
    IntList copy(l);
    // The copy must have nodes of its own to outlive the clearing of its source.
    l.clear();
    EXPECT_EQ(Forward(copy), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(l.begin() == l.end());
}

TEST(rirlibListTest, NodesLinkToThePreviousNodesPrevLink) {
    chMapList_dynamic<int, Str, 16> map;
    map.push_back({1, Str("one")});
    map.push_back({2, Str("two")});
    // The root takes part in the ring without holding an element. It is the pPrev target of the
    // first node and the pNext target of the last.
    const list_chain_pointer* root = RIRLibTestAccess::Root(map);
    list_chain_pointer* a = map.begin().m_pThisNode;
    list_chain_pointer* b = a->pNext;
    EXPECT_EQ(root->pNext, a);
    EXPECT_EQ(a->pPrev, static_cast<const pointer_chain_pPrev*>(root));
    EXPECT_EQ(b->pPrev, static_cast<pointer_chain_pPrev*>(a));
    EXPECT_EQ(b->pNext, root);
    EXPECT_EQ(root->pPrev, static_cast<pointer_chain_pPrev*>(b));
    // The element follows the two links: key, then value.
    auto* node = static_cast<RIR_ChainHelper::list_node_pointer<RIR_ListHelper::pair_type<int, Str>>*>(a);
    // The data starts right behind two pointers, at offset 16 where a pointer has 8 bytes. Code
    // that reaches elements by offset depends on this layout.
    EXPECT_EQ(reinterpret_cast<char*>(&node->m_Data), reinterpret_cast<char*>(a) + 2 * sizeof(void*));
    EXPECT_EQ(node->m_Data.key, 1);
    EXPECT_EQ(Str(node->m_Data.value), "one");

    chPairList_dynamic<Str, Str, 16> pairs;
    pairs.push_back({Str("k"), Str("v")});
    EXPECT_EQ((*pairs.begin()).key, "k");
    EXPECT_EQ(pairs.begin()->value, "v");
}

TEST(rirlibListTest, PoolHandsOutNodesInBlocksOf16) {
    // The log lives outside the inner scope so that it still sees the blocks freed by the list's
    // destructor.
    AllocLog log;
    {
        IntList l;
        // The 17th node is the first that does not fit into a block of 16, hence two requests.
        for (int i = 0; i < 17; ++i) l.push_back(i);
        auto blocks = log.Of(host::AllocOp::NodeBlock);
        ASSERT_EQ(blocks.size(), 2u);
        for (const host::AllocRequest& r : blocks) {
            EXPECT_EQ(r.count, 16);
            EXPECT_EQ(r.nodeSize, static_cast<int>(sizeof(RIR_ChainHelper::list_node_pointer<int>)));
        }
        // Returned nodes are used again.
        l.clear();
        // 32 nodes fill both blocks exactly. A node lost by clear() would force a third request.
        for (int i = 0; i < 32; ++i) l.push_back(i);
        EXPECT_EQ(log.Of(host::AllocOp::NodeBlock).size(), 2u);
        EXPECT_EQ(log.Of(host::AllocOp::NodeBlockFree).size(), 0u);
    }
    EXPECT_EQ(log.Of(host::AllocOp::NodeBlockFree).size(), 2u);
}

TEST(rirlibListTest, StringElementsShareAndGiveBackTheirBlock) {
    Str s("text");
    chObjList_dynamic<Str, 16> l;
    l.push_back(s);
    l.push_back(s);
    // One share belongs to s and one to each of the two elements; the text itself is not copied.
    EXPECT_EQ(Shares(s), 3);
    l.erase(l.begin());
    EXPECT_EQ(Shares(s), 2);
    {
        chObjList_dynamic<Str, 16> copy;
        copy = l;
        // After the erase, s, the element left in l and its copy hold one share each.
        EXPECT_EQ(Shares(s), 3);
    }
    EXPECT_EQ(Shares(s), 2);
    l.clear();
    EXPECT_EQ(Shares(s), 1);
}

TEST(rirlibListTest, CallerErrorsAreReportedAndChangeNothing) {
    struct Row {
        const char* name;
        std::function<void(chObjList_dynamic<Str, 16>&)> misuse;
        int size;  // elements left
        const char* report;
        int reports;
    };
    const std::vector<Row> rows = {
        {"erase(end())", [](chObjList_dynamic<Str, 16>& l) { l.erase(l.end()); }, 2,
         "!empty() && it.m_pThisNode != &m_vRootChain", 1},
        {"erase on empty",
         [](chObjList_dynamic<Str, 16>& l) {
             l.clear();
             l.erase(l.begin());
         },
         0, "!empty() && it.m_pThisNode != &m_vRootChain", 1},
        {"front on empty",
         [](chObjList_dynamic<Str, 16>& l) {
             l.clear();
             // Each of the three front() calls makes a report and yields an empty string. The text
             // written through the second call must not be seen by the third.
             EXPECT_TRUE(l.front().IsEmpty());
             l.front() = "scribble";
             EXPECT_TRUE(l.front().IsEmpty());
         },
         0, "!empty()", 3},
        {"insert at a null iterator",
         [](chObjList_dynamic<Str, 16>& l) {
             // A default-constructed iterator has a null node. The insert is refused and answers
             // with end().
             EXPECT_TRUE(l.insert(chObjList_dynamic<Str, 16>::iterator(), Str("x")) == l.end());
         },
         2, "it.m_pThisNode != NULL", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chObjList_dynamic<Str, 16> l;
        l.push_back(Str("a"));
        l.push_back(Str("b"));
        // Created after the two pushes, so that only reports of the misuse are counted.
        Reports reports;
        row.misuse(l);
        EXPECT_EQ(l.size(), row.size);
        if (row.size == 2) {
            EXPECT_EQ(*l.begin(), "a");
        }
        // Compares the full sequence, so a missing, extra or different report fails too.
        EXPECT_EQ(reports.Conditions(),
                  std::vector<std::string>(static_cast<size_t>(row.reports), row.report));
    }
}

TEST(rirlibListTest, NoNodeFromThePoolLinksNothing) {
    chObjList_dynamic<Str, 16> l;
    Str s("kept");
    AllocLog log;
    // The list is still without a node block, so the very first insert has to ask for one and is
    // refused.
    log.Refuse(host::AllocOp::NodeBlock);
    Reports reports;
    EXPECT_TRUE(l.insert(l.end(), s) == l.end());
    EXPECT_EQ(l.alloc_insert(l.begin()), nullptr);
    EXPECT_EQ(l.size(), 0);
    EXPECT_TRUE(l.begin() == l.end());
    // The failed insert must not keep a share of the string.
    EXPECT_EQ(Shares(s), 1);
    EXPECT_EQ(reports.Count(), 2);

    // The list has to be usable again once memory is available.
    log.Allow();
    l.push_back(s);
    EXPECT_EQ(l.size(), 1);
    EXPECT_EQ(Shares(s), 2);
}

TEST(rirlibArrayTest, IndexAndRemoveAll) {
    Str s("lang");
    AllocLog log;
    Reports reports;
    {
        RIR_ArrayHelper::chObjArray<Str, true, 4> a;
        EXPECT_EQ(a.GetSize(), 0);
        RIRLibTestAccess::Fill(a, {s, s, Str("x")}, 4);
        EXPECT_EQ(a.GetSize(), 3);
        // The temporary vector passed to Fill has released its shares by now, which leaves s and
        // two array elements.
        EXPECT_EQ(Shares(s), 3);
        EXPECT_EQ(a[2], "x");

        // Index 3 is inside the allocated 4 but past the 3 elements, so the limit is the element
        // count. The text written to a[3] must not turn up when a[-1] is read.
        EXPECT_TRUE(a[3].IsEmpty());
        a[3] = "scribble";
        EXPECT_TRUE(a[-1].IsEmpty());
        EXPECT_EQ(reports.Count(), 3);

        a.RemoveAll();
        EXPECT_EQ(a.GetSize(), 0);
        EXPECT_FALSE(RIRLibTestAccess::HasBuffer(a));
        EXPECT_EQ(Shares(s), 1);
        EXPECT_EQ(log.Of(host::AllocOp::ArrayBufferFree).size(), 1u);

        // Filled again so that the destructor, too, has a share to release and a buffer to free.
        RIRLibTestAccess::Fill(a, {s}, 1);
    }
    EXPECT_EQ(Shares(s), 1);
    EXPECT_EQ(log.Of(host::AllocOp::ArrayBufferFree).size(), 2u);
    EXPECT_EQ(reports.Conditions(),
              (std::vector<std::string>(3, "this->m_aT != NULL && iIndex >= 0 && iIndex < m_nElementCount")));
}
