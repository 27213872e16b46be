// The reference-counted string: sharing, blocks, editing, formatting.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rirlib_test_support.h"

using RIR_StringHelper::chReferenceStringT;
using Str = chReferenceStringT<char>;
using Str16 = chReferenceStringT<unsigned short>;
using rirtest::AllocLog;
using rirtest::Reports;
using rirtest::TailIsZero;

namespace {

// A string without a block, such as a new one or one that let go of a shared block, counts as 0.
int Count(const Str& s) {
    auto* block = RIRLibTestAccess::Block(s);
    return block ? block->m_nReferenceCount : 0;
}

// The number of characters the block can hold, not the current length; 0 without a block.
int Capacity(const Str& s) {
    auto* block = RIRLibTestAccess::Block(s);
    return block ? block->m_nAllocLength : 0;
}

std::string Of(const Str& s) { return std::string(static_cast<const char*>(s)); }

// The length is right and nothing is left behind it.
void ExpectSound(const Str& s) {
    // The stored length must agree with the position of the first NUL, as the string keeps both.
    EXPECT_EQ(s.GetLength(), static_cast<int>(strlen(s)));
    EXPECT_TRUE(TailIsZero(s)) << "text behind the end of \"" << Of(s) << "\"";
}

}  // namespace

TEST(rirlibStringTest, CopiesShareOneBlockUntilOneIsWritten) {
    Str s("hello");
    Str t(s);
    EXPECT_EQ(RIRLibTestAccess::Block(s), RIRLibTestAccess::Block(t));
    EXPECT_EQ(Count(s), 2);

    // Writing first gives t a block of its own, so s keeps its text and becomes the sole owner of
    // the old one.
    t += " world";
    EXPECT_EQ(Of(s), "hello");
    EXPECT_EQ(Of(t), "hello world");
    EXPECT_NE(RIRLibTestAccess::Block(s), RIRLibTestAccess::Block(t));
    EXPECT_EQ(Count(s), 1);
    EXPECT_EQ(Count(t), 1);

    // Self-assignment and appending a string to itself change nothing.
    auto* block = RIRLibTestAccess::Block(s);
    Str& alias = s;
    s = alias;
    // Appending the object to itself leaves "hello" and does not double it. AppendTextFrom with
    // the string's own characters does double the text, as the editing cases show.
    s += alias;
    EXPECT_EQ(Of(s), "hello");
    EXPECT_EQ(RIRLibTestAccess::Block(s), block);
    EXPECT_EQ(Count(s), 1);
}

