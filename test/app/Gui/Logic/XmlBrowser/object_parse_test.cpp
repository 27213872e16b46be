// Objects written by hand from the object vocabulary, each with the code it
// gives and the fields that show the rule it probes. Every row runs under
// LeakSanitizer, so a failure path that forgets a record fails the binary.
#include <climits>
#include <functional>

#include "host_test.h"
#include "xml_test_support.h"

using namespace xbtest;

namespace {

// Checks the object parser against small documents, mostly built by the helpers below, which wrap
// a root element around the part under test. The main test walks a table of rows: each document is
// parsed, its code compared, and for a success the type is checked before an optional callback
// looks into the record. The remaining tests cover what fits the table badly, such as local image
// paths, softkey types, log lines and the choice among repeated children. Records are reached
// through Record and Items, which need the type to match what was parsed.
class ObjectParse : public host::testkit::HostTest {};

// The attrs text is pasted straight after the root name, so it must begin with a space, as in "
// Beep=\"no\"". The more text follows the items, which lets a row add softkeys or an extra item
// without changing the count in items.
std::string Menu(int items, const std::string& attrs = "", const std::string& more = "") {
    return "<TavrionIPPhoneTextMenu" + attrs + "><Title>T</Title>" +
           Repeat("<MenuItem><Prompt>P</Prompt><URI>http://s/x</URI></MenuItem>", items) + more +
           "</TavrionIPPhoneTextMenu>";
}
// The text goes in unescaped, so a caller has to pass valid XML content. The length of plain text
// is then exactly what the parser measures.
std::string TextScreen(const std::string& text, const std::string& attrs = "") {
    return "<TavrionIPPhoneTextScreen" + attrs + "><Title>T</Title><Text>" + text +
           "</Text></TavrionIPPhoneTextScreen>";
}
std::string Status(const std::string& attrs, const std::string& body) {
    return "<TavrionIPPhoneStatus" + attrs + ">" + body + "</TavrionIPPhoneStatus>";
}
std::string Config(int items) {
    return "<TavrionIPPhoneConfiguration>" + Repeat("<Item>a.b = 1</Item>", items) + "</TavrionIPPhoneConfiguration>";
}
std::string Image(const std::string& url, const std::string& more = "") {
    return "<TavrionIPPhoneImageScreen><Image>" + url + "</Image>" + more + "</TavrionIPPhoneImageScreen>";
}
// A filled URL is built in, so the rows about a missing, empty or blank URL write out their whole
// document instead.
std::string Input(const std::string& attrs, const std::string& body) {
    return "<TavrionIPPhoneInputScreen" + attrs + "><URL>http://s/in</URL>" + body + "</TavrionIPPhoneInputScreen>";
}

using Check = std::function<void(const Parsed&)>;
struct Row {
    const char* what;
    std::string doc;
    // As the rows show, 2 is malformed or empty input, 3 too many menu items or too much text, 4 a
    // root in the wrong letter case or a menu without usable prompts, 6 a missing Text, 7 an empty
    // Text, and 9 the other rejections.
    int code;
    int type;  // of a parsed result
    // Called just for a row with code 0, after the record is known to exist; nullptr means that
    // code and type are enough.
    Check check;
};

XBTextMenuData* MenuOf(const Parsed& p) { return Record<XBTextMenuData>(p); }

TEST_F(ObjectParse, TableOfObjects) {
    const std::string text2000(2000, 'x');
    // MyFormattedTextScreen also ends in TextScreen, so the longer suffix has to be tried first.
    // Limits come in pairs, one row at the limit and one just past it: 30 and 31 menu items, 2000
    // and 2001 bytes, 1000 and 1001 configuration items. Items without a prompt are not counted,
    // so 30 good ones plus a bad one still pass.
    const Row rows[] = {
        // Roots: suffix in the table's order, letter case kept, any prefix.
        {"FormattedTextScreen before TextScreen",
         "<MyFormattedTextScreen><Line>a</Line></MyFormattedTextScreen>", 0, XMT_FORMATTEDTEXT, nullptr},
        {"lower-case root", "<textmenu><MenuItem><Prompt>P</Prompt></MenuItem></textmenu>", 4, 0, nullptr},
        {"no prefix", "<TextMenu><MenuItem><Prompt>P</Prompt></MenuItem></TextMenu>", 0, XMT_TEXTMENU, nullptr},
        {"first top-level element with a type wins",
         "<a/><Execute><ExecuteItem URI=\"Led:X\"/></Execute>", 0, XMT_EXECUTE, nullptr},
        {"ImageMenu", "<TavrionIPPhoneImageMenu><Image>u.png</Image></TavrionIPPhoneImageMenu>", 0, XMT_IMAGEMENU,
         nullptr},
        {"not XML", "<TextMenu><MenuItem>", 2, 0, nullptr},
        {"empty document", "", 2, 0, nullptr},

        // Limits at their boundary.
        {"30 items", Menu(30), 0, XMT_TEXTMENU, [](const Parsed& p) { EXPECT_EQ(30, MenuOf(p)->m_listItem.size()); }},
        {"31 items", Menu(31), 3, 0, nullptr},
        {"items without a prompt only",
         "<TextMenu><MenuItem><URI>u</URI></MenuItem><MenuItem><Prompt></Prompt></MenuItem></TextMenu>", 4, 0,
         nullptr},
        {"no prompt skipped, 30 left",
         Menu(30, "", "<MenuItem><URI>u</URI></MenuItem>"), 0, XMT_TEXTMENU,
         [](const Parsed& p) { EXPECT_EQ(30, MenuOf(p)->m_listItem.size()); }},
        {"2000 bytes of text", TextScreen(text2000), 0, XMT_TEXTSCREEN,
         [](const Parsed& p) { EXPECT_EQ(2000u, Record<XBTextScreenData>(p)->m_strText.size()); }},
        {"2001 bytes of text", TextScreen(text2000 + "y"), 3, 0, nullptr},
        {"no Text", "<TextScreen><Title>T</Title></TextScreen>", 6, 0, nullptr},
        {"empty Text", TextScreen(""), 7, 0, nullptr},
        {"1000 configuration items", Config(1000), 0, XMT_CONFIG,
         [](const Parsed& p) { EXPECT_EQ(1000, Record<XBConfigData>(p)->m_listItem.size()); }},
        {"1001 configuration items", Config(1001), 9, 0, nullptr},
        {"Configuration of another form", "<Configuration><Line>x</Line></Configuration>", 9, 0, nullptr},
        {"Configuration without items", "<Configuration/>", 9, 0, nullptr},
        {"31 directory items",
         "<Directory>" + Repeat("<MenuItem><Prompt>P</Prompt></MenuItem>", 31) + "</Directory>", 9, 0, nullptr},
        {"31 execute items", "<Execute>" + Repeat("<ExecuteItem URI=\"u\"/>", 31) + "</Execute>", 9, 0, nullptr},
        {"execute without items", "<Execute Beep=\"no\"/>", 0, XMT_EXECUTE,
         [](const Parsed& p) { EXPECT_FALSE(Record<XBExecuteData>(p)->m_attr.m_bBeep); }},
        {"12 status messages keep 10, blanks dropped",
         Status("", "<Message>   </Message>" + Repeat("<Message> m </Message>", 12)), 0, XMT_STATUS,
         [](const Parsed& p) {
             // Thirteen messages go in. The one made of spaces is dropped and does not use up a
             // place, since ten remain of the other twelve, and " m " is trimmed to "m". Too many
             // messages are cut off here, where too many menu items reject the document.
             auto items = Items(Record<XBStatusData>(p)->m_listItem);
             ASSERT_EQ(10u, items.size());
             EXPECT_EQ("m", items[0]->m_strText);
         }},

        // Attributes: empty is missing; the yes/no asymmetry; numbers.
        {"empty attributes leave the defaults",
         Menu(1, " Beep=\"\" LockIn=\"\" Timeout=\"\" defaultIndex=\"\" style=\"\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) {
             const TextMenuAttr& a = MenuOf(p)->m_attr;
             EXPECT_TRUE(a.m_bBeep);
             EXPECT_FALSE(a.m_bLockIn);
             EXPECT_EQ(45, a.m_nTimeout);
             // The attribute counts from 1 and the field from 0. On two items "2" gives 1, "0"
             // gives -1, and "3" lies past the end and falls back to 0, the same as when it is
             // missing.
             EXPECT_EQ(0, a.m_nDefaultIndex);
         }},
        {"Beep NO stays on, LockIn Yes stays off", Menu(1, " Beep=\"NO\" LockIn=\"Yes\" wrapList=\"no\""), 0,
         XMT_TEXTMENU,
         [](const Parsed& p) {
             // Beep is switched off just by the exact "no" and LockIn switched on just by the
             // exact "yes". Any other spelling leaves the default, which is why the two react
             // differently to a wrong letter case.
             EXPECT_TRUE(MenuOf(p)->m_attr.m_bBeep);
             EXPECT_FALSE(MenuOf(p)->m_attr.m_bLockIn);
             EXPECT_FALSE(MenuOf(p)->m_attr.m_bWrapList);
         }},
        {"LockIn yes", Menu(1, " LockIn=\"yes\" Beep=\"no\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) {
             EXPECT_TRUE(MenuOf(p)->m_attr.m_bLockIn);
             EXPECT_FALSE(MenuOf(p)->m_attr.m_bBeep);
         }},
        {"Timeout -5", Menu(1, " Timeout=\"-5\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) { EXPECT_EQ(45, MenuOf(p)->m_attr.m_nTimeout); }},
        {"Timeout x on a menu", Menu(1, " Timeout=\"x\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) { EXPECT_EQ(0, MenuOf(p)->m_attr.m_nTimeout); }},
        {"Timeout past int", Menu(1, " Timeout=\"99999999999\" defaultIndex=\"-99999999999\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) {
             // Numbers outside int are clamped, not wrapped. For a menu a negative Timeout gives
             // the default 45, while text that is no number gives 0.
             EXPECT_EQ(INT_MAX, MenuOf(p)->m_attr.m_nTimeout);
             // INT_MIN must survive the step from counting from 1 to counting from 0; a plain
             // subtraction of 1 would overflow.
             EXPECT_EQ(INT_MIN, MenuOf(p)->m_attr.m_nDefaultIndex);
         }},
        {"Status Timeout x", Status(" Timeout=\"x\"", ""), 0, XMT_STATUS,
         [](const Parsed& p) { EXPECT_EQ(30, Record<XBStatusData>(p)->m_attr.m_nTimeout); }},
        {"Status Timeout 0", Status(" Timeout=\"0\"", ""), 0, XMT_STATUS,
         [](const Parsed& p) { EXPECT_EQ(0, Record<XBStatusData>(p)->m_attr.m_nTimeout); }},
        {"Status Timeout 4000", Status(" Timeout=\"4000\"", ""), 0, XMT_STATUS,
         [](const Parsed& p) { EXPECT_EQ(30, Record<XBStatusData>(p)->m_attr.m_nTimeout); }},
        {"Status Timeout 3600", Status(" Timeout=\"3600\" SessionID=\"s1\"", "<Message>m</Message>"), 0,
         XMT_STATUS,
         [](const Parsed& p) {
             // For a status 0 and 3600 are accepted, while 4000 and "x" fall back to 30. This
             // differs from a menu, where "x" gives 0.
             EXPECT_EQ(3600, Record<XBStatusData>(p)->m_attr.m_nTimeout);
             // SessionID is written on the root but read from the message, so the parser copies it
             // down.
             EXPECT_EQ("s1", Items(Record<XBStatusData>(p)->m_listItem)[0]->m_strSessionID);
         }},
        {"defaultIndex 3 on two items", Menu(2, " defaultIndex=\"3\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) { EXPECT_EQ(0, MenuOf(p)->m_attr.m_nDefaultIndex); }},
        {"defaultIndex 2 on two items", Menu(2, " defaultIndex=\"2\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) { EXPECT_EQ(1, MenuOf(p)->m_attr.m_nDefaultIndex); }},
        {"defaultIndex 0", Menu(2, " defaultIndex=\"0\""), 0, XMT_TEXTMENU,
         [](const Parsed& p) { EXPECT_EQ(-1, MenuOf(p)->m_attr.m_nDefaultIndex); }},

        // Softkeys.
        {"softkey slots",
         Menu(1, "",
              "<SoftKey index=\"2\"><Label>A</Label><URI>SoftKey:Exit</URI></SoftKey>"
              "<SoftKey index=\"2\"><Label>B</Label><URI>SoftKey:Dial</URI></SoftKey>"
              "<SoftKey index=\"7\"><Label>C</Label><URI>SoftKey:Exit</URI></SoftKey>"
              "<SoftKey><Label>D</Label></SoftKey><SoftKey index=\"0\"/>"),
         0, XMT_TEXTMENU,
         [](const Parsed& p) {
             // The index counts from 1 and picks the slot. Both A and B ask for slot 2 and the
             // later one wins, and slot 1 is filled with an empty key so that B keeps its
             // position. Index 7, index 0 and a missing index add nothing.
             QPVector<SoftkeyParam>& v = MenuOf(p)->m_vecSoftkey;
             ASSERT_EQ(2, v.size());
             EXPECT_EQ(XB_ST_EMPTY, v[0].m_eType);
             EXPECT_EQ("", v[0].m_strLabel);
             EXPECT_EQ(XB_ST_DIAL, v[1].m_eType);
             EXPECT_EQ("B", v[1].m_strLabel);
         }},

        // URIList keys.
        {"URIList keys",
         Image("u.png", "<URIList base=\"http://b/\"><URI key=\"5\">first</URI><URI key=\"5\">second</URI>"
                        "<URI key=\"ab\">two</URI><URI key=\"a\">letter</URI><URI key=\"#\">hash</URI>"
                        "<URI>none</URI></URIList>"),
         0, XMT_IMAGESCREEN,
         [](const Parsed& p) {
             // A key must be a single character such as a digit or "#": "ab", "a" and the entry
             // without a key are dropped. For a repeated key the first entry wins, the reverse of
             // softkey slots.
             auto* d = Record<XBImageScreenData>(p);
             EXPECT_EQ("http://b/", d->m_uriList.m_strBase);
             auto uris = Items(d->m_uriList.m_listURI);
             ASSERT_EQ(2u, uris.size());
             EXPECT_EQ("5", uris[0]->m_strKey);
             EXPECT_EQ("first", uris[0]->m_strURI);
             EXPECT_EQ("#", uris[1]->m_strKey);
         }},
        {"image without Image", "<ImageScreen><URIList/></ImageScreen>", 9, 0, nullptr},
        {"image attributes",
         "<ImageScreen mode=\"fullscreen\"><Image type=\"bin\" verticalAlign=\"top\" horizontalAlign=\"right\" "
         "width=\"-3\" height=\"40\">abc</Image><Image>second</Image></ImageScreen>",
         0, XMT_IMAGESCREEN,
         [](const Parsed& p) {
             // With type "bin" the element's content is the image data itself, so nothing is
             // downloaded and the load state is 4 at once, the value browser_threaded_test.cpp
             // expects after scaling. A negative width becomes 0, and the second Image is ignored.
             auto* d = Record<XBImageScreenData>(p);
             EXPECT_EQ(2, d->m_attr.m_eMode);
             auto images = Items(d->m_listImage);
             ASSERT_EQ(1u, images.size());
             EXPECT_FALSE(images[0]->m_bDownload);
             EXPECT_EQ(0, images[0]->m_eVerticalAlign);
             EXPECT_EQ(2, images[0]->m_eHorizontalAlign);
             EXPECT_EQ(0, images[0]->m_nWidth);
             EXPECT_EQ(40, images[0]->m_nHeight);
             EXPECT_EQ("abc", images[0]->m_strURL);
             EXPECT_EQ(4, images[0]->m_eLoadState);
         }},

        // FormattedTextScreen's strict order.
        {"FormattedText starting with a SoftKey",
         "<FormattedTextScreen><SoftKey index=\"1\"><URI>SoftKey:Exit</URI></SoftKey><Line>a</Line>"
         "</FormattedTextScreen>",
         0, XMT_FORMATTEDTEXT,
         [](const Parsed& p) {
             // The SoftKey ends the reading of lines before it has begun, so the Line behind it is
             // lost and the three lists stay empty. The document still succeeds and its softkey is
             // read; without children it would give 9.
             auto* d = Record<XBFormattedTextData>(p);
             EXPECT_EQ(0, d->m_listHeader.size() + d->m_listScroll.size() + d->m_listFooter.size());
             ASSERT_EQ(1, d->m_vecSoftkey.size());
             EXPECT_EQ(XB_ST_EXIT, d->m_vecSoftkey[0].m_eType);
         }},
        {"FormattedText header, scrolls, footer, rest ignored",
         "<FormattedTextScreen><Line Align=\"left\">h</Line><Scroll><Line Color=\"pink\">s1</Line><X/>"
         "<Line>lost</Line></Scroll><Scroll><Line Size=\"large\">s2</Line></Scroll><Line Align=\"center\">f</Line>"
         "<Scroll><Line>late</Line></Scroll><Line>late</Line></FormattedTextScreen>",
         0, XMT_FORMATTEDTEXT,
         [](const Parsed& p) {
             // Lines before the first Scroll form the header, consecutive Scroll blocks feed one
             // list, and the Lines after them form the footer. What follows the footer is ignored.
             // Inside a Scroll an element other than Line ends that block, so "lost" goes missing
             // while s2 from the next block is kept.
             auto* d = Record<XBFormattedTextData>(p);
             auto header = Items(d->m_listHeader), scroll = Items(d->m_listScroll), footer = Items(d->m_listFooter);
             ASSERT_EQ(1u, header.size());
             EXPECT_EQ(0, header[0]->m_eAlign);
             ASSERT_EQ(2u, scroll.size());
             EXPECT_EQ("s1", scroll[0]->m_strText);
             EXPECT_EQ(0, scroll[0]->m_eColor);
             // A line without Align gets 4, a value apart from left (0) and center (1).
             EXPECT_EQ(4, scroll[0]->m_eAlign);
             EXPECT_EQ(3, scroll[1]->m_eSize);
             ASSERT_EQ(1u, footer.size());
             EXPECT_EQ(1, footer[0]->m_eAlign);
         }},
        {"FormattedText without children", "<FormattedTextScreen/>", 9, 0, nullptr},

        // InputScreen.
        {"InputScreen fields all empty", Input("", "<InputField><Prompt>p</Prompt></InputField>"
                                                   "<InputField><Parameter></Parameter></InputField>"),
         9, 0, nullptr},
        {"InputScreen fields all of type empty",
         Input("", "<InputField type=\"empty\"><Parameter>a</Parameter></InputField>"), 9, 0, nullptr},
        {"InputScreen without URL", "<InputScreen><Parameter>a</Parameter></InputScreen>", 9, 0, nullptr},
        {"InputScreen with an empty URL",
         "<InputScreen><URL></URL><Parameter>a</Parameter></InputScreen>", 9, 0, nullptr},
        {"InputScreen root as its only field, blank URL",
         "<InputScreen type=\"number\" Password=\"yes\"><URL><![CDATA[ \t\r\n]]></URL><Prompt>pr</Prompt>"
         "<Parameter>n</Parameter><Default>7</Default></InputScreen>",
         0, XMT_INPUT,
         [](const Parsed& p) {
             // Without any InputField the root's own type, Password, Prompt, Parameter and Default
             // make up the one field. The URL holds whitespace in CDATA, so it counts as present
             // and is then trimmed to nothing, whereas a URL with no content gives 9.
             auto* d = Record<XBInputData>(p);
             EXPECT_EQ("", d->m_attr.m_strURL);
             auto fields = Items(d->m_listField);
             ASSERT_EQ(1u, fields.size());
             EXPECT_EQ(INPUT_NUMBER, fields[0]->m_eInputType);
             EXPECT_TRUE(fields[0]->m_bPassword);
             EXPECT_TRUE(fields[0]->m_bEditable);
             EXPECT_EQ("n", fields[0]->m_strParameter);
             EXPECT_EQ("7", fields[0]->m_strDefault);
         }},
        {"InputScreen fields",
         Input(" Password=\"yes\" defaultIndex=\"9\" inputLanguage=\"German\" displayMode=\"condensed\"",
               "<InputField type=\"empty\"><Parameter>e</Parameter></InputField>"
               "<InputField password=\"maybe\" editable=\"no\" type=\"IP\"><Parameter>a</Parameter></InputField>"
               "<InputField password=\"no\"><Parameter>b</Parameter></InputField>"
               "<InputField><Prompt>dropped</Prompt></InputField>"),
         0, XMT_INPUT,
         [](const Parsed& p) {
             // Four fields are given and three kept: the last has no Parameter. The field of type
             // "empty" stays in the list and holds its index, although it cannot be the default.
             auto* d = Record<XBInputData>(p);
             EXPECT_EQ(1, d->m_attr.m_nDefaultIndex);  // the first field not of type "empty"
             EXPECT_EQ(2, d->m_attr.m_eLanguage);
             EXPECT_EQ(1, d->m_attr.m_eDisplayMode);
             auto f = Items(d->m_listField);
             ASSERT_EQ(3u, f.size());
             // "maybe" is neither yes nor no, so this field takes the root's Password="yes"; the
             // explicit "no" of the next field overrides it.
             EXPECT_TRUE(f[1]->m_bPassword);
             EXPECT_FALSE(f[1]->m_bEditable);
             EXPECT_EQ(INPUT_IP, f[1]->m_eInputType);
             EXPECT_FALSE(f[2]->m_bPassword);
             EXPECT_EQ(INPUT_STRING, f[2]->m_eInputType);
         }},

        // Directory and Execute.
        {"Directory",
         "<Directory next=\"n\" previous=\"\" defaultIndex=\"2\"><MenuItem><Prompt>a</Prompt><URI>1</URI></MenuItem>"
         "<MenuItem><URI>skipped</URI></MenuItem></Directory>",
         0, XMT_DIRECTORY,
         [](const Parsed& p) {
             // The second item has no prompt and is skipped before defaultIndex is judged. Index 2
             // is then past the single item left and becomes 0; with both items counted it would
             // have been 1.
             auto* d = Record<XBDirectoryData>(p);
             EXPECT_EQ("n", d->m_attr.m_strNext);
             EXPECT_EQ("", d->m_attr.m_strPrevious);
             EXPECT_EQ(0, d->m_attr.m_nDefaultIndex);
             EXPECT_EQ(1, d->m_listItem.size());
         }},
        {"Execute item URI is an attribute",
         "<Execute><ExecuteItem><URI>child</URI></ExecuteItem><ExecuteItem URI=\"Dial:1\"/></Execute>", 0,
         XMT_EXECUTE,
         [](const Parsed& p) {
             // A URI child is not read, but its item is kept with an empty URI and not dropped.
             auto items = Items(Record<XBExecuteData>(p)->m_listItem);
             ASSERT_EQ(2u, items.size());
             EXPECT_EQ("", items[0]->m_strURI);
             EXPECT_EQ("Dial:1", items[1]->m_strURI);
         }},
        {"Status message attributes",
         Status("", "<Message Color=\"pink\" Icon=\"DND\" Account=\"1\">a</Message><Message Icon=\"Other\" "
                    "Size=\"small\" Align=\"center\">b</Message>"),
         0, XMT_STATUS,
         [](const Parsed& p) {
             // A known icon name is turned into the path of its picture and an unknown one into an
             // empty string. Without a Color the second message gets 1, while "pink" gives 0.
             auto items = Items(Record<XBStatusData>(p)->m_listItem);
             ASSERT_EQ(2u, items.size());
             EXPECT_EQ(0, items[0]->m_eColor);
             EXPECT_EQ("/phone/resource/xml_pic/DND.png", items[0]->m_strIcon);
             EXPECT_EQ("1", items[0]->m_strAccount);
             EXPECT_EQ(1, items[1]->m_eColor);
             EXPECT_EQ("", items[1]->m_strIcon);
             EXPECT_EQ(0, items[1]->m_eSize);
             EXPECT_EQ(1, items[1]->m_eAlign);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int code = -1;
        Parsed p = Parse(row.doc, &code);
        EXPECT_EQ(row.code, code);
        // A failure must come with a null record, and there is nothing further to look at.
        if (row.code != 0) {
            EXPECT_EQ(nullptr, p.get());
            continue;
        }
        ASSERT_NE(nullptr, p.get());
        EXPECT_EQ(row.type, p->m_eType);
        EXPECT_NE(nullptr, p->m_pData);
        // A failed ASSERT inside a callback returns from the callback alone, so the loop goes on
        // to the next row. The ASSERT_NE above, in contrast, ends the whole test.
        if (row.check) row.check(p);
    }
}

TEST_F(ObjectParse, ImageCopiesStayInTheBrowsersFolder) {
    struct Case {
        const char* url;
        const char* ext;  // kept extension, "" for none
    };
    // Just a short, plain extension survives from the URL. ".jpeg" is kept, but "toolong", a "%"
    // or a "?" in the extension drops it whole, and "../../" never reaches the local path.
    const Case cases[] = {
        {"http://s/dir/", ""},         {"http://s/.", ""},          {"http://s/..", ""},
        {"http://s/x.png", ".png"},    {"../../xml_browser_config.cfg", ".cfg"},
        {"noslash.jpeg", ".jpeg"},     {"http://s/a.toolong", ""},  {"http://s/a.p%2Fg", ""},
        {"http://s/a.png?w=1", ""},
    };
    std::vector<std::string> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        int code = -1;
        Parsed p = Parse(Image(c.url), &code);
        ASSERT_EQ(0, code);
        const std::string path = Items(Record<XBImageScreenData>(p)->m_listImage)[0]->m_strLocalPath;
        const std::string folder = "/tmp/xmlbrowser/";
        ASSERT_EQ(0u, path.rfind(folder, 0)) << path;
        const std::string name = path.substr(folder.size());
        // The name must be digits followed by the extension: for "12.png" this is 2 and the rest
        // is ".png". With no extension the search gives npos, and the name is digits throughout.
        const size_t digits = name.find_first_not_of("0123456789");
        EXPECT_GT(digits == std::string::npos ? name.size() : digits, 0u) << path;
        EXPECT_EQ(c.ext, digits == std::string::npos ? std::string() : name.substr(digits)) << path;
        // Two images must not share a file, even when their names would differ by nothing but the
        // number.
        for (const std::string& s : seen) EXPECT_NE(s, path);
        seen.push_back(path);
    }
}

TEST_F(ObjectParse, SoftkeyTypesFromTheirUri) {
    struct Case {
        const char* uri;
        int type;
    };
    // The match is exact and minds letter case, so "SoftKey:exit" is treated like any ordinary URI
    // and gets 13. An empty URI has a type of its own, 12.
    const Case cases[] = {
        {"SoftKey:Exit", 1},      {"SoftKey:Select", 2},     {"SoftKey:Dial", 3},       {"SoftKey:Submit", 4},
        {"SoftKey:Previous", 5},  {"SoftKey:Next", 6},       {"SoftKey:More", 7},       {"SoftKey:Dot", 8},
        {"SoftKey:BackSpace", 9}, {"SoftKey:NextSpace", 10}, {"SoftKey:ChangeMode", 11}, {"", 12},
        {"SoftKey:exit", 13},     {"http://s/next", 13},
    };
    for (const Case& c : cases) EXPECT_EQ(c.type, CXMLObjectParser::GetSoftkeyType(c.uri)) << c.uri;
    int code = -1;
    Parsed p = Parse("<TextScreen><Text>t</Text><SoftKey index=\"1\"><Label>L</Label></SoftKey></TextScreen>", &code);
    ASSERT_EQ(0, code);
    ASSERT_EQ(1, Record<XBTextScreenData>(p)->m_vecSoftkey.size());
    // A key with a label but no URI differs from the XB_ST_EMPTY filler that pads unused slots.
    EXPECT_EQ(XB_ST_EMPTY_URI, Record<XBTextScreenData>(p)->m_vecSoftkey[0].m_eType);
}

TEST_F(ObjectParse, OtherMakersRootsAreReadWithAWarning) {
    int code = -1;
    // Our own root has to be parsed first, because the check for no warning looks at what was
    // logged so far.
    Parsed ours = Parse(Menu(1), &code);
    EXPECT_EQ(0, code);
    EXPECT_NOT_SEEN("log 39 4 *Warning!*");
    Parsed theirs = Parse("<OtherTextMenu><MenuItem><Prompt>P</Prompt></MenuItem></OtherTextMenu>", &code);
    EXPECT_EQ(0, code);
    EXPECT_SEEN("log 39 4 \"Warning! Receive other provider object [OtherTextMenu]!\"");
}

TEST_F(ObjectParse, ChildValuesComeFromTheFirstChildOfTheirName) {
    int code = -1;
    // The value is the first text node alone, so the CDATA after "one" is not joined to it. CDATA
    // works when it comes first, as in the Prompt, and an entity inside plain text does not split
    // it, as Dial shows.
    Parsed p = Parse("<TextMenu><Title wrap=\"no\">one<![CDATA[two]]></Title><Title>later</Title>"
                     "<MenuItem><Prompt><![CDATA[c&d]]></Prompt><Prompt>second</Prompt><Dial>1 &amp; 2</Dial>"
                     "</MenuItem></TextMenu>",
                     &code);
    ASSERT_EQ(0, code);
    auto* d = MenuOf(p);
    EXPECT_EQ("one", d->m_attr.m_strTitle);
    EXPECT_FALSE(d->m_attr.m_bTitleWrap);
    MenuItem* item = Items(d->m_listItem)[0];
    EXPECT_EQ("c&d", item->m_strPrompt);
    EXPECT_EQ("1 & 2", item->m_strDial);
}

}  // namespace
