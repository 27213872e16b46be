// Object helpers and the node allocator of the RIR templates.
#pragma once

#include <cstddef>
#include <functional>
#include <new>

#include "rir/rir_misc.h"
#include "rir/rir_support.h"

// Broken preconditions are reported and the caller goes on; the value is the
// condition, so callers can leave when it does not hold.
inline bool rirCheck(bool ok, const char* file, int line, const char* text) {
    if (!ok) rirErrorMessage(0, file, line, text);
    return ok;
}
#define RIR_CHECK_TEXT(cond, text) rirCheck((cond) ? true : false, __FILE__, __LINE__, text)
#define RIR_CHECK(cond) RIR_CHECK_TEXT(cond, #cond)

// Test-only access to private state of the templates (defined by the tests).
struct RIRLibTestAccess;

namespace RIR_AllocHelper {

// Copies n elements; overlapping ranges move correctly.
template <class T>
void CopyObjects(T* pDest, const T* pSrc, int nCount) {
    if (!RIR_CHECK(pDest != NULL && pSrc != NULL && nCount >= 0)) return;
    if (std::less<const T*>()(pSrc, pDest)) {
        for (int i = nCount; i-- > 0;) pDest[i] = pSrc[i];
    } else {
        for (int i = 0; i < nCount; ++i) pDest[i] = pSrc[i];
    }
}

template <class T>
void DestructObject(T* pObjects) {
    if (!RIR_CHECK(pObjects != NULL)) return;
    pObjects->~T();
}

template <class T>
void DestructObjects(T* pObjects, int nCount) {
    if (!RIR_CHECK(pObjects != NULL && nCount > 0)) return;
    for (int i = 0; i < nCount; ++i) pObjects[i].~T();
}

// Pool of list nodes, nBlock nodes per block.
template <class Node, int nBlock>
class chAlloc_Node_dynamic : public baseDynamicNodeAlloc {
    static_assert(alignof(Node) <= 8, "the node pool aligns nodes to 8 bytes");
    static_assert(nBlock > 0, "blocks hold at least one node");

public:
    typedef Node node_type;

    // A value-initialised node, or null when the pool has no memory.
    Node* BorrowNode() {
        void* p = alloc_node(static_cast<int>(sizeof(Node)), nBlock);
        return p ? ::new (p) Node() : nullptr;
    }

    void ReturnNode(Node* pNode) {
        DestructObject(pNode);
        free_node(pNode);
    }
};

}  // namespace RIR_AllocHelper