TEST(rirlibStringTest, EveryWriterLeavesTheOtherSharerUnchanged) {
    struct Writer {
        const char* name;
        std::function<void(Str&)> write;
        const char* want;
    };
    // Each entry starts from "abcdef". DeleteLetters(3, 0) shows that a count of 0 means up to the
    // end, and PrepareTextBuffer(2) cuts the text to the two characters asked for.
    const std::vector<Writer> writers = {
        {"Clear", [](Str& s) { s.Clear(); }, ""},
        {"CopyTextFrom", [](Str& s) { s.CopyTextFrom("xy", -1); }, "xy"},
        {"AppendTextFrom", [](Str& s) { s.AppendTextFrom("gh", -1); }, "abcdefgh"},
        {"AppendFromObject", [](Str& s) { s += Str("!"); }, "abcdef!"},
        {"+= char", [](Str& s) { s += 'z'; }, "abcdefz"},
        {"Replace", [](Str& s) { s.Replace("cd", "X"); }, "abXef"},
        {"RemoveAt", [](Str& s) { s.RemoveAt(1, 2); }, "adef"},
        {"DeleteLetters", [](Str& s) { s.DeleteLetters(3, 0); }, "abc"},
        {"Format", [](Str& s) { s.Format("%d", 42); }, "42"},
        {"PrepareTextBuffer", [](Str& s) { s.PrepareTextBuffer(2); }, "ab"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        Str s("abcdef");
        Str t(s);
        w.write(t);
        EXPECT_EQ(Of(s), "abcdef");
        // The writer has to give up its share of the old block exactly once; otherwise the block
        // would leak or be freed under s.
        EXPECT_EQ(Count(s), 1);
        EXPECT_EQ(Of(t), w.want);
        // Holds for Clear as well, where t ends up without a block.
        EXPECT_NE(RIRLibTestAccess::Block(s), RIRLibTestAccess::Block(t));
        ExpectSound(s);
        ExpectSound(t);
    }
}

TEST(rirlibStringTest, PrivateCopyOfASharedBlockDropsTheOldTail) {
    Str s("abcdef");
    Str t(s);
    // The shared block has six characters, and two are wanted. If the private copy took over all
    // six, "cdef" would remain behind the new end and the append could expose it.
    s = "xy";
    s += 'z';
    EXPECT_EQ(Of(s), "xyz");
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_TRUE(TailIsZero(s));
    EXPECT_EQ(Of(t), "abcdef");
}

TEST(rirlibStringTest, BlockSizes) {
    struct Row {
        int n;
        int capacity;
        int bytes;
    };
    // Capacity is rounded up to a multiple of 16 and is at least 16, even for 0 and -1. The byte
    // size is the capacity plus 16: a request for 17 gives 32 characters and 48 bytes.
    const Row rows[] = {{-1, 16, 32}, {0, 16, 32}, {1, 16, 32}, {16, 16, 32}, {17, 32, 48}, {33, 48, 64}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        AllocLog log;
        Str s;
        ASSERT_NE(s.PrepareTextBuffer(row.n), nullptr);
        auto blocks = log.Of(host::AllocOp::StringBlock);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].bytes, row.bytes);
        // A null pointer in the request marks a new block, not the resizing of an old one.
        EXPECT_EQ(blocks[0].ptr, nullptr);
        EXPECT_EQ(Capacity(s), row.capacity);
        EXPECT_EQ(Count(s), 1);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_TRUE(TailIsZero(s));
    }

    // 16-bit blocks are 2 x (capacity + 8) bytes.
    for (int n : {3, 17}) {
        SCOPED_TRACE(n);
        AllocLog log;
        // The vector holds n letters and then a terminator, which the append needs because a
        // length of -1 means up to the NUL.
        std::vector<unsigned short> text(static_cast<size_t>(n), 0x4E2D);
        text.push_back(0);
        Str16 w;
        EXPECT_TRUE(w.IsEmpty());
        w.AppendTextFrom(text.data(), -1);
        auto blocks = log.Of(host::AllocOp::StringBlock);
        ASSERT_EQ(blocks.size(), 1u);
        const int capacity = n <= 16 ? 16 : 32;
        // For n = 3 this is 2 x (16 + 8) = 48 bytes, for n = 17 it is 2 x (32 + 8) = 80.
        EXPECT_EQ(blocks[0].bytes, 2 * (capacity + 8));
        EXPECT_EQ(w.GetLength(), n);
        EXPECT_EQ(w[n - 1], 0x4E2D);
        EXPECT_FALSE(w.IsEmpty());
        EXPECT_TRUE(TailIsZero(w));
    }
}

TEST(rirlibStringTest, GrowingAPrivateBlockReallocatesIt) {
    Str s("abc");
    // Started after s has its block, so the log holds nothing but the request made by the append.
    AllocLog log;
    s += "0123456789abcdefghij";  // 23 characters: capacity 32
    auto blocks = log.Of(host::AllocOp::StringBlock);
    ASSERT_EQ(blocks.size(), 1u);
    // The old block is passed along for resizing, which is allowed because no other string shares
    // it.
    EXPECT_NE(blocks[0].ptr, nullptr);
    EXPECT_EQ(blocks[0].bytes, 48);
    EXPECT_EQ(Capacity(s), 32);
    EXPECT_EQ(Of(s), "abc0123456789abcdefghij");
    ExpectSound(s);
}

