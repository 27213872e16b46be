// The readers and writers of the two local directory files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/LocalDirectoryFile.h"

namespace {

using NS_DIRECTORY::LocalGroupData;
using NS_DIRECTORY::LocalItemData;

// The text goes in with its length, so no terminator is relied on. When root is given it receives
// the parser's return value, which the tests treat as "the expected root element was found"; the
// records themselves come back by value.
std::vector<LocalItemData> Contacts(const std::string& text, bool* root = nullptr) {
    std::vector<LocalItemData> out;
    bool found = NS_DIRECTORY::ParseContactFile(text.data(), text.size(), out);
    if (root) *root = found;
    return out;
}

std::vector<LocalGroupData> Groups(const std::string& text, bool* root = nullptr) {
    std::vector<LocalGroupData> out;
    bool found = NS_DIRECTORY::ParseGroupFile(text.data(), text.size(), out);
    if (root) *root = found;
    return out;
}

// The attributes are pasted in raw, so a caller must escape markup itself, as the
// "&lt;A&amp;B&gt;" row does.
std::string OneContact(const std::string& attributes) {
    return "<?xml version=\"1.0\"?><root_contact><contact " + attributes + "/></root_contact>";
}

TEST(LocalFiles, ContactAttributesAsStored) {
    struct Row {
        const char* attributes;
        LocalItemData want;
    };
    // Starts from a default-constructed record and lets the row change only the fields it names.
    // Since the comparison is on the whole record, a field the row leaves out must still hold its
    // reset value after parsing.
    auto item = [](auto set) {
        LocalItemData r;
        set(r);
        return r;
    };
    // Only the exact text "1" makes a favorite: "true", "0" and "1 " with a trailing blank all
    // leave the flag false. The name_index row expects a record with nothing but its name set, so
    // a stored index must not show up in the comparison.
    const Row rows[] = {
        {"", item([](LocalItemData&) {})},  // every field at its reset value, group -1
        {"display_name=\"Bob\" office_number=\"1001\" mobile_number=\"2001\" other_number=\"3\"",
         item([](LocalItemData& r) {
             r.m_strDisplayName = "Bob";
             r.m_strOfficeNumber = "1001";
             r.m_strMobileNumber = "2001";
             r.m_strOtherNumber = "3";
         })},
        {"line=\" 2x\" group_id_name=\"-7\" selected_photo=\"abc\"", item([](LocalItemData& r) {
             // The leading blank is skipped and reading stops at the x, so " 2x" gives 2, while
             // "abc" has no digit to start with and gives 0.
             r.m_nLine = 2;  // atoi
             r.m_nGroupId = -7;
             r.m_nSelectedPhoto = 0;
         })},
        {"line=\"0012\" group_id_name=\"123456789\" selected_photo=\"1234567890\"", item([](LocalItemData& r) {
             // Leading zeros do not switch to octal: "0012" is 12, not 10.
             r.m_nLine = 12;
             r.m_nGroupId = 123456789;
             // Ten digits still fit a signed 32-bit int, whose largest value is 2147483647.
             r.m_nSelectedPhoto = 1234567890;
         })},
        {"line=\"7x\" group_id_name=\"+2\" selected_photo=\"\"", item([](LocalItemData& r) {
             r.m_nLine = 7;
             r.m_nGroupId = 2;
             r.m_nSelectedPhoto = 0;
         })},
        {"ring=\"Config:a.wav\" default_photo=\"Default:c.png\"", item([](LocalItemData& r) {
             r.m_strRing = "Config:a.wav";  // the alias form, converted by the caller
             r.m_strPhoto = "Default:c.png";
         })},
        {"is_favorate=\"1\"", item([](LocalItemData& r) { r.m_bFavorite = true; })},
        {"is_favorate=\"true\"", item([](LocalItemData&) {})},
        {"is_favorate=\"0\"", item([](LocalItemData&) {})},
        {"is_favorate=\"1 \"", item([](LocalItemData&) {})},
        {"name_index=\"999\" display_name=\"a\"", item([](LocalItemData& r) { r.m_strDisplayName = "a"; })},
        {"display_name=\"&lt;A&amp;B&gt;\"", item([](LocalItemData& r) { r.m_strDisplayName = "<A&B>"; })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attributes);
        std::vector<LocalItemData> got = Contacts(OneContact(row.attributes));
        // Fatal on purpose, because got[0] is read right after it.
        ASSERT_EQ(1u, got.size());
        EXPECT_TRUE(got[0] == row.want);
        // Written and read again, the record is the same.
        std::vector<LocalItemData> again = Contacts(NS_DIRECTORY::RenderContactFile(got));
        ASSERT_EQ(1u, again.size());
        // This holds only if the writer escapes what the parser decoded: the name <A&B> has to go
        // out as entities again, or the second parse would not give back the same name.
        EXPECT_TRUE(again[0] == got[0]);
    }
}

TEST(LocalFiles, GroupAttributesAsStored) {
    // The text has no XML declaration, so this also shows that the parser does not need one. The
    // third group lists its attributes in another order, which must not matter.
    std::vector<LocalGroupData> got = Groups(
        "<root_group><group id_name=\"3\" display_name=\"Family\" ring=\"Config:r.wav\" read_only=\"1\"/>"
        "<group/><other id_name=\"9\"/><group read_only=\"yes\" display_name=\"x\" id_name=\"x\"/></root_group>");
    ASSERT_EQ(3u, got.size());  // the element of another name is left out
    EXPECT_EQ(3, got[0].m_nGroupId);
    EXPECT_EQ("Family", got[0].m_strDisplayName);
    EXPECT_EQ("Config:r.wav", got[0].m_strRing);
    EXPECT_TRUE(got[0].m_bReadOnly);
    // An element without attributes still yields a record, equal to a default-constructed one.
    EXPECT_TRUE(got[1] == LocalGroupData());
    // "x" holds no digits and reads as 0, and "yes" is not "1", so the flag stays false.
    EXPECT_EQ(0, got[2].m_nGroupId);
    EXPECT_FALSE(got[2].m_bReadOnly);
    // Compares the whole vectors, so the order of the groups must survive writing and reading as
    // well as their fields.
    EXPECT_TRUE(Groups(NS_DIRECTORY::RenderGroupFile(got)) == got);
}

TEST(LocalFiles, WrittenInTheFilesLayout) {
    LocalItemData bob;
    bob.m_strDisplayName = "Bob";
    bob.m_strOfficeNumber = "1001";
    bob.m_nLine = 1;
    bob.m_strRing = "Config:a.wav";
    bob.m_nGroupId = 2;
    bob.m_bFavorite = true;
    // The index is the name in keypad digits: B is on 2, o on 6, b on 2.
    bob.m_strNameIndex = "262";
    // The match is byte for byte: attribute order, the tab, the blank before the closing slash and
    // the last newline all count. Empty strings are written as empty attributes rather than left
    // out.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<root_contact>\n"
              "\t<contact display_name=\"Bob\" office_number=\"1001\" mobile_number=\"\" other_number=\"\" "
              "line=\"1\" ring=\"Config:a.wav\" group_id_name=\"2\" default_photo=\"\" selected_photo=\"0\" "
              "is_favorate=\"1\" name_index=\"262\" />\n"
              "</root_contact>\n",
              NS_DIRECTORY::RenderContactFile({bob}));
    LocalGroupData all;
    all.m_nGroupId = 0;
    all.m_strDisplayName = "All Contacts";
    all.m_bReadOnly = true;
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<root_group>\n"
              "\t<group id_name=\"0\" display_name=\"All Contacts\" ring=\"\" read_only=\"1\" />\n"
              "</root_group>\n",
              NS_DIRECTORY::RenderGroupFile({all}));
    // An empty list still has its root.
    bool root = false;
    EXPECT_TRUE(Contacts(NS_DIRECTORY::RenderContactFile({}), &root).empty());
    EXPECT_TRUE(root);
}

