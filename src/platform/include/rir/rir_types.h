// Basic types of the RIR base library as the host build defines them.
// Message parameters and timer ids are pointer-sized: on the phone they carry
// member addresses and object pointers, which must survive a 64-bit host.
#pragma once

#include <cstdint>

typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef uintptr_t UINT_PTR;

// A negative number carried in wParam reads back as the same number.
#define RIR_WPARAM_OF(v) ((WPARAM)(intptr_t)(v))

// A rectangle of the screen.
struct chRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    chRect() = default;
    chRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
