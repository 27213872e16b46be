// Hostile documents in their public forms, and the parse action over files.
#include "XmlBrowserAction.h"
#include "host_test.h"
#include "xml_test_support.h"

using namespace xbtest;

namespace {

// Feeds the parser documents built to exhaust memory, overflow the stack or split a character, and
// expects either an error code with no record or a result of bounded size. The documents go
// through Parse, which returns the record and writes the code through its pointer argument. The
// last test takes the route of real files instead: CXMLParseAction gets a path, Exec reads and
// parses it, and TakeoutData hands the record over.
class HostileObjects : public host::testkit::HostTest {};

// Each level names the one below it ten times, so lol9 stands for 10^9 copies of "lol", about 3 GB
// if expanded. The root name lolz matches no object type.
const std::string kLaughs =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
    " <!ELEMENT lolz (#PCDATA)>\n"
    " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
    " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
    " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
    " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
    " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
    " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
    "]>\n<lolz>&lol9;</lolz>\n";

// The lead byte gives the length n, and the n - 1 bytes after it must look like 10xxxxxx. For e2
// 82 ac, 0xe2 >> 4 is 14, so n is 3. A stray continuation byte gives n = 0 and fails; an empty
// string passes.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test comes before the inner loop, so s[i + k] stays inside the string when
        // the last character is cut short.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST_F(HostileObjects, BillionLaughsExpandsNothingAndHasNoType) {
    int code = -1;
    Parsed p = Parse(kLaughs, &code);
    EXPECT_EQ(XB_PARSE_NO_TYPE, code);
    EXPECT_EQ(nullptr, p.get());
    // Counted before the second parse, whose document carries the same DOCTYPE.
    EXPECT_EQ(1, host::testkit::CountSeen("log 39 4 \"DTD ignored\"")) << host::testkit::Transcript();

    // The same entities in a typed object stay their literal text.
    std::string typed = kLaughs.substr(0, kLaughs.find("<lolz>")) +
                        "<TextScreen><Title>&lol9;</Title><Text>&lol9; &amp; &#65;</Text></TextScreen>";
    p = Parse(typed, &code);
    ASSERT_EQ(0, code);
    EXPECT_EQ("&lol9;", Record<XBTextScreenData>(p)->m_attr.m_strTitle);
    // The predefined &amp; and the character reference &#65; are still decoded; just the entities
    // declared in the DTD stay as written.
    EXPECT_EQ("&lol9; & A", Record<XBTextScreenData>(p)->m_strText);
}

TEST_F(HostileObjects, DeepNestingAndHugeTextsAreBounded) {
    const int depth = 100000;
    // Code that recursed once per element would need 100000 nested calls here. Under a typed root
    // the unknown elements are ignored; alone, the root "a" has no type.
    const std::string open = Repeat("<a>", depth), close = Repeat("</a>", depth);
    int code = -1;
    Parsed p = Parse("<TextScreen><Text>t</Text>" + open + close + "</TextScreen>", &code);
    EXPECT_EQ(0, code);
    p = Parse(open + close, &code);
    EXPECT_EQ(XB_PARSE_NO_TYPE, code);

    const std::string mib(1 << 20, 'x');
    p = Parse("<TextScreen><Text>" + mib + "</Text></TextScreen>", &code);
    EXPECT_EQ(XB_PARSE_TOO_LONG, code);
    EXPECT_EQ(nullptr, p.get());
    // Formatted text has no limit of its own: the line is kept whole.
    p = Parse("<FormattedTextScreen><Line>" + mib + "</Line></FormattedTextScreen>", &code);
    ASSERT_EQ(0, code);
    EXPECT_EQ(mib, Items(Record<XBFormattedTextData>(p)->m_listHeader)[0]->m_strText);
}

TEST_F(HostileObjects, MenuTitleIsCutOnACharacterBoundary) {
    struct Case {
        std::string title;
        size_t size;
    };
    // The limit is 256 bytes. 85 characters of 3 bytes make 255, 128 of 2 bytes make exactly 256,
    // and 1 + 63 * 4 makes 253. A title of exactly 256 bytes is kept whole.
    const Case cases[] = {
        {Repeat("\xe2\x82\xac", 100), 255},      // 3-byte characters: 256 is inside one
        {Repeat("\xc3\xa9", 150), 256},          // 2-byte characters end at 256
        {"a" + Repeat("\xf0\x9f\x98\x80", 75), 253},  // 4-byte characters after one byte
        {std::string(256, 't'), 256},
    };
    for (const Case& c : cases) {
        int code = -1;
        Parsed p = Parse("<TextMenu><Title>" + c.title + "</Title><MenuItem><Prompt>P</Prompt></MenuItem></TextMenu>",
                         &code);
        ASSERT_EQ(0, code);
        const std::string& title = Record<XBTextMenuData>(p)->m_attr.m_strTitle;
        EXPECT_EQ(c.size, title.size());
        EXPECT_TRUE(ValidUtf8(title));
        // rfind with position 0 can match just at the start, so this proves that the kept title is
        // a prefix of the given one.
        EXPECT_EQ(0u, c.title.rfind(title, 0));
    }
}

TEST_F(HostileObjects, TheActionReadsItsFileAndKeepsTheResultUntilTakenOut) {
    WriteFile("/tmp/obj.xml", "<TextMenu><MenuItem><Prompt>P</Prompt></MenuItem></TextMenu>");
    WriteFile("/tmp/bad.xml", "<TextMenu>");
    struct Case {
        const char* path;
        int code;
    };
    // Code 1 covers both a missing file and a null path, and code 2 a file that was read but is
    // not well-formed, here an unclosed root.
    for (const Case& c : {Case{"/tmp/obj.xml", 0}, Case{"/tmp/missing.xml", 1}, Case{"/tmp/bad.xml", 2},
                          Case{nullptr, 1}}) {
        SCOPED_TRACE(c.path ? c.path : "null");
        CXMLParseAction action(c.path);
        EXPECT_EQ(9, action.GetRequestType());
        EXPECT_EQ(LOAD_OPT_PARSE, action.GetLoadActionType());
        EXPECT_EQ(c.code == 0, action.Exec());
        EXPECT_EQ(c.code, action.GetErrorCode());
        EXPECT_EQ(c.path ? c.path : "", *action.GetFileName());
        XMLParseData* data = action.TakeoutData();
        EXPECT_EQ(c.code == 0, data != nullptr);
        if (data) {
            EXPECT_EQ(XMT_TEXTMENU, data->m_eType);
        }
        // Taking the record out passes its ownership to the caller, so a second call must find
        // nothing. The release below also runs for the failed cases, with null.
        EXPECT_EQ(nullptr, action.TakeoutData());
        ReleaseParseData(data);
    }
    // A result never taken out goes with the action.
    CXMLParseAction kept("/tmp/obj.xml");
    EXPECT_TRUE(kept.Exec());
    ReleaseParseData(nullptr);
    ReleaseStatusData(nullptr);
}

}  // namespace
