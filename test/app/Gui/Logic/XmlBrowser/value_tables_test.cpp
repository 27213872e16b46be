// The value readers and the Configuration forms, one table each.
#include "DssKey/dsskey_types.h"
#include "host_test.h"
#include "xml_test_support.h"

using namespace xbtest;
using P = CXMLObjectParser;

namespace {

class ValueTables : public host::testkit::HostTest {};

TEST_F(ValueTables, EachReaderWithItsCaseAndItsOther) {
    struct Case {
        int (*read)(const std::string&);
        const char* value;
        int number;
    };
    const Case cases[] = {
        {P::GetMenuStyle, "none", 1},       {P::GetMenuStyle, "radio", 2},        {P::GetMenuStyle, "Radio", 0},
        {P::GetMenuStyle, "", 0},           {P::GetInputType, "IP", 0},           {P::GetInputType, "string", 1},
        {P::GetInputType, "number", 2},     {P::GetInputType, "timeUS", 3},       {P::GetInputType, "timeInt", 4},
        {P::GetInputType, "dateUS", 5},     {P::GetInputType, "dateInt", 6},      {P::GetInputType, "empty", 7},
        {P::GetInputType, "ip", 1},         {P::GetInputLanguage, "English", 0},  {P::GetInputLanguage, "French", 1},
        {P::GetInputLanguage, "German", 2}, {P::GetInputLanguage, "Italian", 3},  {P::GetInputLanguage, "Spanish", 4},
        {P::GetInputLanguage, "german", 0}, {P::GetInputDisplayMode, "normal", 0}, {P::GetInputDisplayMode, "condensed", 1},
        {P::GetInputDisplayMode, "wide", 0}, {P::GetImageMode, "fullscreen", 2},  {P::GetImageMode, "regular", 1},
        {P::GetVerticalAlign, "top", 0},    {P::GetVerticalAlign, "bottom", 2},   {P::GetVerticalAlign, "middle", 1},
        {P::GetHorizontalAlign, "left", 0}, {P::GetHorizontalAlign, "right", 2},  {P::GetHorizontalAlign, "Left", 1},
        {P::GetLineSize, "small", 0},       {P::GetLineSize, "double", 2},        {P::GetLineSize, "large", 3},
        {P::GetLineSize, "normal", 1},      {P::GetLineAlign, "center", 1},       {P::GetLineAlign, "right", 2},
        {P::GetLineAlign, "left", 0},       {P::GetLineAlign, "centre", 0},       {P::GetLineColor, "black", 1},
        {P::GetLineColor, "red", 2},        {P::GetLineColor, "lightgray", 8},    {P::GetLineColor, "darkgray", 9},
        {P::GetLineColor, "lightcyan", 15}, {P::GetLineColor, "pink", 0},         {P::GetLineColor, "Black", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.number, c.read(c.value)) << c.value;

    const char* icons[][2] = {
        {"Forward", "/phone/resource/xml_pic/FWD-Icon.png"}, {"DND", "/phone/resource/xml_pic/DND.png"},
        {"Message", "/phone/resource/xml_pic/TextMessage.png"}, {"Note", "/phone/resource/xml_pic/note.png"},
        {"Warning", "/phone/resource/xml_pic/warning.png"},    {"Conference", ""}, {"dnd", ""}, {"", ""},
    };
    for (auto& icon : icons) EXPECT_EQ(icon[1], P::GetIconPath(icon[0])) << icon[0];
}

TEST_F(ValueTables, KeyTypeNamesAgreeWithTheKeyTypes) {
    const std::pair<const char*, int> rows[] = {
        {"N/A", DT_NA},           {"Line", DT_LINE},         {"SpeedDial", DT_SPEEDDIAL},     {"BLF", DT_BLF},
        {"BLFList", DT_BLFLIST},  {"VoiceMail", DT_VOICEMAIL}, {"PickUp", DT_PICKUP},         {"GroupPickUp", DT_GROUPPICKUP},
        {"CallPark", DT_CALLPARK}, {"Intercom", DT_INTERCOM},
    };
    for (auto& row : rows) EXPECT_EQ(row.second, P::TransformDsskeyType(row.first)) << row.first;
    for (const char* other : {"Forward", "line", "", "BLF "}) EXPECT_EQ(-1, P::TransformDsskeyType(other)) << other;
    EXPECT_EQ(-1, P::TransformDsskeyType(nullptr));

    const char* params[][2] = {{"DKtype", "type"}, {"Line", "line"},   {"Value", "value"}, {"Label", "label"},
                               {"PickupValue", "pickup_value"},       {"Extension", ""}, {"dktype", ""}};
    for (auto& p : params) EXPECT_STREQ(p[1], TransToQ9Param(p[0])) << p[0];
}

TEST_F(ValueTables, ScanConfigSplits) {
    struct Case {
        const char* line;
        const char* section;
        const char* parameter;
        const char* value;
    };
    const Case cases[] = {
        {" memory2 . Label = Sales ", "memory2", "Label", "Sales"},
        {"abc = 1", "abc = 1", "abc", "1"},          // no "."
        {"a.b", "a", "b", "a.b"},                    // no "="
        {"a=1.b", "a=1", "b", "1.b"},                // "=" before "."
        {"   ", "", "", ""},                          // blanks only
        {"plain", "plain", "", "plain"},             // neither
        {"k.  = v", "k", "", "v"},                   // a parameter of blanks
    };
    for (const Case& c : cases) {
        std::string s, p, v;
        P::ScanConfig(s, p, v, c.line);
        EXPECT_EQ(c.section, s) << c.line;
        EXPECT_EQ(c.parameter, p) << c.line;
        EXPECT_EQ(c.value, v) << c.line;
    }
}

std::vector<std::string> Lines(const std::string& doc, int* form = nullptr) {
    int code = -1;
    Parsed p = Parse(doc, &code);
    EXPECT_EQ(0, code) << doc;
    std::vector<std::string> out;
    if (!p) return out;
    auto* d = Record<XBConfigData>(p);
    if (form) *form = d->m_nForm;
    for (ConfigItem* item : Items(d->m_listItem)) out.push_back(item->m_strValue);
    return out;
}

TEST_F(ValueTables, PathFormTranslatesKeyFileLines) {
    const std::string doc =
        "<TavrionIPPhoneConfiguration Beep=\"no\">"
        "<Path config=\"Ravo1\"><Item>ravokey3.DKtype = BLF</Item></Path>"
        "<Path config=\"x\"><Item>memory2.Label = Sales</Item><Item>linekey1.DKtype = Line</Item>"
        "<Item>memory2.DKtype = Forward</Item><Item>memory2.Extension = 100</Item><Item>keyline5.Label = a</Item>"
        "<Item></Item><Item>ravokey1.Label = m</Item><Item>memory4x.Value = 1</Item></Path>"
        "<Path><Item>memory9.Label = skipped</Item></Path>"
        "<Other config=\"y\"><Item>linekey2.PickupValue = *8</Item></Other>"
        "</TavrionIPPhoneConfiguration>";
    int form = -1;
    const std::vector<std::string> want = {
        "expansion_module.1.key.3.type = 16", "memorykey.2.label = Sales", "linekey.1.type = 15",
        "memorykey.2.type = Forward",         "memorykey.2. = 100",        "memorykey.4.value = 1",
        "linekey.2.pickup_value = *8",
    };
    EXPECT_EQ(want, Lines(doc, &form));
    EXPECT_EQ(0, form);
    EXPECT_SEEN("log 39 6 \"Unknown section name [keyline5]\"");
    EXPECT_SEEN("log 39 6 \"Unknown section name [ravokey1]\"");
    EXPECT_SEEN("log 39 6 \"before szSection[memory2], szParam[Label], szValue[Sales]\"");
}

TEST_F(ValueTables, ItemAndConfigurationItemForms) {
    int form = -1;
    EXPECT_EQ((std::vector<std::string>{"  a.b = 1  ", "", "x"}),
              Lines("<Configuration><Item>  a.b = 1  </Item><Item/><Other/><Item>x</Item></Configuration>", &form));
    EXPECT_EQ(0, form);

    int code = -1;
    Parsed p = Parse("<Configuration><ConfigurationItem><Path>/config/user/user.ini</Path><Session>S</Session>"
                     "<Parameter>K</Parameter><Value> v </Value></ConfigurationItem>"
                     "<ConfigurationItem><Path>p</Path></ConfigurationItem></Configuration>",
                     &code);
    ASSERT_EQ(0, code);
    auto* d = Record<XBConfigData>(p);
    EXPECT_EQ(1, d->m_nForm);
    EXPECT_TRUE(d->m_attr.m_bBeep);
    auto items = Items(d->m_listItem);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("/config/user/user.ini", items[0]->m_strPath);
    EXPECT_EQ("S", items[0]->m_strSession);
    EXPECT_EQ("K", items[0]->m_strParameter);
    EXPECT_EQ(" v ", items[0]->m_strValue);
    EXPECT_EQ("", items[1]->m_strValue);
}

}  // namespace
