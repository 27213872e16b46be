/*
 * Checks the keyed tree behind the remote phonebook, its string hash and the order of a page's
 * items. The tree test builds on its own steps: nodes are added, looked up by key and walked, then
 * removed again to see that their keys go with them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Directory/ContactRemoteItems.h"
#include "Directory/TinyTree.h"

using namespace NS_DIRECTORY;

// The hash multiplies by 5 and adds the next byte, so "abc" gives 97, then 97 * 5 + 98 = 583, then
// 583 * 5 + 99 = 3014.
TEST(TinyTree, StrHash) {
    str_hash h;
    EXPECT_EQ(0u, h(""));
    EXPECT_EQ(97u, h("a"));
    EXPECT_EQ(3014u, h("abc"));
    std::string key;
    // As 37 is odd, 256 steps in a row pass through all byte values, including zero and those
    // above 127. This catches a hash that stops at a zero byte or adds signed characters.
    for (int i = 0; i < 300; ++i) key += (char)(i * 37 + 200);
    uint32_t ref = 0;
    for (size_t i = 0; i < key.size(); ++i) ref = (uint32_t)(ref * 5u + (uint8_t)key[i]);
    EXPECT_EQ(ref, h(key));
}

TEST(TinyTree, NodesKeysAndRelease) {
    typedef TinyTree<int, std::string> Tree;
    Tree tree;
    EXPECT_EQ(nullptr, tree.GetRoot());
    tree.SetRoot(0, "root");
    Tree::TinyNode* root = tree.Find("root");
    ASSERT_EQ(tree.GetRoot(), root);
    root->AddChild(1, "a");
    root->AddChild(2, "b");
    Tree::TinyNode* a = tree.Find("a");
    ASSERT_NE(nullptr, a);
    a->AddChild(3, "a1");
    Tree::TinyNode* a1 = tree.Find("a1");
    EXPECT_EQ(a, a1->GetParent());
    // IsChild looks at all depths, so a grandchild counts, but a node is not its own child.
    EXPECT_TRUE(root->IsChild(a1));
    EXPECT_FALSE(root->IsChild(root));
    EXPECT_FALSE(a->IsChild(tree.Find("b")));
    EXPECT_FALSE(a->IsChild(nullptr));
    EXPECT_EQ(nullptr, root->GetChild(2));
    EXPECT_EQ(nullptr, root->GetChild(-1));
    EXPECT_EQ(3, *root->GetChild(1)->GetData() + 1);

    int seen = 0, sum = 0;
    for (Tree::iterator it = tree.begin(); it != tree.end(); ++it) ++seen, sum += *it;
    EXPECT_EQ(4, seen);
    EXPECT_EQ(6, sum);

    a->RemoveChildren();
    EXPECT_EQ(nullptr, tree.Find("a1"));
    EXPECT_EQ(0, a->GetChildCount());
    // A new root replaces the whole tree, so pointers to the old nodes must not be used from here
    // on.
    tree.SetRoot(9, "other");
    EXPECT_EQ(nullptr, tree.Find("root"));
    EXPECT_EQ(nullptr, tree.Find("a"));
    EXPECT_EQ(9, *tree.GetRoot()->GetData());
}

// Page keys come first, then units, then hot keys, with null last. Units compare by byte, which
// puts "Carl" before "alice". Hot keys keep their given order z, a, m, so the sort has to be
// stable.
TEST(TinyTree, PageChildrenOrder) {
    ContactRemoteHotKey k1, k2, k3;
    k1.m_strName = "z", k2.m_strName = "a", k3.m_strName = "m";
    ContactRemotePageKey p1, p2;
    p1.m_strName = "next-page", p2.m_strName = "previous-page";
    ContactRemoteUnit bob, alice, carl;
    bob.m_strName = "Bob", alice.m_strName = "alice", carl.m_strName = "Carl";
    std::vector<const ContactRemoteItemBase*> items = {nullptr, &k1, &bob, &p1, &k2, &alice, &carl, &p2, &k3};
    std::stable_sort(items.begin(), items.end(), ContactRemoteItemBefore);
    const std::vector<const ContactRemoteItemBase*> want = {&p1, &p2, &bob, &carl, &alice, &k1, &k2, &k3, nullptr};
    EXPECT_EQ(want, items);
}
