// Circular doubly linked lists of the RIR base library, with nodes from a
// pool that allocates them in blocks. The layouts are shared with the base
// library.
#pragma once

#include "_chAlloc.h"
#include "_chChain.h"

namespace RIR_ListHelper {

using RIR_ChainHelper::list_chain_pointer;
using RIR_ChainHelper::list_node_pointer;

template <class Node>
class list_iterator {
public:
    typedef decltype(Node::m_Data) value_type;

    list_iterator() : m_pThisNode(NULL) {}
    explicit list_iterator(list_chain_pointer* pNode) : m_pThisNode(pNode) {}

    list_iterator& operator++() {
        m_pThisNode = m_pThisNode->get_pNext();
        return *this;
    }
    list_iterator operator++(int) {
        list_iterator old(*this);
        ++*this;
        return old;
    }
    // Null before the first node of an unlinked chain.
    list_iterator& operator--() {
        m_pThisNode = m_pThisNode->get_prev_node();
        return *this;
    }
    list_iterator operator--(int) {
        list_iterator old(*this);
        --*this;
        return old;
    }

    value_type& operator*() const { return static_cast<Node*>(m_pThisNode)->m_Data; }
    value_type* operator->() const { return &static_cast<Node*>(m_pThisNode)->m_Data; }

    bool operator==(const list_iterator& other) const { return m_pThisNode == other.m_pThisNode; }
    bool operator!=(const list_iterator& other) const { return m_pThisNode != other.m_pThisNode; }

    list_chain_pointer* m_pThisNode;  // a node, or the root for end()
};

// Element of the map-lists and pair-lists.
template <class K, class V>
struct pair_type {
    K key;
    V value;
};

template <class T, int nBlock>
class chMeth_List : public RIR_AllocHelper::chAlloc_Node_dynamic<list_node_pointer<T>, nBlock> {
    friend struct ::RIRLibTestAccess;

public:
    typedef list_node_pointer<T> node_type;
    typedef list_iterator<node_type> iterator;
    typedef T value_type;

    chMeth_List() : m_nCount(0) { RIR_ChainHelper::link_list_node(&m_vRootChain, &m_vRootChain); }
    chMeth_List(const chMeth_List& other) : chMeth_List() { CopyElements(other); }
    ~chMeth_List() {
        clear();
        this->release();
    }

    chMeth_List& operator=(const chMeth_List& other) {
        if (&other != this) {
            clear();
            CopyElements(other);
        }
        return *this;
    }

    iterator begin() const { return iterator(m_vRootChain.get_pNext()); }
    iterator end() const { return iterator(Root()); }
    int size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }

    // On an empty list: reported, and a default element (not part of the list).
    T& front() const {
        if (!RIR_CHECK(!empty())) return Placeholder();
        return *begin();
    }

    // Storage of a new element before it; null (and nothing linked) when the
    // pool has no node.
    T* alloc_insert(iterator it) {
        node_type* pNode = InsertNode(it);
        return pNode ? &pNode->m_Data : NULL;
    }

    // A copy of value before it; end() when the pool has no node.
    iterator insert(iterator it, const T& value) {
        node_type* pNode = InsertNode(it);
        if (!pNode) return end();
        pNode->m_Data = value;
        return iterator(pNode);
    }

    void push_back(const T& value) { insert(end(), value); }

    // erase(end()) and erase on an empty list change nothing.
    void erase(iterator it) {
        RIR_CHECK(!empty() && it.m_pThisNode != &m_vRootChain);
        if (m_nCount <= 0 || it.m_pThisNode == &m_vRootChain || it.m_pThisNode == NULL) return;
        --m_nCount;
        RIR_ChainHelper::unlink_list_node(it.m_pThisNode);
        this->ReturnNode(static_cast<node_type*>(it.m_pThisNode));
    }

    void clear() {
        while (!empty()) erase(begin());
    }

private:
    list_chain_pointer* Root() const { return const_cast<list_chain_pointer*>(&m_vRootChain); }

    static T& Placeholder() {
        static T s_placeholder;
        s_placeholder = T();
        return s_placeholder;
    }

    node_type* InsertNode(iterator it) {
        if (!RIR_CHECK(it.m_pThisNode != NULL)) return NULL;
        node_type* pNewNode = this->BorrowNode();
        if (!RIR_CHECK(pNewNode != NULL)) return NULL;
        RIR_ChainHelper::link_list_node(it.m_pThisNode->get_prev_node(), pNewNode);
        RIR_ChainHelper::link_list_node(pNewNode, it.m_pThisNode);
        ++m_nCount;
        return pNewNode;
    }

    void CopyElements(const chMeth_List& other) {
        for (iterator it = other.begin(); it != other.end(); ++it) push_back(*it);
    }

    int m_nCount;
    list_chain_pointer m_vRootChain;  // end of the list; linked to itself when empty
};

template <class K, class V, int nBlock>
class chMeth_MapList : public chMeth_List<pair_type<K, V>, nBlock> {
public:
    typedef pair_type<K, V> pair;
};

template <class K, class V, int nBlock>
class chMapList_dynamic : public chMeth_MapList<K, V, nBlock> {};

template <class K, class V, int nBlock>
class chMeth_PairList : public chMeth_List<pair_type<K, V>, nBlock> {
public:
    typedef pair_type<K, V> pair;
};

template <class K, class V, int nBlock>
class chPairList_dynamic : public chMeth_PairList<K, V, nBlock> {};

// A list of elements (values or pointers, never owned).
template <class T, int nBlock>
class chObjList_dynamic {
    friend struct ::RIRLibTestAccess;

public:
    typedef chMeth_List<T, nBlock> list_type;
    typedef typename list_type::iterator iterator;
    typedef T value_type;

    iterator begin() const { return m_list.begin(); }
    iterator end() const { return m_list.end(); }
    int size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    T& front() const { return m_list.front(); }
    T* alloc_insert(iterator it) { return m_list.alloc_insert(it); }
    iterator insert(iterator it, const T& value) { return m_list.insert(it, value); }
    void push_back(const T& value) { m_list.push_back(value); }
    void erase(iterator it) { m_list.erase(it); }
    void clear() { m_list.clear(); }

private:
    list_type m_list;
};

}  // namespace RIR_ListHelper