TEST(rirlibStringTest, PrivateCopyWithoutResizeKeepsTheText) {
    struct Row {
        const char* name;
        int prepared;  // capacity made before sharing
        const char* text;
        int capacity;
    };
    // Asking for 40 gives a capacity of 48. The private copy is sized by the text, not by the old
    // block: 20 characters need 32, an empty text gets the minimum of 16.
    const Row rows[] = {{"empty", 40, "", 16}, {"20 characters", 40, "abcdefghijklmnopqrst", 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Str s;
        s.PrepareTextBuffer(row.prepared);
        s.AppendTextFrom(row.text, -1);
        Str t(s);
        // With -1 the call asks for a private buffer and leaves the text as it is.
        ASSERT_NE(s.PrepareTextBuffer(-1), nullptr);
        EXPECT_EQ(Capacity(s), row.capacity);
        EXPECT_EQ(Count(s), 1);
        EXPECT_EQ(Of(s), row.text);
        // The other string stays on the original, larger block.
        EXPECT_EQ(Capacity(t), 48);
    }
}

TEST(rirlibStringTest, ClearKeepsAPrivateBlockAndLetsGoOfAShared) {
    Str s("abcdef");
    auto* block = RIRLibTestAccess::Block(s);
    s.Clear();
    // A sole owner keeps its block for later use, so clearing costs no new allocation.
    EXPECT_EQ(RIRLibTestAccess::Block(s), block);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_TRUE(TailIsZero(s));

    Str a("abc");
    Str b(a);
    b.Clear();
    // A shared block cannot be wiped, so b drops its share and points to the common empty text,
    // which can still be read as a C string.
    EXPECT_EQ(RIRLibTestAccess::Block(b), nullptr);
    EXPECT_EQ(RIRLibTestAccess::Text(b), RIR_StringHelper::szNULL);
    EXPECT_EQ(Of(a), "abc");
    EXPECT_EQ(Count(a), 1);
}

TEST(rirlibStringTest, LastReleaseFreesTheBlock) {
    // The log encloses the scope, so it sees the release made by the last of the three
    // destructors. One request and one free mean that all three strings used the same block.
    AllocLog log;
    {
        Str s("abc");
        Str t(s);
        Str u;
        u = t;
    }
    EXPECT_EQ(log.Of(host::AllocOp::StringBlock).size(), 1u);
    EXPECT_EQ(log.Of(host::AllocOp::StringFree).size(), 1u);
}

TEST(rirlibStringTest, EditingCases) {
    struct Row {
        const char* name;
        const char* start;
        std::function<void(Str&)> edit;
        const char* want;
        // When set, this must be the only report the edit makes; null demands that there is none.
        const char* report;  // condition reported once, or null
    };
    // The letter functions take their index in bytes but count in letters: MidLetters(1, 2)
    // returns three bytes, the two-byte letter and b. RemoveAt counts bytes, so RemoveAt(2, 1)
    // cuts the letter in half, reports it and still leaves 0xB0 behind.
    const char* kTwoByte = "a\260\241bc";  // a, one two-byte letter (0xB0 0xA1), b, c
    // Several edits read from the string they change. Replacing "a" in "abca" by the text at s +
    // 1, "bca", must give bca + bc + bca, so the source has to stay intact until the result is
    // complete. Appending three characters to a text of 15 outgrows the capacity of 16, so the
    // source position must survive the move to a bigger block. Matches do not overlap: "aaaaa"
    // holds two of "aa" and one "a" is left.
    const std::vector<Row> rows = {
        {"Replace", "xabx", [](Str& s) { s.Replace("ab", "abab"); }, "xababx", nullptr},
        {"Replace every", "banana", [](Str& s) { s.Replace("a", "o"); }, "bonono", nullptr},
        {"Replace by nothing", "banana", [](Str& s) { s.Replace("an", ""); }, "ba", nullptr},
        {"Replace none", "banana", [](Str& s) { s.Replace("x", "y"); }, "banana", nullptr},
        {"Replace empty old", "banana", [](Str& s) { s.Replace("", "y"); }, "banana", "nOldTextLen > 0"},
        {"Replace null", "banana", [](Str& s) { s.Replace(nullptr, "y"); }, "banana",
         "lpszOldText != NULL && lpszNewText != NULL"},
        {"Replace own text", "abab", [](Str& s) { s.Replace(s, "x"); }, "x", nullptr},
        {"Replace by a text inside the string", "abca", [](Str& s) { s.Replace("a", s + 1); }, "bcabcbca",
         nullptr},
        {"Replace overlapping", "aaaaa", [](Str& s) { s.Replace("aa", "b"); }, "bba", nullptr},
        {"Replace two-byte letters", "\260\241\260\241", [](Str& s) { s.Replace("\241\260", "x"); },
         "\260\241\260\241", nullptr},
        {"DeleteLetters to end", "abcdef", [](Str& s) { s.DeleteLetters(2, 0); }, "ab", nullptr},
        {"DeleteLetters", "abcdef", [](Str& s) { s.DeleteLetters(1, 2); }, "adef", nullptr},
        {"DeleteLetters beyond", "abcdef", [](Str& s) { s.DeleteLetters(4, 9); }, "abcd", nullptr},
        {"DeleteLetters at end", "abcdef", [](Str& s) { s.DeleteLetters(6, 1); }, "abcdef", nullptr},
        {"DeleteLetters after end", "abcdef", [](Str& s) { s.DeleteLetters(7, 1); }, "abcdef",
         "iIndex >= 0 && iIndex <= GetLength()"},
        {"DeleteLetters negative", "abcdef", [](Str& s) { s.DeleteLetters(-1, 1); }, "abcdef",
         "iIndex >= 0 && iIndex <= GetLength()"},
        {"DeleteLetters two-byte", kTwoByte, [](Str& s) { s.DeleteLetters(1, 1); }, "abc", nullptr},
        {"MidLetters", "abcdef", [](Str& s) { s = s.MidLetters(1, 3); }, "bcd", nullptr},
        {"MidLetters beyond", "abcdef", [](Str& s) { s = s.MidLetters(1, 10); }, "bcdef", nullptr},
        {"MidLetters at end", "abcdef", [](Str& s) { s = s.MidLetters(6, 1); }, "", nullptr},
        {"MidLetters none", "abcdef", [](Str& s) { s = s.MidLetters(2, 0); }, "", nullptr},
        {"MidLetters after end", "abcdef", [](Str& s) { s = s.MidLetters(7, 1); }, "",
         "iFirst >= 0 && nCount >= 0 && iFirst <= GetLength()"},
        {"MidLetters negative count", "abcdef", [](Str& s) { s = s.MidLetters(1, -1); }, "",
         "iFirst >= 0 && nCount >= 0 && iFirst <= GetLength()"},
        {"MidLetters two-byte", kTwoByte, [](Str& s) { s = s.MidLetters(1, 2); }, "\260\241b", nullptr},
        // A lead byte without a trail byte after it is a letter of its own ("\2601" is 0xB0 '1').
        {"DeleteLetters lone lead byte", "a\2601bc", [](Str& s) { s.DeleteLetters(1, 1); }, "a1bc", nullptr},
        {"DeleteLetters lead byte before 0x7F", "\260\177x", [](Str& s) { s.DeleteLetters(0, 1); }, "\177x",
         nullptr},
        {"DeleteLetters lead byte before 0xFF", "\260\377x", [](Str& s) { s.DeleteLetters(0, 1); }, "\377x",
         nullptr},
        {"MidLetters lone lead byte", "a\26012", [](Str& s) { s = s.MidLetters(1, 2); }, "\2601", nullptr},
        {"MidLetters inside a letter", kTwoByte, [](Str& s) { s = s.MidLetters(2, 1); }, "\241b",
         "!chIsTrailbyte(m_lpszStringData, lpszCopyFrom)"},
        {"RemoveAt", "abcdef", [](Str& s) { s.RemoveAt(1, 2); }, "adef", nullptr},
        {"RemoveAt beyond", "abcdef", [](Str& s) { s.RemoveAt(4, 10); }, "abcd", nullptr},
        {"RemoveAt nothing", "abcdef", [](Str& s) { s.RemoveAt(0, 0); }, "abcdef", nullptr},
        {"RemoveAt at end", "abcdef", [](Str& s) { s.RemoveAt(6, 1); }, "abcdef", nullptr},
        {"RemoveAt after end", "abcdef", [](Str& s) { s.RemoveAt(7, 1); }, "abcdef",
         "iIndex >= 0 && iIndex <= GetLength()"},
        {"RemoveAt negative count", "abcdef", [](Str& s) { s.RemoveAt(1, -1); }, "abcdef", "nCount >= 0"},
        {"RemoveAt inside a letter", kTwoByte, [](Str& s) { s.RemoveAt(2, 1); }, "a\260bc",
         "!chIsTrailbyte(m_lpszStringData, lpszRemoveFrom)"},
        {"CopyTextFrom", "abcdef", [](Str& s) { s.CopyTextFrom("xyz", 2); }, "xy", nullptr},
        {"CopyTextFrom short source", "abcdef", [](Str& s) { s.CopyTextFrom("xy", 5); }, "xy", nullptr},
        {"CopyTextFrom longer", "ab", [](Str& s) { s.CopyTextFrom("0123456789abcdefghij", -1); },
         "0123456789abcdefghij", nullptr},
        {"CopyTextFrom 0", "abcdef", [](Str& s) { s.CopyTextFrom("xyz", 0); }, "", nullptr},
        {"CopyTextFrom empty", "abcdef", [](Str& s) { s.CopyTextFrom("", 3); }, "", nullptr},
        {"CopyTextFrom null", "abcdef", [](Str& s) { s.CopyTextFrom(nullptr, 3); }, "", nullptr},
        {"CopyTextFrom own text", "abcdef", [](Str& s) { s.CopyTextFrom(s, 2); }, "abcdef", nullptr},
        {"CopyTextFrom inside own text", "abcdef", [](Str& s) { s.CopyTextFrom(s + 2, -1); }, "cdef",
         nullptr},
        {"AppendTextFrom own text", "abcdef", [](Str& s) { s.AppendTextFrom(s, -1); }, "abcdefabcdef",
         nullptr},
        {"AppendTextFrom inside own text, growing", "0123456789abcde",
         [](Str& s) { s.AppendTextFrom(s + 10, 3); }, "0123456789abcdeabc", nullptr},
        {"append NUL", "abc", [](Str& s) { s += '\0'; }, "abc", nullptr},
    };
    for (const Row& row : rows) {
        // Alone, and with a second string sharing the block.
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (shared ? " (shared)" : ""));
            Str s(row.start);
            Str other;
            // Assigned before the edit, so the edit finds a block with two owners and must not
            // write into it.
            if (shared) other = s;
            Reports reports;
            row.edit(s);
            EXPECT_EQ(Of(s), row.want);
            ExpectSound(s);
            if (row.report) {
                EXPECT_EQ(reports.Conditions(), std::vector<std::string>{row.report});
            } else {
                // The message is built just on failure, when there is at least one condition, so
                // index 0 exists then.
                EXPECT_EQ(reports.Count(), 0) << reports.Conditions()[0];
            }
            if (shared) {
                // Whatever the edit did, even a refused one, the other owner keeps the starting
                // text.
                EXPECT_EQ(Of(other), row.start);
            }
        }
    }
}

