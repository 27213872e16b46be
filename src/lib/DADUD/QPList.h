// Doubly linked list between two sentinel nodes. Callers walk it node by node:
// for (auto* n = l.begin(); n != l.end(); n = n->next) use(n->value);
#pragma once

#include <cassert>
#include <new>

#include "MemoryBlock.h"

template <class T>
class QPList {
    friend struct ::DADUDTestAccess;

public:
    struct _inner_node {
        _inner_node* next;
        _inner_node* prev;
        T value;

        _inner_node() : next(NULL), prev(NULL), value() {}
        explicit _inner_node(const T& v) : next(NULL), prev(NULL), value(v) {}

        // Links p right after this node.
        void insertNext(_inner_node* p) {
            p->prev = this;
            if (next) next->prev = p;
            p->next = next;
            next = p;
        }

        // Unlinks the node after this one (it is not freed).
        void removeNext() {
            next = next->next;
            if (next) next->prev = this;
        }

        // A new node holding a copy of v, before this node.
        bool insertValue(const T& v) {
            _inner_node* p = new (std::nothrow) _inner_node(v);
            if (!p) return false;
            if (!prev) {
                delete p;
                return false;
            }
            prev->insertNext(p);
            return true;
        }
    };

    QPList() : m_pHead(new _inner_node()), m_pTail(new _inner_node()), m_nSize(0) {
        m_pHead->insertNext(m_pTail);
    }

    QPList(const QPList& other) : QPList() { AppendAll(other); }

    ~QPList() {
        clear();
        delete m_pHead;
        delete m_pTail;
    }

    QPList& operator=(const QPList& other) {
        if (&other != this) {
            clear();
            AppendAll(other);
        }
        return *this;
    }

    int size() const { return m_nSize; }
    _inner_node* begin() const { return m_pHead->next; }
    _inner_node* end() const { return m_pTail; }

    bool push_back(const T& v) {
        if (!m_pTail->insertValue(v)) return false;
        ++m_nSize;
        return true;
    }

    // Returns the node after the erased one.
    _inner_node* erase(_inner_node* node) {
        if (node == m_pTail) return node;
        if (m_nSize == 0) return m_pTail;
        _inner_node* pNext = node->next;
        node->prev->removeNext();
        delete node;
        --m_nSize;
        return pNext;
    }

    void pop_back() {
        if (m_nSize <= 0) return;
        _inner_node* p = m_pTail->prev;
        p->prev->removeNext();
        delete p;
        --m_nSize;
    }

    void clear() {
        while (m_nSize > 0) pop_back();
    }

    // The list must not be empty.
    T& back() const {
        assert(m_nSize > 0);
        return m_pTail->prev->value;
    }

private:
    void AppendAll(const QPList& other) {
        for (_inner_node* p = other.begin(); p != other.end(); p = p->next) push_back(p->value);
    }

    _inner_node* m_pHead;  // first sentinel
    _inner_node* m_pTail;  // last sentinel, end()
    int m_nSize;
};
