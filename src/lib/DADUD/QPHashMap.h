// Chained hash map with a fixed number of buckets; cells are carved from
// memory blocks and recycled through a free list.
#pragma once

#include <cstdint>
#include <type_traits>

#include "MemoryBlock.h"

// The key's bits as an unsigned integer, shifted right by 4 (pointers and ints).
template <class K>
struct INT_HASH {
    // Dropping the low four bits makes neighbouring integers collide: keys 16 to 31 all hash to 1
    // and share a bucket.
    unsigned operator()(const K& key) const {
        if constexpr (std::is_pointer<K>::value) {
            return static_cast<unsigned>(reinterpret_cast<uintptr_t>(key) >> 4);
        } else {
            // Unsigned before the shift, so that a negative key shifts in zeros instead of copies
            // of its sign bit.
            typedef typename std::make_unsigned<K>::type U;
            return static_cast<unsigned>(static_cast<U>(key) >> 4);
        }
    }
};

// Each bucket is a singly linked chain with the newest entry first, so iteration follows bucket
// order, not insertion order. The table is built by the first insertion. The bucket count never
// grows, so chains lengthen as entries are added. Memory blocks are given back only by clear(),
// which also runs when the last entry is erased.
template <class KEY, class VALUE, class FUN>
class QPHashMap {
    friend struct ::DADUDTestAccess;

public:
    // The stored bucket index lets getNext move on to later buckets without hashing the key again.
    struct TAssoc {
        TAssoc* pNext;    // in its bucket, or in the free list
        unsigned bucket;  // bucket index
        KEY key;
        VALUE value;
    };

    // Holds just a cell pointer, null for end(). It must not be advanced at end(), and it dangles
    // once its entry is erased.
    class _QPHashIterator {
    public:
        _QPHashIterator(TAssoc* pAssoc, const QPHashMap* pMap) : m_pAssoc(pAssoc), m_pMap(pMap) {}

        _QPHashIterator& operator++() {
            m_pAssoc = m_pMap->getNext(m_pAssoc);
            return *this;
        }
        bool operator!=(const _QPHashIterator& other) const { return m_pAssoc != other.m_pAssoc; }
        TAssoc* operator->() const { return m_pAssoc; }

    private:
        friend class QPHashMap;
        TAssoc* m_pAssoc;
        const QPHashMap* m_pMap;
    };
    typedef _QPHashIterator iterator;

    // Allocates nothing. nTableSize must be above 0; assertValid checks that on first use, and at
    // the latest in the destructor.
    QPHashMap(bool bFlag, int nBlockSize, int nTableSize)
        : m_bFlag(bFlag),
          m_pHashTable(NULL),
          m_nHashTableSize(static_cast<unsigned>(nTableSize)),
          m_nCount(0),
          m_pFreeList(NULL),
          m_pBlocks(NULL),
          m_nBlockSize(nBlockSize) {
        QP_ASSERT(nBlockSize > 0, "nBlockSize > 0");
    }
    ~QPHashMap() { clear(); }
    // A copy would share cells that both destructors then free.
    QPHashMap(const QPHashMap&) = delete;
    QPHashMap& operator=(const QPHashMap&) = delete;

    // The value slot of key, inserted (zero-filled, default-constructed) when missing.
    VALUE& operator[](const KEY& key) {
        assertValid();
        unsigned nBucket = 0;
        TAssoc* pAssoc = getAssocAt(key, nBucket);
        if (!pAssoc) {
            // The size stays the same, so nBucket, computed before the table existed, is still the
            // right index.
            if (!m_pHashTable) init(m_nHashTableSize, true);
            pAssoc = newAssoc();
            pAssoc->bucket = nBucket;
            // The key was default-constructed by newAssoc and is assigned here, so KEY needs both
            // operations.
            pAssoc->key = key;
            pAssoc->pNext = m_pHashTable[nBucket];
            m_pHashTable[nBucket] = pAssoc;
        }
        // Cells never move, so the reference holds until this entry is erased or the map is
        // cleared.
        return pAssoc->value;
    }

    // Never builds the table.
    iterator find(const KEY& key) const {
        assertValid();
        unsigned nBucket = 0;
        return iterator(getAssocAt(key, nBucket), this);
    }

    iterator begin() const { return iterator(GetFirstValidAssoc(), this); }
    iterator end() const { return iterator(NULL, this); }

    // Returns the iterator after the erased entry.
    iterator erase(iterator it) {
        if (!it.m_pAssoc || !m_pHashTable) return end();
        const unsigned nBucket = m_hash(it.m_pAssoc->key) % m_nHashTableSize;
        // ppLink addresses the link that leads to the current cell, so the head of a bucket and a
        // later cell are unlinked in the same way.
        for (TAssoc** ppLink = &m_pHashTable[nBucket]; *ppLink; ppLink = &(*ppLink)->pNext) {
            TAssoc* pAssoc = *ppLink;
            if (container_compare(&pAssoc->key, &it.m_pAssoc->key)) {
                *ppLink = pAssoc->pNext;
                // Must come before freeAssoc, which reuses pNext for the free list and may clear
                // the whole map. The unlinked cell still has its old pNext and bucket, so the
                // search goes on from its former place.
                TAssoc* pFollowing = getNext(pAssoc);
                freeAssoc(pAssoc);
                return iterator(pFollowing, this);
            }
        }
        return end();
    }

