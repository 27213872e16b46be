// Reference-counted, copy-on-write string of the RIR base library, with its
// text helpers and printf-style formatting. The block layout, the shared
// empty text and the block allocator are shared with the base library.
#pragma once

#include <strings.h>

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "_chAlloc.h"

namespace RIR_StringHelper {

// The block lies directly before the text.
template <class T>
struct chStringDataT {
    int m_nAllocLength;     // characters the text area holds, without the NUL; multiple of 16
    int m_nReferenceCount;  // strings sharing the block
    int m_nDataLength;      // characters before the NUL; -1 unknown

    // The text starts right after the three ints. getStringData() takes the same step backwards,
    // so a text pointer is enough to reach its header.
    T* data() { return reinterpret_cast<T*>(this + 1); }
};
// AllocBlock counts on a 12-byte header when it works out block sizes. Another field or padding
// would leave less room than the text and its NUL need.
static_assert(sizeof(chStringDataT<char>) == 3 * sizeof(int), "block header is three ints");
static_assert(sizeof(chStringDataT<unsigned short>) == 3 * sizeof(int), "block header is three ints");

// ---- text helpers ----

inline int chStrlen(const char* lpsz) {
    // A null text is reported and counts as empty, so callers get a usable length of 0.
    if (!RIR_CHECK(lpsz != NULL)) return 0;
    return static_cast<int>(strlen(lpsz));
}

// The overload for 16-bit text. The templates below call chStrlen and leave the choice to the
// character type.
inline int chStrlen(const unsigned short* lpsz) {
    if (!RIR_CHECK(lpsz != NULL)) return 0;
    return chWcslen16(lpsz);
}

// Copies at most nCount characters (padding with NULs) and ends dst with a NUL at dst[nCount].
template <class T>
void chStrncpy(T* lpszDest, const T* lpszSrc, int nCount) {
    if (!RIR_CHECK(lpszDest != NULL && lpszSrc != NULL && nCount >= 0)) return;
    // With nCount 0 nothing is written, not even the NUL. Otherwise the destination needs room for
    // nCount + 1 characters.
    if (lpszDest == lpszSrc || nCount < 1) return;
    int i = 0;
    for (; i < nCount && lpszSrc[i]; ++i) lpszDest[i] = lpszSrc[i];
    // Pads the rest as well: "abc" with nCount 5 writes a, b, c and two NULs here, then the last
    // NUL at index 5. PrepareTextBuffer and the appends count on zeros after the text.
    for (; i < nCount; ++i) lpszDest[i] = 0;
    lpszDest[nCount] = 0;
}

// The next letter. A lead byte counts alone unless a trail byte follows, so a
// walk never swallows a '%', an ASCII letter or the NUL after it.
inline const char* chStrinc(const char* lpsz) {
    // Stays on the NUL, so a loop that steps once too often at the end of a text still stops
    // there.
    if (*lpsz == 0) return lpsz;
    return chIsTrailbyte(lpsz, lpsz + 1) ? lpsz + 2 : lpsz + 1;
}

// Each 16-bit unit is one step here, and the NUL is again never passed.
inline const unsigned short* chStrinc(const unsigned short* lpsz) { return *lpsz ? lpsz + 1 : lpsz; }

// strtol; returns the end of the number.
inline const char* chStrtol(const char* lpsz, int* pValue, int nBase) {
    if (!RIR_CHECK(lpsz != NULL)) return lpsz;
    // On a refused base the value is not written, so callers set it beforehand.
    if (!RIR_CHECK(nBase >= 2 && nBase <= 35)) return lpsz;
    char* pEnd = NULL;
    // Without digits strtol gives 0 and the start of the text. The format scan below relies on
    // that for a missing width or precision.
    long v = strtol(lpsz, &pEnd, nBase);
    // long can be wider than int, so the value is clamped before the cast and cannot wrap to
    // another number.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    if (pValue) *pValue = static_cast<int>(v);
    return pEnd;
}

// Only the two specialisations below have a body: false ignores case, true compares exact bytes.
template <class T, bool bCaseSensitive>
struct uCTextHelper;

template <class T>
struct uCTextHelper<T, false> {
    static int chStrcmp(const T* lpszText1, const T* lpszText2) {
        static_assert(sizeof(T) == 1, "8-bit text only");
        // Equal pointers are settled before the null check, so two nulls compare equal without a
        // report. A single null sorts before any text.
        if (lpszText1 == lpszText2) return 0;
        if (!RIR_CHECK(lpszText1 != NULL && lpszText2 != NULL)) return lpszText1 ? 1 : -1;
        return strcasecmp(lpszText1, lpszText2);
    }
};

template <class T>
struct uCTextHelper<T, true> {
    static int chStrcmp(const T* lpszText1, const T* lpszText2) {
        static_assert(sizeof(T) == 1, "8-bit text only");
        if (lpszText1 == lpszText2) return 0;
        if (!RIR_CHECK(lpszText1 != NULL && lpszText2 != NULL)) return lpszText1 ? 1 : -1;
        return strcmp(lpszText1, lpszText2);
    }

