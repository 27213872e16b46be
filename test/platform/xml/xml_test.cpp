/*
 * Checks that XML documents can be loaded and saved through the plat_fs helpers, using both
 * pugixml and TinyXML, with absolute phone paths. The fixture's WriteFile and ReadFile seed and
 * inspect the raw file text, so results are not judged by the helpers alone. Steps inside a test
 * build on each other: later checks rely on what an earlier save left in the file.
 */
#include "host_test.h"
#include "plat/plat_tinyxml.h"
#include "plat/plat_xml.h"

using host::testkit::HostTest;

namespace {

class XmlFilesTest : public HostTest {};

TEST_F(XmlFilesTest, PugiDocumentsOnPhonePaths) {
    WriteFile("/config/data/memkey.xml", "<keys><key index=\"1\"/></keys>");
    pugi::xml_document doc;
    ASSERT_TRUE(plat_fs::LoadXml(doc, "/config/data/memkey.xml"));
    EXPECT_EQ(1, doc.child("keys").child("key").attribute("index").as_int());

    doc.child("keys").append_child("key").append_attribute("index") = 2;
    ASSERT_TRUE(plat_fs::SaveXml(doc, "/config/data/memkey.xml"));
    EXPECT_NE(std::string::npos, ReadFile("/config/data/memkey.xml").find("index=\"2\""));

    // A failed save keeps the old file; a refused path loads nothing.
    hostfs::FailNext(hostfs::Fault::Rename, "memkey.xml");
    // Emptying the tree makes it differ from the file, so finding index 2 afterwards shows the old
    // content survived.
    doc.child("keys").remove_children();
    EXPECT_FALSE(plat_fs::SaveXml(doc, "/config/data/memkey.xml"));
    EXPECT_NE(std::string::npos, ReadFile("/config/data/memkey.xml").find("index=\"2\""));
    // Starts under /config, but the two parent steps climb out of it to /etc/passwd.
    EXPECT_FALSE(plat_fs::LoadXml(doc, "/config/../../etc/passwd"));
}

TEST_F(XmlFilesTest, Latin1BodiesAreWrittenInLatin1OrRefused) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "ISO-8859-1";
    pugi::xml_node name = doc.append_child("n");
    // Held in memory as UTF-8: the pair C3 A9 is U+00E9, which Latin-1 stores as the single byte
    // E9.
    name.text() = "Caf\xc3\xa9";
    ASSERT_TRUE(plat_fs::SaveXml(doc, "/tmp/latin1.xml", "", pugi::format_raw, pugi::encoding_latin1));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>Caf\xe9</n>", ReadFile("/tmp/latin1.xml"));
    // The encoding argument decides the bytes, not the declaration, which still names ISO-8859-1
    // here.
    ASSERT_TRUE(plat_fs::SaveXml(doc, "/tmp/utf8.xml", "", pugi::format_raw));
    EXPECT_NE(std::string::npos, ReadFile("/tmp/utf8.xml").find("Caf\xc3\xa9"));
    // A character Latin-1 lacks is not turned into another one.
    name.text() = "\xe2\x82\xac";
    // U+20AC lies above FF, the highest Latin-1 code, so the save must fail and leave the earlier
    // file in place.
    EXPECT_FALSE(plat_fs::SaveXml(doc, "/tmp/latin1.xml", "", pugi::format_raw, pugi::encoding_latin1));
    EXPECT_NE(std::string::npos, ReadFile("/tmp/latin1.xml").find("Caf\xe9"));
}

TEST_F(XmlFilesTest, TinyXmlDocumentsOnPhonePaths) {
    WriteFile("/config/data/dialplan.xml", "<DialPlan><Rule prefix=\"9\"/></DialPlan>");
    TiXmlDocument doc;
    ASSERT_TRUE(plat_fs::LoadTinyXml(doc, "/config/data/dialplan.xml"));
    EXPECT_STREQ("9", doc.FirstChildElement("DialPlan")->FirstChildElement("Rule")->Attribute("prefix"));
    ASSERT_TRUE(plat_fs::SaveTinyXml(doc, "/config/data/DialPlan.xml"));
    EXPECT_NE(std::string::npos, ReadFile("/config/data/DialPlan.xml").find("prefix=\"9\""));
    // The text ends inside the Rule tag, so the file exists but cannot be parsed.
    WriteFile("/config/data/broken.xml", "<DialPlan><Rule");
    EXPECT_FALSE(plat_fs::LoadTinyXml(doc, "/config/data/broken.xml"));
}

}  // namespace