// The result is built in one pass whose block grows geometrically, not
// once for each occurrence.
TEST(rirlibStringTest, ReplaceOfManyOccurrencesGrowsTheResultGeometrically) {
    std::string text, want;
    for (int i = 0; i < 20000; ++i) {
        // Every second character is a match, so the 40000 characters hold 20000 of them and the
        // result is twice as long.
        text += "a-";
        want += "<b>-";
    }
    Str s(text.c_str());
    // Doubling from 16 reaches 131072 after 13 steps, the first size above 80000. With the first
    // block that makes 14 requests.
    AllocLog log;
    s.Replace("a", "<b>");
    EXPECT_EQ(Of(s), want);
    ExpectSound(s);
    // 80000 characters in doublings from the first run: 14 blocks at most.
    EXPECT_LE(log.Of(host::AllocOp::StringBlock).size(), 14u);
}

TEST(rirlibStringTest, ReplaceWithoutMemoryLeavesTheString) {
    Str s("banana");
    AllocLog log;
    // Refused after s has its block, so the request for the result is the one that fails.
    log.Refuse(host::AllocOp::StringBlock);
    Reports reports;
    s.Replace("a", "o");
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"pNewStringData != NULL"});
    // The result is built apart from the old text, which is why a failure can leave it whole.
    EXPECT_EQ(Of(s), "banana");
}

