// Growable object array of the RIR base library. Elements are added by the
// base library (the buffer is its malloc allocation); the templates read,
// destroy and release them.
#pragma once

#include "_chAlloc.h"

namespace RIR_ArrayHelper {

template <class T>
class chAlloc_Object {
    friend struct ::RIRLibTestAccess;
    friend struct base_array_fill;

public:
    chAlloc_Object() : m_aT(NULL), m_nAllocCount(0) {}
    ~chAlloc_Object() { RIR_CHECK(m_aT == NULL && m_nAllocCount == 0); }
    chAlloc_Object(const chAlloc_Object&) = delete;
    chAlloc_Object& operator=(const chAlloc_Object&) = delete;

protected:
    void FreeBuffer() {
        void* pBuffer = m_aT;
        base_free_buffer(pBuffer, m_nAllocCount);
        m_aT = static_cast<T*>(pBuffer);
    }

    T* m_aT;            // element buffer, null when none
    int m_nAllocCount;  // elements allocated
};

template <class T, bool b, int n>
class chMeth_ObjArray : public chAlloc_Object<T> {
    friend struct ::RIRLibTestAccess;
    friend struct base_array_fill;

public:
    chMeth_ObjArray() : m_nElementCount(0) {}
    ~chMeth_ObjArray() { RemoveAll(); }

    int GetSize() const { return m_nElementCount; }

    // Out of range: reported, and a default element (not part of the array).
    T& operator[](int iIndex) {
        if (!RIR_CHECK(this->m_aT != NULL && iIndex >= 0 && iIndex < m_nElementCount)) return Placeholder();
        return this->m_aT[iIndex];
    }
    const T& operator[](int iIndex) const { return const_cast<chMeth_ObjArray&>(*this)[iIndex]; }

    void RemoveAll() {
        if (m_nElementCount > 0) RIR_AllocHelper::DestructObjects(this->m_aT, m_nElementCount);
        m_nElementCount = 0;
        this->FreeBuffer();
    }

private:
    static T& Placeholder() {
        static T s_placeholder;
        s_placeholder = T();
        return s_placeholder;
    }

    int m_nElementCount;  // elements in use
};

template <class T, bool b, int n>
class chObjArray : public chMeth_ObjArray<T, b, n> {};

}  // namespace RIR_ArrayHelper