TEST(LocalFiles, RepeatedAttributeTakesTheFirst) {
    // pugixml keeps both; a look-up by name finds the first.
    std::vector<LocalItemData> got = Contacts(
        "<root_contact><contact display_name=\"A\" line=\"1\" display_name=\"B\" line=\"2\"/></root_contact>");
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("A", got[0].m_strDisplayName);
    // The first value wins for numbers as well as for text.
    EXPECT_EQ(1, got[0].m_nLine);
}

TEST(LocalFiles, BadInput) {
    // Each level holds ten references to the one below, so lol3 would expand to 10 x 10 x 10 =
    // 1000 copies of "lol". The parser does not expand entities declared in the DOCTYPE, so the
    // reference stays as the six characters typed.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
        "<root_contact><contact display_name=\"&lol3;\" office_number=\"1\"/></root_contact>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<root_contact><contact display_name=\"&x;\"/></root_contact>";
    // The cut falls inside the second element. The complete Bob before it must not be returned
    // either: a broken document gives no records at all.
    const std::string truncated = "<?xml version=\"1.0\"?><root_contact><contact display_name=\"Bob\"/><conta";
    struct Row {
        const char* what;
        std::string text;
        bool root;
        size_t count;
        const char* name;  // of the first record
    };
    const Row rows[] = {
        {"empty", "", false, 0, ""},
        {"not XML", "\x01\xff garbage", false, 0, ""},
        {"truncated", truncated, false, 0, ""},
        {"another root", "<root_group><contact display_name=\"Bob\"/></root_group>", false, 0, ""},
        {"billion laughs", laughs, true, 1, "&lol3;"},
        {"external entity", external, true, 1, "&x;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts as the opposite of the expected value, so the check fails unless the helper
        // really sets it.
        bool root = !row.root;
        std::vector<LocalItemData> got = Contacts(row.text, &root);
        EXPECT_EQ(row.root, root);
        ASSERT_EQ(row.count, got.size());
        // Rows that expect no record have no got[0] to look at.
        if (row.count) {
            EXPECT_EQ(row.name, got[0].m_strDisplayName);  // nothing expanded
        }
    }
    bool root = true;
    // The group parser insists on its own root, just as the contact parser refuses root_group in
    // the table above.
    EXPECT_TRUE(Groups("<root_contact/>", &root).empty());
    EXPECT_FALSE(root);

    // A long name is kept whole both ways.
    LocalItemData big;
    // 102400 characters, to show that no fixed-size buffer cuts the value in the writer or the
    // parser.
    big.m_strDisplayName = std::string(100 * 1024, 'n');
    std::vector<LocalItemData> again = Contacts(NS_DIRECTORY::RenderContactFile({big}));
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(big.m_strDisplayName, again[0].m_strDisplayName);
}

}  // namespace