TEST(rirlibStringTest, IndexOutOfRangeIsReportedAndReadsNul) {
    const Str s("abc");
    EXPECT_EQ(s[2], 'c');
    Reports reports;
    // Index 3 equals the length. It is reported like -1, although a terminator is stored there.
    EXPECT_EQ(s[3], '\0');
    EXPECT_EQ(s[-1], '\0');
    EXPECT_EQ(reports.Count(), 2);
}

TEST(rirlibStringTest, ComparisonAndConcatenation) {
    const Str abc("abc");
    EXPECT_TRUE(abc == Str("abc"));
    EXPECT_TRUE(abc != Str("ABC"));
    EXPECT_TRUE(abc != Str("abcd"));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc != "ab");
    // The second template argument selects case: false ignores it, true tells "ABC" and "abc"
    // apart.
    EXPECT_EQ((RIR_StringHelper::uCTextHelper<char, false>::chStrcmp("ABC", "abc")), 0);
    EXPECT_NE((RIR_StringHelper::uCTextHelper<char, true>::chStrcmp("ABC", "abc")), 0);
    EXPECT_LT(abc.Compare("abd"), 0);

    EXPECT_EQ(Of(abc + Str("de")), "abcde");
    EXPECT_EQ(Of(abc + "de"), "abcde");
    EXPECT_EQ(Of("de" + abc), "deabc");
    EXPECT_EQ(Of(abc + abc), "abcabc");
    // The concatenations return new strings and must leave their operands alone, even when both
    // sides are the same object.
    EXPECT_EQ(Of(abc), "abc");
}