    static int chStrncmp(const T* lpszText1, const T* lpszText2, int nCount) {
        static_assert(sizeof(T) == 1, "8-bit text only");
        // A count of 0 is equal whatever the pointers are. A negative count is reported below and
        // never passes as a match.
        if (lpszText1 == lpszText2 || nCount == 0) return 0;
        if (!RIR_CHECK(lpszText1 != NULL && lpszText2 != NULL && nCount > 0)) return lpszText1 ? 1 : -1;
        return strncmp(lpszText1, lpszText2, static_cast<size_t>(nCount));
    }

    // First position, letter by letter, where sub starts; null when none.
    static const T* chFind(const T* lpszText, const T* lpszSub) {
        if (!RIR_CHECK(lpszText != NULL)) return NULL;
        // An empty search text is refused. It would match at every position, and Replace could not
        // move forward.
        if (!RIR_CHECK(lpszSub != NULL && *lpszSub != 0)) return NULL;
        if (lpszText == lpszSub) return lpszText;
        const int nSubLen = chStrlen(lpszSub);
        // Steps by whole letters, so a match cannot begin on the second byte of a two-byte letter.
        // strncmp stops at the NUL, so a search text longer than the rest of the text is harmless.
        for (const T* p = lpszText; *p; p = chStrinc(p)) {
            if (chStrncmp(p, lpszSub, nSubLen) == 0) return p;
        }
        return NULL;
    }
};

// Upper estimate of the length that the format gives with these arguments.
// Consumes the arguments: pass a copy.
inline int chGetFormattedLength(const char* lpszFormat, va_list args) {
    if (!RIR_CHECK(lpszFormat != NULL)) return 0;
    enum SizePrefix { kNone, kShort, kLong, kInt64, kLongDouble };
    // Kept in 64 bits so that adding one large item cannot overflow before the check at the end of
    // the loop.
    long long nMaxLen = 0;
    // After a conversion p stands on its letter and this step moves past it. For a format that
    // ends in a lone '%', p stands on the NUL and chStrinc keeps it there, which ends the loop.
    for (const char* p = lpszFormat; *p; p = chStrinc(p)) {
        if (*p != '%') {
            // Counts characters of storage, not letters: a two-byte letter adds 2.
            nMaxLen += chStrinc(p) - p;
            continue;
        }
        ++p;
        if (*p == '%') {
            nMaxLen += 1;
            continue;
        }
        // Flags may come in any order. A '*' width is taken here too: its argument must be
        // consumed to keep the later ones in step, but its value is not added. If the result turns
        // out longer, FormatV formats again.
        for (; *p; ++p) {
            if (*p == '#') {
                // Room for a prefix such as 0x.
                nMaxLen += 2;
            } else if (*p == '*') {
                (void)va_arg(args, int);
            } else if (*p != '-' && *p != '+' && *p != '0' && *p != ' ') {
                break;
            }
        }
        int nWidth = 0;
        p = chStrtol(p, &nWidth, 10);
        if (!RIR_CHECK(nWidth >= 0)) nWidth = 0;
        int nPrecision = 0;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                (void)va_arg(args, int);
                ++p;
            } else {
                p = chStrtol(p, &nPrecision, 10);
            }
            if (!RIR_CHECK(nPrecision >= 0)) nPrecision = 0;
        }
        SizePrefix size = kNone;
        // Compared before the one-letter prefixes because it is three characters long. The
        // argument is then read as 64 bits, and the use of this prefix is reported.
        if (strncmp(p, "I64", 3) == 0) {
            p += 3;
            size = kInt64;
            RIR_CHECK_TEXT(false, "FALSE");
        } else if (*p == 'h') {
            size = kShort;
            ++p;
        } else if (*p == 'l') {
            size = kLong;
            ++p;
        } else if (*p == 'L') {
            // No effect on the estimate; only the argument's type (long double) differs.
            size = kLongDouble;
            ++p;
        } else if (*p == 'F' || *p == 'N') {
            ++p;
        }
        // Both can be near INT_MAX, so the sum is made in 64 bits.
        const long long nWidthPrecision = static_cast<long long>(nWidth) + nPrecision;
        long long nItemLen = 0;
        const char c = *p;
        if (c == 'c' || c == 'C' || c == 's' || c == 'S') {
            if (c == 'c' || c == 'C') {
                // One wide character may take two bytes in 8-bit text.
                nItemLen = 2;
                (void)va_arg(args, int);
            } else if (c == 'S' ? size != kShort : size == kLong) {
                const unsigned short* s = va_arg(args, const unsigned short*);
                // Each 16-bit unit may become two bytes. A null pointer counts 6, the length of
                // "(null)".
                nItemLen = s ? 2LL * chWcslen16(s) : 6;
                if (nItemLen < 1) nItemLen = 1;
            } else {
                const char* s = va_arg(args, const char*);
                nItemLen = s ? chStrlen(s) : 6;
                if (nItemLen < 1) nItemLen = 1;
            }
            // Precision cuts the text first, then width pads it: "%10.3s" with "abcdef" goes from
            // 6 to 3 to 10. In the other order the padding would be cut away. A precision of 0
            // looks the same as none here and cuts nothing, which keeps this an upper estimate.
            if (nPrecision != 0 && nItemLen > nPrecision) nItemLen = nPrecision;
            if (nItemLen < nWidth) nItemLen = nWidth;
        } else {
            switch (c) {
                case 'd':
                case 'i':
                case 'o':
                case 'u':
                case 'x':
                case 'X':
                    // The argument must be read with the type it was passed as, or each later
                    // va_arg would read the wrong place.
                    if (size == kInt64) {
                        (void)va_arg(args, long long);
                    } else if (size == kLong) {
                        (void)va_arg(args, long);
                    } else {
                        (void)va_arg(args, int);
                    }
                    // A 64-bit number needs at most 22 digits, in octal, so 32 covers it with sign
                    // and prefix. Larger widths and precisions are added up: "%40.10d" counts 50.
                    nItemLen = nWidthPrecision > 32 ? nWidthPrecision : 32;
                    break;
                case 'p':
                    (void)va_arg(args, void*);
                    nItemLen = nWidthPrecision > 32 ? nWidthPrecision : 32;
                    break;
                case 'e':
                case 'g':
                case 'G':
                case 'f':
                    if (size == kLongDouble) {
                        (void)va_arg(args, long double);
                    } else {
                        (void)va_arg(args, double);
                    }
                    if (c == 'f') {
                        // %f writes out the whole integer part, up to 309 digits for a double, so
                        // its base is far larger than the one for e and g.
                        nItemLen = nPrecision + 312LL > 128 ? nPrecision + 312LL : 128;
                    } else {
                        nItemLen = nWidthPrecision > 128 ? nWidthPrecision : 128;
                    }
                    break;
                // Takes a pointer but prints nothing, so the item adds 0.
                case 'n':
                    (void)va_arg(args, void*);
                    break;
                // An unknown letter, or the NUL of an unfinished conversion, is reported. It adds
                // nothing and takes no argument.
                default:
                    RIR_CHECK_TEXT(false, "FALSE");
                    break;
            }
        }
        nMaxLen += nItemLen;
        // INT_MAX is above kMaxLength, so PrepareTextBuffer refuses it and FormatV stops before it
        // computes nMaxLen + 1.
        if (nMaxLen > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(nMaxLen);
}

// ---- the string ----

template <class T>
class chReferenceStringT {
    // AllocBlock has a size rule for one-byte and for two-byte characters only.
    static_assert(sizeof(T) <= 2, "8-bit and 16-bit text only");
    friend struct ::RIRLibTestAccess;

public:
    typedef chStringDataT<T> StringData;

