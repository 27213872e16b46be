// Raw memory blocks and element helpers of the QP containers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// A broken invariant stops the process with the condition's text.
inline void qpAssertFailed(const char* file, int line, const char* text) {
    fprintf(stderr, "%s:%d: %s\n", file, line, text);
    fflush(stderr);
    abort();
}
#define QP_ASSERT(cond, text)                                  \
    do {                                                       \
        if (!(cond)) qpAssertFailed(__FILE__, __LINE__, text); \
    } while (0)

// Test-only access to private state of the containers (defined by the tests).
struct DADUDTestAccess;

// Zero-fills n elements and constructs them in place.
template <class T>
void container_construct(T* pElements, int nCount) {
    QP_ASSERT(nCount == 0 || NULL != pElements, "nCount == 0 || __null != pElements");
    if (nCount <= 0) return;
    memset(static_cast<void*>(pElements), 0, static_cast<size_t>(nCount) * sizeof(T));
    for (int i = 0; i < nCount; ++i) ::new (static_cast<void*>(pElements + i)) T;
}

template <class T>
void container_destruct(T* pElements, int nCount) {
    QP_ASSERT(nCount == 0 || NULL != pElements, "nCount == 0 || __null != pElements");
    for (int i = 0; i < nCount; ++i) pElements[i].~T();
}

template <class T>
bool container_compare(const T* pElement1, const T* pElement2) {
    QP_ASSERT(NULL != pElement1, "__null != pElement1");
    QP_ASSERT(NULL != pElement2, "__null != pElement2");
    return *pElement1 == *pElement2;
}

// A block: the link to the previous (older) block, then nMax cells.
struct alignas(std::max_align_t) TMemPlex {
    TMemPlex* pNext;

    void* data() { return this + 1; }

    // A new block at the head of the chain; null when there is no memory.
    static TMemPlex* create(TMemPlex*& pHead, int nMax, int cbElement) {
        QP_ASSERT(nMax > 0 && cbElement > 0, "nMax > 0 && cbElement > 0");
        const size_t nCells = static_cast<size_t>(nMax);
        const size_t nCell = static_cast<size_t>(cbElement);
        if (nCell > (static_cast<size_t>(-1) - sizeof(TMemPlex)) / nCells) return NULL;
        TMemPlex* p = static_cast<TMemPlex*>(malloc(sizeof(TMemPlex) + nCells * nCell));
        if (!p) return NULL;
        p->pNext = pHead;
        pHead = p;
        return p;
    }

    // Frees this block and every older one.
    void freeDataChain() {
        TMemPlex* p = this;
        while (p) {
            TMemPlex* pOlder = p->pNext;
            free(p);
            p = pOlder;
        }
    }
};