TEST(rirlibStringTest, FindStepsLetterByLetter) {
    // 0xB0 'A' is one letter; the 'A' inside it is not a match.
    const char* text = "\260AA";
    // The search skips two bytes for the first letter and finds the second 'A', at offset 2. A
    // search byte by byte would stop at offset 1.
    EXPECT_EQ((RIR_StringHelper::uCTextHelper<char, true>::chFind(text, "A")), text + 2);
    EXPECT_EQ((RIR_StringHelper::uCTextHelper<char, true>::chFind("abc", "x")), nullptr);
    // A lead byte before a byte that cannot trail it is one letter: the '1' is found.
    const char* lone = "\2601";
    EXPECT_EQ((RIR_StringHelper::uCTextHelper<char, true>::chFind(lone, "1")), lone + 1);
    // A lead byte at the end of the text does not step over the NUL.
    const char* end = "a\xB0";
    EXPECT_EQ(RIR_StringHelper::chStrinc(end + 1), end + 2);
    // Stepping from the NUL stays on it, so a loop over letters cannot run past the end.
    EXPECT_EQ(RIR_StringHelper::chStrinc(end + 2), end + 2);
}

namespace {

// Packs its arguments into a va_list, the form the estimate takes them in.
int Estimate(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = RIR_StringHelper::chGetFormattedLength(fmt, args);
    va_end(args);
    return n;
}

}  // namespace