    // An empty string owns no block, so creating one allocates nothing.
    chReferenceStringT() : m_lpszStringData(EmptyText()) {}
    // The member must hold the empty text before CopyTextFrom runs, because that reads it to look
    // for an old block. A negative nCount takes the whole text.
    chReferenceStringT(const T* lpszText, int nCount = -1) : m_lpszStringData(EmptyText()) {
        CopyTextFrom(lpszText, nCount);
    }
    chReferenceStringT(const chReferenceStringT& other) : m_lpszStringData(EmptyText()) {
        CopyFromObject(other);
    }
    ~chReferenceStringT() {
        // Frees the block only if this was its last user.
        ReleaseStringData(getStringData());
        m_lpszStringData = EmptyText();
    }

    chReferenceStringT& operator=(const chReferenceStringT& other) {
        CopyFromObject(other);
        return *this;
    }
    chReferenceStringT& operator=(const T* lpszText) {
        CopyTextFrom(lpszText, -1);
        return *this;
    }

    // Shares the other's block.
    void CopyFromObject(const chReferenceStringT& other) {
        // With a shared block there is nothing to do, and this covers two strings without a block
        // as well.
        if (&other == this || other.m_lpszStringData == m_lpszStringData) return;
        StringData* pStringData = other.getStringData();
        // The count is a plain int, so strings that share a block must stay on one thread or under
        // one lock, even when they are only copied or destroyed.
        if (pStringData) ++pStringData->m_nReferenceCount;
        ReleaseStringData(getStringData());
        setStringData(pStringData);
    }

    // ---- reading ----

    operator const T*() const { return m_lpszStringData; }

    int GetLength() const {
        StringData* pStringData = getStringData();
        if (!pStringData) return 0;
        // Counts once and stores the length in the block header, so all strings sharing the block
        // profit. This means a const call can write to a shared block.
        if (pStringData->m_nDataLength < 0) pStringData->m_nDataLength = chStrlen(m_lpszStringData);
        return pStringData->m_nDataLength;
    }

