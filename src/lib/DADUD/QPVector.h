// Vector of separately allocated elements behind an array of pointers.
#pragma once

#include <cassert>
#include <new>

#include "MemoryBlock.h"

template <class T>
class QPVector {
    friend struct ::DADUDTestAccess;

public:
    struct CVectorAssoc {
        T value;
    };

    QPVector() : m_pItems(Allocate(0)), m_nSize(0), m_nCapacity(0) {}
    ~QPVector() { clear(); }
    QPVector(const QPVector&) = delete;
    QPVector& operator=(const QPVector&) = delete;

    int size() const { return m_nSize; }

    // The caller keeps the index in 0..size()-1.
    T& operator[](int i) const {
        assert(i >= 0 && i < m_nSize);
        return m_pItems[i]->value;
    }

    // An element that cannot be stored is dropped.
    void push_back(const T& v) {
        ReAllocate();
        if (!m_pItems || m_nSize >= m_nCapacity) return;
        CVectorAssoc* pCell = new (std::nothrow) CVectorAssoc{v};
        if (!pCell) return;
        m_pItems[m_nSize++] = pCell;
    }

    void clear() {
        if (m_pItems) {
            for (int i = 0; i < m_nSize; ++i) delete m_pItems[i];
            delete[] m_pItems;
            m_pItems = NULL;
        }
        m_nSize = 0;
        m_nCapacity = 0;
    }

private:
    // A zeroed array of n pointers, null when there is no memory.
    static CVectorAssoc** Allocate(int n) { return new (std::nothrow) CVectorAssoc*[n](); }

    // Before every push: keeps a free slot after it.
    void ReAllocate() {
        if (!m_pItems) {
            if (m_nCapacity == 0) m_nCapacity = 1;
            m_pItems = Allocate(m_nCapacity);
            if (!m_pItems) m_nCapacity = 0;
            return;
        }
        if (m_nSize < m_nCapacity - 1) return;
        const int nOld = m_nCapacity == 0 ? 1 : m_nCapacity;
        const int nNew = nOld == 1 ? 2 : nOld + nOld / 2;
        CVectorAssoc** pNew = Allocate(nNew);
        if (!pNew) return;
        for (int i = 0; i < m_nSize; ++i) {
            pNew[i] = m_pItems[i];
            m_pItems[i] = NULL;
        }
        delete[] m_pItems;
        m_pItems = pNew;
        m_nCapacity = nNew;
    }

    CVectorAssoc** m_pItems;  // cell pointers
    int m_nSize;              // elements in use
    int m_nCapacity;          // length of m_pItems
};
