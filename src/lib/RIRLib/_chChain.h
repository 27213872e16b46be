// Links of the RIR chained lists. The node layout (links, then the element)
// is shared with the base library.
#pragma once

#include "_chAlloc.h"

namespace RIR_ChainHelper {

template <class NextLink, class PrevLink>
struct list_chain : NextLink, PrevLink {};

// The links of a node or of a list's root.
struct list_chain_pointer : list_chain<pointer_chain_pNext, pointer_chain_pPrev> {
    // The node before this one (the holder of the link pPrev points at), or null.
    list_chain_pointer* get_prev_node() const {
        pointer_chain_pPrev* prevLink = get_pPrev();
        return prevLink ? static_cast<list_chain_pointer*>(prevLink) : NULL;
    }
};
static_assert(sizeof(list_chain_pointer) == 2 * sizeof(void*), "two links");

// The links, then the element.
template <class Chain, class T>
struct list_node : Chain {
    T m_Data;
};

template <class T>
struct list_node_pointer : list_node<list_chain_pointer, T> {};

// a -> b (either may be null).
inline void link_list_node(list_chain_pointer* a, list_chain_pointer* b) {
    if (a) a->set_pNext(b);
    if (b) b->set_pPrev(a ? static_cast<pointer_chain_pPrev*>(a) : NULL);
}

// Takes the node out of its chain; its neighbours are joined.
inline void unlink_list_node(list_chain_pointer* pNode) {
    if (!RIR_CHECK(pNode != NULL)) return;
    list_chain_pointer* prev = pNode->get_prev_node();
    list_chain_pointer* next = pNode->get_pNext();
    if (next) {
        next->set_pPrev(prev ? static_cast<pointer_chain_pPrev*>(prev) : NULL);
        pNode->set_pNext(NULL);
    }
    if (prev) {
        prev->set_pNext(next);
        pNode->set_pPrev(NULL);
    }
}

}  // namespace RIR_ChainHelper