    // Looks at the text, not at the block: a string emptied by Clear may still own its memory.
    bool IsEmpty() const { return m_lpszStringData[0] == 0; }

    // Out of range: reported, and a NUL character.
    T operator[](int iIndex) const {
        // The position of the NUL, equal to the length, is out of range too.
        if (!RIR_CHECK(iIndex >= 0 && iIndex < GetLength())) return T(0);
        return m_lpszStringData[iIndex];
    }

    int Compare(const T* lpszText) const {
        // Null is reported and then compared as an empty text.
        if (!RIR_CHECK(lpszText != NULL)) lpszText = EmptyText();
        return uCTextHelper<T, true>::chStrcmp(m_lpszStringData, lpszText);
    }

    // nCount letters (a two-byte letter counts once) from iFirst.
    chReferenceStringT MidLetters(int iFirst, int nCount) const {
        // iFirst counts characters while nCount counts letters. If the text at iFirst is a
        // two-byte letter followed by "ab", nCount 2 returns three bytes.
        const int nLength = GetLength();
        RIR_CHECK(iFirst >= 0 && nCount >= 0 && iFirst <= GetLength());
        // iFirst equal to the length passes. The walk then stops at once, and the constructor gets
        // a count of 0 and gives an empty string.
        if (nLength == 0 || nCount <= 0 || iFirst < 0 || iFirst > nLength) return chReferenceStringT();
        const T* lpszCopyFrom = m_lpszStringData + iFirst;
        // A start in the middle of a letter is reported but still used.
        RIR_CHECK(!chIsTrailbyte(m_lpszStringData, lpszCopyFrom));
        const T* p = lpszCopyFrom;
        for (int i = 0; i < nCount && *p; ++i) p = chStrinc(p);
        return chReferenceStringT(lpszCopyFrom, static_cast<int>(p - lpszCopyFrom));
    }

    // ---- writing ----

    // A private block keeps its memory, emptied; a shared one is let go.
    void Clear() {
        StringData* pStringData = getStringData();
        if (!pStringData) return;
        if (pStringData->m_nReferenceCount == 1) {
            // With an unknown length the text could reach up to the capacity, so the whole area is
            // zeroed.
            const int nUsed =
                pStringData->m_nDataLength < 0 ? pStringData->m_nAllocLength : pStringData->m_nDataLength;
            StringRepeatFill(pStringData->data(), T(0), nUsed);
            pStringData->m_nDataLength = 0;
        } else {
            // The other strings keep the text, and this one falls back to the shared empty text.
            ReleaseStringData(pStringData);
            setStringData(NULL);
        }
    }

