// The XSI directory answers as bytes, the entries' order and merge, and the
// records the GUI and the local directory receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/BroadSoftDirectoryReader.h"
#include "Directory/ContactBroadSoftItems.h"

namespace {
using namespace NS_DIRECTORY;

// Feeds XML texts to the answer reader and compares the entries as flat records, then builds items
// by hand to check their order, merge and local copies. Read returns the answer even when the
// reader refuses the text, which lets a test look at what was read before the refusal. The entries
// are held by the answer, so a test keeps it in a variable for as long as it uses an item from it.
BroadSoftAnswer Read(const std::string& text, bool* ok = nullptr) {
    BroadSoftAnswer a;
    const bool read = ReadBroadSoftAnswer(text.data(), text.size(), a);
    if (ok) *ok = read;
    return a;
}

// Joins the seven fields with "|", so an empty field stays visible by its place:
// "1|Anna,Berg|100||10|R&D|" has no mobile and no impId. The leading type is 1 for Group, 2 for
// Personal, 3 for both common kinds, 4 for Enterprise and 5 for a custom directory.
std::string Record(const ContactBroadSoftItemBase* item) {
    ContactBroadSoftItemData r;
    BroadSoftItemToRecord(item, r);
    return std::to_string(r.m_nType) + "|" + r.m_strName + "|" + r.m_strNumber + "|" + r.m_strMobile + "|" +
           r.m_strExtension + "|" + r.m_strDepartment + "|" + r.m_strImpId;
}

// Kinds with separate name parts show them as first, comma, last, and the comma stays when a part
// is missing: only "Lee" gives ",Lee". A custom contact uses these parts even when it also has a
// "name", and the blanks around its mobile number are cut off. Both common roots report the same
// root kind.
TEST(BroadSoftAnswers, EachRootGivesItsKindAndFields) {
    struct Row {
        const char* text;
        BroadSoftAnswerRoot root;
        std::vector<std::string> records;
    } rows[] = {
        {"<Group><entry><firstName>Anna</firstName><lastName>Berg</lastName><number>100</number>"
         "<extension>10</extension><department>R&amp;D</department></entry></Group>",
         BSFT_ROOT_GROUP, {"1|Anna,Berg|100||10|R&D|"}},
        {"<Enterprise><entry><lastName>Lee</lastName><number>200</number></entry></Enterprise>", BSFT_ROOT_ENTERPRISE,
         {"4|,Lee|200||||"}},
        {"<GroupCommon><commonPhoneEntry><name>Lobby</name><number>300</number></commonPhoneEntry></GroupCommon>",
         BSFT_ROOT_COMMON, {"3|Lobby|300||||"}},
        {"<EnterpriseCommon><commonPhoneEntry><name>Desk</name><number>301</number></commonPhoneEntry>"
         "</EnterpriseCommon>",
         BSFT_ROOT_COMMON, {"3|Desk|301||||"}},
        {"<?xml version=\"1.0\"?><Personal><entry><name>Ann</name><number>1234</number></entry>"
         "<entry><name>Bob</name></entry></Personal>",
         BSFT_ROOT_PERSONAL, {"2|Ann|1234||||", "2|Bob|||||"}},
        {"<Directory><contacts><contact><firstName>Cy</firstName><lastName>Do</lastName><mobile> 555 \t</mobile>"
         "<impId>cy@im</impId><name>own</name></contact></contacts></Directory>",
         BSFT_ROOT_CUSTOM, {"5|Cy,Do||555|||cy@im"}},
        // "entry" children win over the other layout.
        {"<Group><groupDirectory><directoryDetails><lastName>X</lastName></directoryDetails></groupDirectory>"
         "<entry><lastName>Y</lastName></entry></Group>",
         BSFT_ROOT_GROUP, {"1|,Y|||||"}},
        {"<Enterprise><enterpriseDirectory><directoryDetails><lastName>X</lastName></directoryDetails>"
         "<directoryDetails><lastName>Z</lastName></directoryDetails></enterpriseDirectory></Enterprise>",
         BSFT_ROOT_ENTERPRISE, {"4|,X|||||", "4|,Z|||||"}},
        // A mobile inside additionalDetails and a direct one give the same item.
        {"<Group><entry><lastName>M</lastName><additionalDetails><mobile>77</mobile></additionalDetails></entry>"
         "<entry><lastName>M</lastName><mobile>77</mobile></entry></Group>",
         BSFT_ROOT_GROUP, {"1|,M||77|||", "1|,M||77|||"}},
        // Personal skips an empty name; in a Group a later empty lastName clears.
        {"<Personal><entry><name></name><name>Late</name><number/></entry></Personal>", BSFT_ROOT_PERSONAL,
         {"2|Late|||||"}},
        {"<Group><entry><lastName>Berg</lastName><lastName></lastName></entry></Group>", BSFT_ROOT_GROUP,
         {"1|,|||||"}},
        // The first known top-level root counts, names compared exactly.
        {"<group/><Personal><entry><name>P</name></entry></Personal>", BSFT_ROOT_PERSONAL, {"2|P|||||"}},
        {"<Directory><contacts/></Directory>", BSFT_ROOT_CUSTOM, {}},
    };
    for (const Row& r : rows) {
        bool ok = false;
        BroadSoftAnswer a = Read(r.text, &ok);
        EXPECT_TRUE(ok) << r.text;
        EXPECT_EQ(r.root, a.root) << r.text;
        std::vector<std::string> got;
        // The order of the entries is compared too. An empty "contacts" must be accepted and give
        // no entry at all, which differs from a refused answer.
        for (auto& e : a.entries) got.push_back(Record(e.get()));
        EXPECT_EQ(r.records, got) << r.text;
    }
}

// The counters are handed on as text with only the XML escapes decoded, so "50&amp;x=y" arrives as
// "50&x=y". Whoever needs a number has to convert it and must expect more than digits.
TEST(BroadSoftAnswers, CountersAreTheServersTexts) {
    BroadSoftAnswer a = Read("<Group><totalAvailableRecords>120</totalAvailableRecords>"
                             "<numberOfRecords>50&amp;x=y</numberOfRecords></Group>");
    EXPECT_TRUE(a.hasTotal && a.hasRecords);
    EXPECT_EQ("120", a.totalText);
    EXPECT_EQ("50&x=y", a.recordsText);
    // An empty counter element still counts as present; the flag tells that the element was there,
    // not that it holds a value.
    BroadSoftAnswer b = Read("<Personal><numberOfRecords/></Personal>");
    EXPECT_TRUE(b.hasRecords);
    EXPECT_FALSE(b.hasTotal);
    // A custom directory without "contacts" is refused, its counters read.
    bool ok = true;
    BroadSoftAnswer c = Read("<Directory><totalAvailableRecords>3</totalAvailableRecords></Directory>", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ("3", c.totalText);
}

TEST(BroadSoftAnswers, CorruptAndHostileAnswersAreRefused) {
    // Each level repeats the one below ten times: expanded, lol3 would be 10 * 10 copies of "lol",
    // 300 characters. The entity declarations get the answer refused.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<Personal><entry><name>&lol3;</name></entry></Personal>";
    // Entries are added until the text is past the cap, and the root is closed afterwards. The
    // text is then well formed, so its size is the only ground for refusing it.
    std::string big = "<Personal>";
    while (big.size() <= kBroadSoftAnswerCap) big += "<entry><name>N</name><number>1</number></entry>";
    big += "</Personal>";
    const std::string refused[] = {
        "<Personal><entry><name>Ann</name>",  // truncated
        "<Other><entry><name>Ann</name></entry></Other>",
        laughs,
        big,
        "",
    };
    for (const std::string& text : refused) {
        bool ok = true;
        BroadSoftAnswer a = Read(text, &ok);
        // The message shows just the start of the text, because one of them is longer than the
        // cap.
        EXPECT_FALSE(ok) << text.substr(0, 80);
    }
    // Without entities a DOCTYPE is only skipped; nothing is expanded either way.
    bool ok = false;
    BroadSoftAnswer a = Read("<!DOCTYPE Personal><Personal><entry><name>&amp;x</name></entry></Personal>", &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(1u, a.entries.size());
    // The escapes built into XML are still decoded when a DOCTYPE is present.
    EXPECT_EQ("&x", Base2Personal(a.entries[0].get())->m_strName);
}

TEST(BroadSoftAnswers, Latin1OnlyForTheExactDeclaration) {
    // The byte E9 is "é" in ISO-8859-1, but alone it is not valid UTF-8. Where it is converted,
    // the two bytes C3 A9 are expected in its place.
    const std::string body = "<Personal><entry><name>Ren\xE9</name><number>1</number></entry></Personal>";
    BroadSoftAnswer a = Read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body);
    ASSERT_EQ(1u, a.entries.size());
    EXPECT_EQ("Ren\xC3\xA9", Base2Personal(a.entries[0].get())->m_strName);
    // Declared in lower case it is not read a second time; the parser's own
    // detection of the declaration already decodes it.
    BroadSoftAnswer b = Read("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>" + body);
    ASSERT_EQ(1u, b.entries.size());
    EXPECT_EQ("Ren\xC3\xA9", Base2Personal(b.entries[0].get())->m_strName);
    // Undeclared, the byte is not UTF-8 and stays as it came.
    BroadSoftAnswer u = Read(body);
    ASSERT_EQ(1u, u.entries.size());
    EXPECT_EQ("Ren\xE9", Base2Personal(u.entries[0].get())->m_strName);
    // Over-long names are kept whole.
    const std::string longName(5000, 'n');
    BroadSoftAnswer c = Read("<Personal><entry><name>" + longName + "</name></entry></Personal>");
    ASSERT_EQ(1u, c.entries.size());
    EXPECT_EQ(longName, Base2Personal(c.entries[0].get())->m_strName);
}

// A directory with no name or an empty one is left out. So is "S,T", since the use list joins its
// names with commas and could not tell it from two names. A slash is no obstacle here.
TEST(BroadSoftAnswers, CustomListNamesAndTheUseList) {
    std::vector<std::string> names;
    const std::string list = "<CustomContact><directory><name>A</name></directory><directory/>"
                             "<directory><name></name></directory><directory><name>S,T</name></directory>"
                             "<directory><name>Sales/EU</name></directory></CustomContact>";
    ASSERT_TRUE(ReadBroadSoftCustomList(list.data(), list.size(), names));
    EXPECT_EQ((std::vector<std::string>{"A", "Sales/EU"}), names);
    std::vector<std::string> none;
    const std::string other = "<Custom/>";
    EXPECT_FALSE(ReadBroadSoftCustomList(other.data(), other.size(), none));

    // With nothing stored the first five names are used, so F and G drop out. In the other rows a
    // stored list whose names are all still offered stays as it is, like "C,A". Once one of them
    // is gone, the result is the offered names that were stored: "X,A" against A twice gives
    // "A,A".
    const std::vector<std::string> aToG{"A", "B", "C", "D", "E", "F", "G"};
    struct Row {
        const char* stored;
        std::vector<std::string> names;
        const char* use;
    } rows[] = {
        {"", aToG, "A,B,C,D,E"},
        {"", {"A", "B"}, "A,B"},
        {"A,B,C,D,E", {"A", "C", "H"}, "A,C"},
        {"B", {"A", "B", "C"}, "B"},
        {"B", {"A", "BB"}, ""},  // name by name, not a substring
        {"C,A", {"A", "C", "C"}, "C,A"},
        {"X,A", {"A", "A"}, "A,A"},
        {"", {}, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(r.use, MakeCustomUseList(r.stored, r.names)) << r.stored;
}

// The last name is the first argument, in the order of the sort key and against the order a record
// shows.
ContactBroadSoftGroup Group(const char* last, const char* first) {
    ContactBroadSoftGroup g;
    g.m_strLastName = last;
    g.m_strFirstName = first;
    return g;
}
ContactBroadSoftPersonal Personal(const char* name) {
    ContactBroadSoftPersonal p;
    p.m_strName = name;
    return p;
}

TEST(BroadSoftItems, CastsCompAndMerge) {
    ContactBroadSoftCommon common;
    // A cast to another kind gives null instead of a wrongly typed pointer, and a null item stays
    // null. Callers can therefore try a cast to find the kind.
    EXPECT_EQ(nullptr, Base2Personal(&common));
    EXPECT_EQ(&common, Base2Common(&common));
    EXPECT_EQ(nullptr, Base2Group(static_cast<ContactBroadSoftItemBase*>(nullptr)));

    ContactBroadSoftGroup berg = Group("Berg", "Anna");
    ContactBroadSoftPersonal bergen = Personal("bergen"), upper = Personal("Anna"), lower = Personal("anna");
    ContactBroadSoftCustom adams;
    adams.m_strLastName = "Adams";
    EXPECT_TRUE(Comp(&berg, &bergen));  // "berganna" < "bergen"
    EXPECT_FALSE(Comp(&bergen, &berg));
    EXPECT_TRUE(Comp(&adams, &berg));
    EXPECT_FALSE(Comp(&berg, &adams));
    // Names that differ only in case are equal, so neither comes before the other. A strict order
    // needs false both ways.
    EXPECT_FALSE(Comp(&upper, &lower));
    EXPECT_FALSE(Comp(&lower, &upper));

    ContactBroadSoftPersonal a = Personal("a"), b = Personal("b"), c = Personal("c"), d = Personal("d"),
                             x = Personal("x");
    // The merge compares the two front entries and takes the first list's only when it sorts
    // strictly before the other. For {c, a} and {b}, "b" beats "c" and goes first, then the rest
    // follows untouched as c, a. Inputs that are to give a sorted result must be sorted
    // themselves.
    struct Row {
        BroadSoftItemList first, second, merged;
    } rows[] = {
        {{&a, &c}, {&b, &d}, {&a, &b, &c, &d}},
        {{}, {&x}, {&x}},
        {{&lower}, {&upper}, {&upper, &lower}},  // equal keys: the second list's entry first
        {{&c, &a}, {&b}, {&b, &c, &a}},          // unsorted lists merge as they stand
    };
    for (const Row& r : rows) {
        BroadSoftItemList out;
        mergeList(r.first, r.second, out);
        // The lists hold pointers, so this compares which items they are and not their texts. That
        // is how the row with "Anna" and "anna" can tell which one came first.
        EXPECT_EQ(r.merged, out);
    }
}

// A local name is last, comma, first, "Berg,Anna", where the record of the same item reads
// "Anna,Berg"; a missing first name leaves "E,". The black flag moves a Personal number from the
// mobile to the office field. Enterprise and Common items are refused with that flag, and a custom
// or null item is refused even without it.
TEST(BroadSoftItems, LocalCopiesByKind) {
    ContactBroadSoftGroup g = Group("Berg", "Anna");
    g.m_strNumber = "100";
    g.m_strMobile = "200";
    ContactBroadSoftEnterprise e;
    e.m_strLastName = "E";
    ContactBroadSoftPersonal p = Personal("Ann");
    p.m_strNumber = "1234";
    ContactBroadSoftCommon c;
    c.m_strName = "Lobby";
    ContactBroadSoftCustom u;
    struct Row {
        const ContactBroadSoftItemBase* item;
        bool black, ok;
        const char *name, *office, *mobile;
    } rows[] = {
        {&g, false, true, "Berg,Anna", "200", "100"}, {&g, true, true, "Berg,Anna", "200", "100"},
        {&e, false, true, "E,", "", ""},               {&e, true, false, "", "", ""},
        {&p, false, true, "Ann", "", "1234"},          {&p, true, true, "Ann", "1234", ""},
        {&c, false, true, "Lobby", "", ""},            {&c, true, false, "", "", ""},
        {&u, false, false, "", "", ""},                {nullptr, false, false, "", "", ""},
    };
    for (const Row& r : rows) {
        // A fresh target for every row, so a refused item must leave these three fields empty and
        // cannot pass on what an earlier row filled in.
        ContactGeneralItemData out;
        EXPECT_EQ(r.ok, BroadSoftItemToLocal(r.item, r.black, out));
        EXPECT_EQ(r.name, out.m_strDisplayName);
        EXPECT_EQ(r.office, out.m_strOfficeNumber);
        EXPECT_EQ(r.mobile, out.m_strMobileNumber);
    }
}

}  // namespace