TEST(rirlibStringTest, LengthEstimates) {
    // Two 16-bit characters are estimated at 4, two bytes for each, with both %S and %ls.
    const unsigned short wide[] = {'a', 'b', 0};
    struct Row {
        const char* name;
        std::function<int()> estimate;
        int want;
        // Conversions the estimate does not support are reported but still give a number: %I64d
        // counts as 32, and an unknown or cut-off conversion adds nothing.
        int reports;
    };
    // The estimate is an upper guess made of fixed amounts. An integer counts 32, so "%s=%d" with
    // "ab" gives 2 + 1 + 32 = 35. %f takes 312 plus the precision, hence 314 for "%.2f". Width and
    // precision are added where that is more: "%10.30d" gives 40. A null %s counts as the 6
    // characters of "(null)", and an empty one as 1.
    const std::vector<Row> rows = {
        {"%s=%d", [] { return Estimate("%s=%d", "ab", 5); }, 35, 0},
        {"%5.1s", [] { return Estimate("%5.1s", "abc"); }, 5, 0},
        {"%.2f", [] { return Estimate("%.2f", 1.5); }, 314, 0},
        {"null %s", [] { return Estimate("%s", static_cast<const char*>(nullptr)); }, 6, 0},
        {"empty %s", [] { return Estimate("%s", ""); }, 1, 0},
        {"%%", [] { return Estimate("100%%"); }, 4, 0},
        {"two-byte letter", [] { return Estimate("\xB0\xA1"); }, 2, 0},
        {"lone lead byte before %d", [] { return Estimate("\xB0%d", 7); }, 33, 0},
        {"UTF-8 before %d %s", [] { return Estimate("\xE4\xB8\xAD%d %s", 7, "xyz"); }, 39, 0},
        {"%c", [] { return Estimate("%c", 'x'); }, 2, 0},
        {"%#x", [] { return Estimate("%#x", 255); }, 34, 0},
        {"%-8s", [] { return Estimate("%-8s", "ab"); }, 8, 0},
        {"%10.30d", [] { return Estimate("%10.30d", 1); }, 40, 0},
        {"%ld %p", [] { return Estimate("%ld %p", 1L, static_cast<void*>(nullptr)); }, 65, 0},
        {"%5.200g", [] { return Estimate("%5.200g", 1.0); }, 205, 0},
        {"%Lf %s", [] { return Estimate("%Lf %s", 1.0L, "abc"); }, 316, 0},
        {"%*d then %s", [] { return Estimate("%*d%s", 5, 3, "abc"); }, 35, 0},
        {"%.*s", [] { return Estimate("%.*s", 2, "abcdef"); }, 6, 0},
        {"%S", [wide] { return Estimate("%S", wide); }, 4, 0},
        {"%ls", [wide] { return Estimate("%ls", wide); }, 4, 0},
        {"%hS", [] { return Estimate("%hS", "abc"); }, 3, 0},
        {"%n",
         [] {
             // The argument has to be a valid int pointer, and it adds nothing to the length, so
             // just the 2 characters of "ab" count.
             int n = 0;
             return Estimate("ab%n", &n);
         },
         2, 0},
        {"%I64d", [] { return Estimate("%I64d", 1LL); }, 32, 1},
        {"unknown conversion", [] { return Estimate("a%yb"); }, 2, 1},
        {"trailing %", [] { return Estimate("ab%"); }, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reports reports;
        EXPECT_EQ(row.estimate(), row.want);
        EXPECT_EQ(reports.Count(), row.reports);
    }
}

TEST(rirlibStringTest, FormatEqualsSnprintf) {
    struct Row {
        const char* name;
        std::function<void(Str&, char*, size_t)> both;
    };
    // The name doubles as the format string. The arguments are stored by value and handed to both
    // formatters, which must then agree on every character.
    auto row = [](const char* name, auto... args) {
        return Row{name, [name, args...](Str& s, char* buf, size_t size) {
                       s.Format(name, args...);
                       snprintf(buf, size, name, args...);
                   }};
    };
    // Declared before the rows because one stores its character pointer and another its address,
    // so it has to live until the loop is done.
    const std::string longText(100, 'q');
    const std::vector<Row> rows = {
        row("%s=%d", "ab", 5),
        row("%d %s %d %s", 1, "x", -22, "yy"),
        row("%5.1s|%-6d|%x|%o", "abc", 42, 255u, 8u),
        row("%.2f and %s and %e", 3.14159, "pi", 2.5e10),
        row("%c%c%c%%", 'a', 'b', 'c'),
        row("%ld %lu %s", -123456789L, 99UL, "z"),
        row("[%10s][%-10s]", "r", "l"),
        row("%s", longText.c_str()),
        row("%p", static_cast<const void*>(&longText)),
        row("%g|%G|%5.3f", 0.0001, 1e20, -1.5),
        row("no conversion"),
        // UTF-8 right before a conversion: its last byte is a lead byte with a '%' after it.
        row("\xE4\xB8\xAD%d %s", 7, "x"),
        row("\xE4\xB8\xAD\xE6\x96\x87%s|%5d|%c", "\xE5\x90\x8D", -3, 'z'),
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The old text is longer than most results, so characters it left behind would be caught
        // by the check of the tail.
        Str s("previous text that is longer than most of the results");
        char buf[512];
        Reports reports;
        r.both(s, buf, sizeof buf);
        EXPECT_EQ(Of(s), buf);
        // No report also means that the estimate was large enough for each of these formats.
        EXPECT_EQ(reports.Count(), 0);
        ExpectSound(s);
    }
}

TEST(rirlibStringTest, OutputLongerThanTheEstimateIsKeptWhole) {
    // A '*' width is not counted by the estimate (32 for %d).
    Str s;
    Reports reports;
    // The estimate is 32 + 1 + 3 = 36, while the output takes 40 + 1 + 3 = 44. The overrun is
    // reported, yet the text must arrive complete.
    s.Format("%*d|%s", 40, 7, "end");
    char buf[64];
    snprintf(buf, sizeof buf, "%*d|%s", 40, 7, "end");
    EXPECT_EQ(Of(s), buf);
    EXPECT_EQ(s.GetLength(), 44);
    ExpectSound(s);
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"nActualSize <= nMaxLen && nActualSize >= 0"});
}