    // Makes the block private and able to hold nLength characters (nLength < 0:
    // private at its size); the text is cut at nLength. Null when no memory,
    // and the string is then unchanged.
    StringData* PrepareTextBuffer(int nLength) {
        // Every write to the text goes through here first. There are three cases: no block yet, a
        // private block that is kept or grown, and a shared block that is copied. Pointers into
        // the old text may be invalid afterwards.
        StringData* pOld = getStringData();
        StringData* pNewStringData = NULL;
        if (!pOld) {
            // A length too large gives -1, which AllocBlock turns into null. Lengths of 0 and
            // below still get a block of 16.
            const int nAlloc = nLength > 0 ? RoundCapacity(nLength) : 16;
            pNewStringData = AllocBlock(NULL, nAlloc);
            if (pNewStringData) {
                pNewStringData->m_nAllocLength = nAlloc;
                pNewStringData->m_nReferenceCount = 1;
                pNewStringData->m_nDataLength = 0;
                // One more than the capacity, for the final NUL.
                StringRepeatFill(pNewStringData->data(), T(0), nAlloc + 1);
            }
        } else if (pOld->m_nReferenceCount == 1) {
            pNewStringData = pOld;
            // Enough room: only the text is cut, and the capacity never shrinks. For a negative
            // nLength neither branch runs and the block is returned as it is.
            if (nLength >= 0 && pOld->m_nAllocLength >= nLength) {
                CutText(pOld, nLength);
            } else if (nLength >= 0) {
                const int nAlloc = RoundCapacity(nLength);
                pNewStringData = AllocBlock(pOld, nAlloc);  // may move; the old block stays on failure
                if (pNewStringData) {
                    // The header moved along with the block and still holds the old capacity. Read
                    // it before it is overwritten below.
                    const int nOldAlloc = pNewStringData->m_nAllocLength;
                    // The character at nOldAlloc is already a NUL. Growing from 16 to 32 therefore
                    // clears the 16 characters at 17 to 32.
                    StringRepeatFill(pNewStringData->data() + nOldAlloc + 1, T(0), nAlloc - nOldAlloc);
                    pNewStringData->m_nAllocLength = nAlloc;
                }
            }
        } else {
            // The copy is sized by need, not by the old block: with nLength -1 and a text of 20,
            // the new capacity is 32 even if the shared block holds 64.
            const int nOldAlloc = pOld->m_nAllocLength;
            const int nOldLength = pOld->m_nDataLength;
            int nAlloc;
            if (nLength > 0) {
                nAlloc = RoundCapacity(nLength);
            } else if (nLength == 0) {
                nAlloc = 16;
            } else if (nOldLength < 0) {
                // The text has not been counted and may fill the old block, so its full capacity
                // is kept.
                nAlloc = nOldAlloc;
            } else {
                nAlloc = nOldLength > 0 ? RoundCapacity(nOldLength) : 16;
            }
            pNewStringData = AllocBlock(NULL, nAlloc);
            if (pNewStringData) {
                T* pDest = pNewStringData->data();
                const T* pSrc = pOld->data();
                pNewStringData->m_nAllocLength = nAlloc;
                pNewStringData->m_nReferenceCount = 1;
                if (nOldAlloc < nAlloc) {
                    // Copies the full old area, then clears from there up to and including the
                    // final NUL position.
                    RIR_AllocHelper::CopyObjects(pDest, pSrc, nOldAlloc);
                    StringRepeatFill(pDest + nOldAlloc, T(0), nAlloc - nOldAlloc + 1);
                    pNewStringData->m_nDataLength = nOldLength;
                } else {
                    RIR_AllocHelper::CopyObjects(pDest, pSrc, nAlloc);
                    // The old text may be longer than the new block, so it is ended here and its
                    // recorded length is limited to match.
                    pDest[nAlloc] = 0;
                    pNewStringData->m_nDataLength =
                        nOldLength < 0 ? -1 : (nOldLength < nAlloc ? nOldLength : nAlloc);
                }
                // Nothing of the old tail may stay behind a shorter text.
                if (nLength >= 0) CutText(pNewStringData, nLength);
                // Let go of the shared block only once it has been copied.
                ReleaseStringData(pOld);
            }
        }
        RIR_CHECK(pNewStringData != NULL);
        // Needed even for a private block, since growing may have moved it. On failure the pointer
        // stays, and so does the old text.
        if (pNewStringData) setStringData(pNewStringData);
        return pNewStringData;
    }

    void CopyTextFrom(const T* lpszText, int nCount) {
        // Null, an empty text and a count of 0 all mean "make empty", so no block is allocated for
        // them.
        if (lpszText == NULL || lpszText[0] == 0 || nCount == 0) {
            Clear();
            return;
        }
        if (lpszText == m_lpszStringData) return;
        if (nCount < 0) nCount = chStrlen(lpszText);
        if (IsInsideOwnBlock(lpszText)) {
            // The buffer is about to be rewritten or moved: take the text out first.
            chReferenceStringT copy(lpszText, nCount);
            // Shares the copy's new block. When the copy goes out of scope this string is the only
            // owner left.
            CopyFromObject(copy);
            return;
        }
        // Also cuts a longer old text, so nothing of it remains behind the new one.
        if (!PrepareTextBuffer(nCount)) return;
        chStrncpy(m_lpszStringData, lpszText, nCount);
        // Counted again because the source may end before nCount: "abc" with nCount 10 has length
        // 3.
        getStringData()->m_nDataLength = chStrlen(m_lpszStringData);
    }

    void AppendTextFrom(const T* lpszText, int nCount) {
        if (lpszText == NULL || lpszText[0] == 0) return;
        // Only -1 means the whole text here. Other negative counts append nothing.
        if (nCount == -1) nCount = chStrlen(lpszText);
        if (nCount <= 0) return;
        if (IsInsideOwnBlock(lpszText)) {
            chReferenceStringT copy(lpszText, nCount);
            // The copy has a block of its own, so this second call does not come back to this
            // branch. If the copy could not be allocated it is empty and the call returns at once.
            AppendTextFrom(copy.m_lpszStringData, copy.GetLength());
            return;
        }
        const int nLength = GetLength();
        // A sum too large for int arrives as INT_MAX, which is refused and leaves the string
        // unchanged.
        if (!PrepareTextBuffer(SumLength(nLength, nCount))) return;
        chStrncpy(m_lpszStringData + nLength, lpszText, nCount);
        // Only the added part is counted, since it may be shorter than nCount.
        getStringData()->m_nDataLength = nLength + chStrlen(m_lpszStringData + nLength);
    }

    // Appending a string to itself does nothing.
    void AppendFromObject(const chReferenceStringT& other) {
        if (&other == this || other.IsEmpty()) return;
        const int nOtherLength = other.GetLength();
        if (nOtherLength <= 0) return;
        const int nLength = GetLength();
        // When both share one block this takes a private copy; the other keeps the old one.
        if (!PrepareTextBuffer(SumLength(nLength, nOtherLength))) return;
        // The length is known, so the text is copied as a block. The other string still holds its
        // own reference, which keeps the source alive after the call above.
        RIR_AllocHelper::CopyObjects(m_lpszStringData + nLength, other.m_lpszStringData, nOtherLength);
        m_lpszStringData[nLength + nOtherLength] = 0;
        getStringData()->m_nDataLength = nLength + nOtherLength;
    }

