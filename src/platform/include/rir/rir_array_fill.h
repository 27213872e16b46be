// The base library's side of the object arrays: it fills an array with a
// malloc buffer of constructed elements, which the templates later destroy
// and release (base_free_buffer).
#pragma once

#include <cstdlib>
#include <new>
#include <vector>

#include "_chArray.h"

namespace RIR_ArrayHelper {

struct base_array_fill {
    // Replaces the content by copies of values; false (the array emptied)
    // when no buffer can be had.
    template <class T, bool b, int n>
    static bool Fill(chObjArray<T, b, n>& a, const std::vector<T>& values) {
        a.RemoveAll();
        if (values.empty()) return true;
        void* buffer = malloc(sizeof(T) * values.size());
        if (buffer == nullptr) return false;
        a.m_aT = static_cast<T*>(buffer);
        for (size_t i = 0; i < values.size(); ++i) ::new (static_cast<void*>(a.m_aT + i)) T(values[i]);
        a.m_nAllocCount = static_cast<int>(values.size());
        a.m_nElementCount = static_cast<int>(values.size());
        return true;
    }
};

}  // namespace RIR_ArrayHelper