TEST(rirlibStringTest, FormatMayReadTheStringItself) {
    Str s("abc");
    // Both arguments point into the buffer of s itself, so the old text may not be overwritten or
    // released before the output is finished.
    s.Format("%s-%s-%d", static_cast<const char*>(s), static_cast<const char*>(s), 1);
    EXPECT_EQ(Of(s), "abc-abc-1");

    EXPECT_EQ(Of(RIR_StringHelper::fmtString("%s:%d", "x", 3)), "x:3");

    Reports reports;
    // A null format is reported and leaves the string as it was.
    s.Format(nullptr);
    EXPECT_EQ(Of(s), "abc-abc-1");
    EXPECT_EQ(reports.Conditions(), std::vector<std::string>{"lpszFormat != NULL"});
}

TEST(rirlibStringTest, FailedAllocationLeavesTheStringAsItWas) {
    Str s("abc");
    // Sharing the block forces both t += and PrepareTextBuffer on s to ask for a new one, even
    // though the capacity would do.
    Str t(s);
    AllocLog log;
    log.Refuse(host::AllocOp::StringBlock);
    Reports reports;
    t += "def";
    EXPECT_EQ(s.PrepareTextBuffer(0), nullptr);
    Str u;
    // u has no block yet, so this assignment needs one too. That makes the third refused request.
    u = "xyz";
    EXPECT_EQ(reports.Conditions(), (std::vector<std::string>(3, "pNewStringData != NULL")));
    EXPECT_EQ(Of(t), "abc");
    EXPECT_EQ(Of(s), "abc");
    EXPECT_EQ(RIRLibTestAccess::Block(s), RIRLibTestAccess::Block(t));
    // A string may give up its share just when the new block is there; otherwise a failure would
    // lose the text or leave a wrong count.
    EXPECT_EQ(Count(s), 2);
    EXPECT_TRUE(u.IsEmpty());
}