    chReferenceStringT& operator+=(const T* lpszText) {
        AppendTextFrom(lpszText, -1);
        return *this;
    }
    chReferenceStringT& operator<<(const T* lpszText) {
        AppendTextFrom(lpszText, -1);
        return *this;
    }
    chReferenceStringT& operator+=(const chReferenceStringT& other) {
        AppendFromObject(other);
        return *this;
    }
    chReferenceStringT& operator+=(const T& ch) {
        // A NUL would end the text early and make the stored length wrong, so it is ignored.
        if (ch == 0) return *this;
        const int nLength = GetLength();
        if (!PrepareTextBuffer(SumLength(nLength, 1))) return *this;
        getStringData()->m_nDataLength = nLength + 1;
        // No NUL is written after the character. This relies on the rest of the buffer being zero
        // already, which the fills and cuts keep up.
        m_lpszStringData[nLength] = ch;
        return *this;
    }

    // Every occurrence, left to right, without searching the inserted text
    // again. One pass into a new block whose capacity doubles, so the time is
    // linear in the text and the result however many occurrences there are.
    // Out of memory, the string is left as it was.
    void Replace(const T* lpszOldText, const T* lpszNewText) {
        if (!RIR_CHECK(lpszOldText != NULL && lpszNewText != NULL)) return;
        const int nOldTextLen = chStrlen(lpszOldText);
        if (!RIR_CHECK(nOldTextLen > 0)) return;
        const T* lpszFrom = m_lpszStringData;
        // Searching before anything is allocated makes a call without a match cheap, and a shared
        // block stays shared.
        const T* lpszHit = uCTextHelper<T, true>::chFind(lpszFrom, lpszOldText);
        if (!lpszHit) return;
        const int nNewTextLen = chStrlen(lpszNewText);
        // The source stays untouched until the end, so both arguments may point into this string.
        chReferenceStringT result;
        int nUsed = 0;
        while (lpszHit) {
            // Each round adds the text before the match and then the new text. For "a-b-c" with
            // "-" replaced by "+", the runs are "a", "+", "b", "+", and the tail "c" follows after
            // the loop.
            if (!result.AppendRun(nUsed, lpszFrom, static_cast<int>(lpszHit - lpszFrom)) ||
                !result.AppendRun(nUsed, lpszNewText, nNewTextLen))
                return;
            // Goes on behind the match in the old text: "aaa" with "aa" replaced by "b" gives
            // "ba".
            lpszFrom = lpszHit + nOldTextLen;
            lpszHit = uCTextHelper<T, true>::chFind(lpszFrom, lpszOldText);
        }
        if (!result.AppendRun(nUsed, lpszFrom, chStrlen(lpszFrom))) return;
        // If nothing is left, result has no block and this string becomes empty.
        CopyFromObject(result);
    }

    // nCount characters (bytes) from iIndex.
    void RemoveAt(int iIndex, int nCount) {
        if (!RIR_CHECK(iIndex >= 0 && iIndex <= GetLength())) return;
        if (!RIR_CHECK(nCount >= 0)) return;
        const int nLength = GetLength();
        if (nLength == 0 || nCount == 0) return;
        // Compares with what is left instead of adding iIndex and nCount, so a huge nCount cannot
        // overflow. At iIndex equal to the length this gives 0.
        if (nCount > nLength - iIndex) nCount = nLength - iIndex;
        if (nCount == 0) return;
        // Makes the block private before anything moves, so other strings keep their text.
        // Addresses are taken only after this call because the buffer may be a new one.
        if (!PrepareTextBuffer(-1)) return;
        const T* lpszRemoveFrom = m_lpszStringData + iIndex;
        RIR_CHECK(!chIsTrailbyte(m_lpszStringData, lpszRemoveFrom));
        // Source and target can overlap. The tail closes the gap without its NUL, and the cut
        // below ends the text: "abcdef" with iIndex 1 and nCount 2 becomes "adefef" and is then
        // cut at 4 to "adef".
        RIR_AllocHelper::CopyObjects(m_lpszStringData + iIndex, m_lpszStringData + iIndex + nCount,
                                     nLength - iIndex - nCount);
        PrepareTextBuffer(nLength - nCount);
    }

