// An external entity naming a real server on loopback: the parse fetches
// nothing and keeps the reference as its text.
#include "host_test.h"
#include "http_server.h"
#include "xml_test_support.h"

using namespace xbtest;

namespace {

class EntityPeers : public host::testkit::HostTest {};

TEST_F(EntityPeers, AnExternalEntityIsNeverFetched) {
    host::peers::HttpServer server;
    ASSERT_TRUE(server.Start());
    server.Push("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nfetched");
    const std::string url = server.Url("/entity.txt");
    const std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE TavrionIPPhoneTextScreen [\n"
                            "  <!ENTITY ext SYSTEM \"" + url + "\">\n"
                            "  <!ENTITY % param SYSTEM \"" + url + "?p\">\n  %param;\n]>\n"
                            "<TavrionIPPhoneTextScreen><Title>&ext;</Title><Text>before &ext; after</Text>"
                            "</TavrionIPPhoneTextScreen>";
    int code = -1;
    Parsed p = Parse(doc, &code);
    ASSERT_EQ(0, code);
    EXPECT_EQ("before &ext; after", Record<XBTextScreenData>(p)->m_strText);
    EXPECT_EQ("&ext;", Record<XBTextScreenData>(p)->m_attr.m_strTitle);
    EXPECT_SEEN("log 39 4 \"DTD ignored\"");
    // The parse is synchronous: a fetch it made would have connected before it returned.
    EXPECT_EQ(0, server.Connections());
    EXPECT_TRUE(server.Requests().empty());
    server.Stop();
}

}  // namespace