    // Destroys only entries still in buckets; cells in the free list hold no live key or value.
    // The table size is kept, so the map can be filled again afterwards.
    void clear() {
        assertValid();
        if (m_pHashTable) {
            for (unsigned i = 0; i < m_nHashTableSize; ++i) {
                for (TAssoc* p = m_pHashTable[i]; p; p = p->pNext) {
                    container_destruct(&p->value, 1);
                    container_destruct(&p->key, 1);
                }
            }
            delete[] m_pHashTable;
            m_pHashTable = NULL;
        }
        m_nCount = 0;
        // The free cells lie inside the blocks, so the list is dropped along with them.
        m_pFreeList = NULL;
        if (m_pBlocks) m_pBlocks->freeDataChain();
        m_pBlocks = NULL;
    }

private:
    void init(unsigned nHashSize, bool bAllocNow) {
        assertValid();
        QP_ASSERT(m_nCount == 0, "m_nCount == 0");
        QP_ASSERT(nHashSize > 0, "nHashSize > 0");
        delete[] m_pHashTable;
        // The trailing parentheses zero the array, which makes every bucket start empty.
        m_pHashTable = bAllocNow ? new TAssoc*[nHashSize]() : NULL;
        m_nHashTableSize = nHashSize;
    }

    TAssoc* getAssocAt(const KEY& key, unsigned& nBucket) const {
        // Set even when there is no table, because operator[] needs the index for its insertion.
        nBucket = m_hash(key) % m_nHashTableSize;
        if (!m_pHashTable) return NULL;
        for (TAssoc* p = m_pHashTable[nBucket]; p; p = p->pNext) {
            if (container_compare(&p->key, &key)) return p;
        }
        return NULL;
    }

    TAssoc* newAssoc() {
        if (!m_pFreeList) {
            // With a block size of 10, the eleventh live entry brings a second block. If
            // allocation fails, the free list stays empty and the assertion below stops the
            // process.
            TMemPlex* pBlock = TMemPlex::create(m_pBlocks, m_nBlockSize, static_cast<int>(sizeof(TAssoc)));
            if (pBlock) {
                // Pushed from the last cell down, so the first is taken first.
                TAssoc* pCells = static_cast<TAssoc*>(pBlock->data());
                for (int i = m_nBlockSize; i-- > 0;) {
                    pCells[i].pNext = m_pFreeList;
                    m_pFreeList = &pCells[i];
                }
            }
        }
        QP_ASSERT(m_pFreeList != NULL, "m_pFreeList != __null");
        TAssoc* pAssoc = m_pFreeList;
        m_pFreeList = m_pFreeList->pNext;
        ++m_nCount;
        // Only key and value are set up here; the caller must fill in bucket and pNext.
        container_construct(&pAssoc->key, 1);
        container_construct(&pAssoc->value, 1);
        return pAssoc;
    }

    // The last entry given back empties the whole map.
    void freeAssoc(TAssoc* pAssoc) {
        container_destruct(&pAssoc->value, 1);
        container_destruct(&pAssoc->key, 1);
        // The cell must already be out of its bucket, since this overwrites the link to the rest
        // of the chain.
        pAssoc->pNext = m_pFreeList;
        m_pFreeList = pAssoc;
        --m_nCount;
        QP_ASSERT(m_nCount >= 0, "m_nCount >= 0");
        // The buckets are empty by now, so clear() destroys nothing twice and just releases the
        // table and blocks.
        if (m_nCount == 0) clear();
    }

    // The next cell in the bucket, else the head of the next non-empty bucket.
    TAssoc* getNext(TAssoc* pAssoc) const {
        QP_ASSERT(m_nCount > 0, "m_nCount > 0");
        if (pAssoc->pNext) return pAssoc->pNext;
        // Starts after the cell's own bucket: the last cell of bucket 2 leads to the first
        // non-empty bucket from 3 on.
        for (unsigned i = pAssoc->bucket + 1; i < m_nHashTableSize; ++i) {
            if (m_pHashTable[i]) return m_pHashTable[i];
        }
        return NULL;
    }

    TAssoc* GetFirstValidAssoc() const {
        if (m_nCount == 0 || !m_pHashTable) return NULL;
        for (unsigned i = 0; i < m_nHashTableSize; ++i) {
            if (m_pHashTable[i]) return m_pHashTable[i];
        }
        return NULL;
    }

    // A table with no entries is allowed, as between init and newAssoc; entries without a table
    // are not.
    void assertValid() const {
        QP_ASSERT(m_nHashTableSize > 0, "m_nHashTableSize > 0");
        QP_ASSERT(m_nCount == 0 || m_pHashTable != NULL, "m_nCount == 0 || m_pHashTable != __null");
    }

    bool m_bFlag;  // stored, never read
    // Null until the first insertion and again after clear().
    TAssoc** m_pHashTable;
    unsigned m_nHashTableSize;
    int m_nCount;
    TAssoc* m_pFreeList;
    TMemPlex* m_pBlocks;  // most recent block
    int m_nBlockSize;
    FUN m_hash;
};