    // nCount letters from iIndex; nCount <= 0 deletes to the end.
    void DeleteLetters(int iIndex, int nCount) {
        if (!RIR_CHECK(iIndex >= 0 && iIndex <= GetLength())) return;
        const int nLength = GetLength();
        if (nLength == 0 || iIndex >= nLength) return;
        if (nCount <= 0) {
            RemoveAt(iIndex, nLength - iIndex);
            return;
        }
        const T* lpszFrom = m_lpszStringData + iIndex;
        const T* p = lpszFrom;
        // Turns letters into characters for RemoveAt and stops at the end of the text, so too
        // large a count deletes just the rest.
        for (int i = 0; i < nCount && *p; ++i) p = chStrinc(p);
        RemoveAt(iIndex, static_cast<int>(p - lpszFrom));
    }

    void Format(const T* lpszFormat, ...) {
        if (!RIR_CHECK(lpszFormat != NULL)) return;
        va_list args;
        va_start(args, lpszFormat);
        FormatV(lpszFormat, args);
        va_end(args);
    }

    // Formats into a block of its own, then shares it: an argument may point
    // into this string's current text.
    void FormatV(const T* lpszFormat, va_list args) {
        if (lpszFormat == NULL) {
            RIR_CHECK(lpszFormat != NULL);
            return;
        }
        // A va_list can be walked only once. Measuring and each formatting pass therefore get a
        // fresh copy, and args itself is not consumed.
        va_list pass;
        va_copy(pass, args);
        const int nMaxLen = chGetFormattedLength(lpszFormat, pass);
        va_end(pass);

        chReferenceStringT result;
        if (!result.PrepareTextBuffer(nMaxLen)) return;
        va_copy(pass, args);
        // The size includes the NUL, and the buffer has room for it beyond its capacity.
        int nActualSize = chVsprintf(result.m_lpszStringData, nMaxLen + 1, lpszFormat, pass);
        va_end(pass);
        RIR_CHECK(nActualSize <= nMaxLen && nActualSize >= 0);

        // Longer than the estimate: grow to the real length and format again.
        int nKept = nMaxLen;
        // Two more passes at most. Each repeats only while the reported length is greater than the
        // room of the last pass.
        for (int nPass = 0; nPass < 2 && nActualSize > nKept; ++nPass) {
            if (!result.PrepareTextBuffer(nActualSize)) break;
            nKept = nActualSize;
            va_copy(pass, args);
            nActualSize = chVsprintf(result.m_lpszStringData, nKept + 1, lpszFormat, pass);
            va_end(pass);
        }
        if (nActualSize < 0 || nActualSize > nKept) {
            result.getStringData()->m_nDataLength = -1;  // counted on demand from what was kept
        } else {
            result.PrepareTextBuffer(nActualSize);
            // chVsprintf wrote straight into the buffer, so the header still says 0 until it is
            // set here.
            result.getStringData()->m_nDataLength = nActualSize;
        }
        // The old text is let go only now, after the last pass has read the arguments.
        CopyFromObject(result);
    }

protected:
    StringData* getStringData() const {
        // The shared empty text has no header before it. It is recognised by its address, and
        // stepping back from it would read foreign memory.
        if (m_lpszStringData == EmptyText()) return NULL;
        return reinterpret_cast<StringData*>(m_lpszStringData) - 1;
    }

    void setStringData(StringData* pStringData) {
        // Changes the pointer only. The caller has to take and release the references.
        m_lpszStringData = pStringData ? pStringData->data() : EmptyText();
    }

    static void ReleaseStringData(StringData* pStringData) {
        if (pStringData == NULL) return;
        // A count below 1 is reported and the block left alone rather than freed again.
        if (!RIR_CHECK(pStringData->m_nReferenceCount >= 1)) return;
        if (--pStringData->m_nReferenceCount == 0) dynamicAlloc::free(pStringData);
    }

    static void StringRepeatFill(T* lpszDest, T value, int nCount) {
        for (int i = 0; i < nCount; ++i) lpszDest[i] = value;
    }

private:
    // Keeps every block size within int.
    static const int kMaxLength = 0x3FFFFF00;

    // The const is cast away only to fit the member's type. This text is shared by all empty
    // strings and must not be written to.
    static T* EmptyText() { return const_cast<T*>(reinterpret_cast<const T*>(szNULL)); }

    // R(n): the smallest multiple of 16 that is at least n; -1 when too large.
    static int RoundCapacity(int nLength) { return nLength > kMaxLength ? -1 : (nLength + 15) / 16 * 16; }

    static int SumLength(int nLength, int nMore) {
        // Limits the sum to INT_MAX instead of overflowing; RoundCapacity then turns that into -1.
        return nMore > INT_MAX - nLength ? INT_MAX : nLength + nMore;
    }

    // 8-bit blocks: capacity + 16 bytes; 16-bit blocks: 2 x (capacity + 8).
    static StringData* AllocBlock(StringData* pOld, int nAlloc) {
        if (nAlloc < 0) return NULL;
        // Capacity 16 gives 32 bytes for 8-bit text (12 header, 17 text) and 48 for 16-bit text
        // (12 header, 34 text). At kMaxLength the larger form is 0x7FFFFE10, which still fits an
        // int.
        const int nBytes = sizeof(T) == 1 ? nAlloc + 16 : static_cast<int>(sizeof(T)) * (nAlloc + 8);
        return static_cast<StringData*>(dynamicAlloc::realloc(pOld, nBytes));
    }

    // Cuts a private block's text at nLength (nLength <= capacity).
    static void CutText(StringData* pStringData, int nLength) {
        // Without a known length everything behind the cut is cleared, and the length stays
        // unknown. With a known one only the part that is dropped needs clearing, and a shorter
        // text is left alone.
        if (pStringData->m_nDataLength < 0) {
            StringRepeatFill(pStringData->data() + nLength, T(0), pStringData->m_nAllocLength - nLength);
        } else if (pStringData->m_nDataLength > nLength) {
            StringRepeatFill(pStringData->data() + nLength, T(0), pStringData->m_nDataLength - nLength);
            pStringData->m_nDataLength = nLength;
        }
    }

    // Appends nCount characters at nUsed, the end of this string's own block
    // (or of no block yet), growing the block at least twofold when it is full.
    bool AppendRun(int& nUsed, const T* lpszText, int nCount) {
        if (nCount <= 0) return true;
        // Written as a subtraction so that the sum below cannot overflow.
        if (nCount > kMaxLength - nUsed) return false;
        const int nNeed = nUsed + nCount;
        StringData* pStringData = getStringData();
        if (!pStringData || pStringData->m_nAllocLength < nNeed) {
            const int nAlloc = pStringData ? pStringData->m_nAllocLength : 0;
            // Doubling keeps the total copying linear. From 16 characters with 20 needed it asks
            // for 32, and with 50 needed for 50, which is rounded up to 64.
            int nGrow = nAlloc > kMaxLength / 2 ? kMaxLength : 2 * nAlloc;
            if (nGrow < nNeed) nGrow = nNeed;
            pStringData = PrepareTextBuffer(nGrow);
            if (!pStringData) return false;
        }
        RIR_AllocHelper::CopyObjects(m_lpszStringData + nUsed, lpszText, nCount);
        nUsed = nNeed;
        m_lpszStringData[nUsed] = 0;
        // Must be kept current, because the next growth uses it to decide what to cut.
        pStringData->m_nDataLength = nUsed;
        return true;
    }

    bool IsInsideOwnBlock(const T* p) const {
        StringData* pStringData = getStringData();
        if (!pStringData) return false;
        const uintptr_t first = reinterpret_cast<uintptr_t>(m_lpszStringData);
        // The final NUL position counts as inside. The addresses are compared as integers because
        // ordering pointers to unrelated objects is not defined by the language.
        const uintptr_t last = reinterpret_cast<uintptr_t>(m_lpszStringData + pStringData->m_nAllocLength);
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        return at >= first && at <= last;
    }

    T* m_lpszStringData;  // never null: a block's text or szNULL
};

// ---- free functions ----

template <class T>
chReferenceStringT<T> operator+(const chReferenceStringT<T>& a, const chReferenceStringT<T>& b) {
    // Starts by sharing a's block, and the append then takes a private copy, so a is unchanged. a
    // + a gives the text twice, since result is a different object from both operands.
    chReferenceStringT<T> result(a);
    result += b;
    return result;
}

template <class T>
chReferenceStringT<T> operator+(const chReferenceStringT<T>& a, const T* b) {
    chReferenceStringT<T> result(a);
    result += b;
    return result;
}

template <class T>
chReferenceStringT<T> operator+(const T* a, const chReferenceStringT<T>& b) {
    chReferenceStringT<T> result(a);
    result += b;
    return result;
}

template <class T>
bool operator==(const chReferenceStringT<T>& a, const chReferenceStringT<T>& b) {
    // Lengths are usually stored already, so different ones settle it without reading the text.
    // Strings on the same block compare equal by pointer.
    return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
template <class T>
bool operator==(const chReferenceStringT<T>& a, const T* b) {
    // A null b is reported and compared as an empty text.
    return a.Compare(b) == 0;
}
template <class T>
bool operator==(const T* a, const chReferenceStringT<T>& b) {
    return b.Compare(a) == 0;
}
template <class T>
bool operator!=(const chReferenceStringT<T>& a, const chReferenceStringT<T>& b) {
    return !(a == b);
}
template <class T>
bool operator!=(const chReferenceStringT<T>& a, const T* b) {
    return !(a == b);
}
template <class T>
bool operator!=(const T* a, const chReferenceStringT<T>& b) {
    return !(a == b);
}

template <class T>
chReferenceStringT<T> fmtString(const T* lpszFormat, ...) {
    chReferenceStringT<T> result;
    va_list args;
    va_start(args, lpszFormat);
    // A null format is reported there and gives an empty string.
    result.FormatV(lpszFormat, args);
    va_end(args);
    return result;
}

}  // namespace RIR_StringHelper
