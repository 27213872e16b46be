// The call-control services against the XSI server's state: every body the
// server checks, every answer read back through a set-then-query round trip.
#include <string>
#include <vector>

#include "BWCallControl.h"
#include "BWCallControlManagers.h"
#include "bw_test_support.h"
#include "host/device_state.h"

using host::testkit::CountSeen;

namespace {

// Calls the call-control entry points and managers, then compares the return value, the
// notifications, the request the server received and the cached value. Most cases take a
// transcript mark, start a set or query, run the host until idle, and count what was notified
// since the mark before reading the cache. A call refused on the spot returns false and has
// already notified, so those cases check without running the host first. The server object xsi_ is
// shared through the fixture, and its index -1 means the latest request.
class BWServicesPeersTest : public bwtest::XsiServicesTest {
protected:
    // Upper-case digits are needed to match the transcript's spelling of ids: 2579 becomes
    // "0xA13". The longest result for a 32-bit int is ten characters and a terminator, which fits
    // in 16 bytes.
    static std::string Hex(int v) {
        char buf[16];
        snprintf(buf, sizeof buf, "0x%X", v);
        return buf;
    }
    // One notification since mark, by id, w and l.
    static int Seen(int id, int w, int l, uint64_t mark) {
        // Seen(0xA13, 0, 3, mark) looks for "notify 0xA13 * w=0 l=3*". The first star skips the
        // message name and flag, the last one allows text after the line number.
        return CountSeen("notify " + Hex(id) + " * w=" + std::to_string(w) + " l=" + std::to_string(l) + "*", mark);
    }
};

// Set, done, get, then the server changes its state and a query reads it.
TEST_F(BWServicesPeersTest, RoundTripsOnLinesZeroAndThree) {
    for (int line : {0, 3}) {
        const std::string user = line ? "u3" : "u0";
        SCOPED_TRACE(line);
        // Anonymous call.
        uint64_t mark = host::Mark();
        // No query runs between this set and the getter below, so the completed set itself has to
        // update the cache. The rejection getter still reads false, which shows that the two
        // states are cached apart.
        ASSERT_TRUE(CLID_SetAnonymousCallState(true, line));
        host::RunUntilIdle();
        EXPECT_EQ(1, Seen(0xA13, 0, line, mark)) << host::testkit::Transcript(mark);
        EXPECT_NE(std::string::npos, Service(user, "CallingLineIDDeliveryBlocking").find("\"active\": \"true\""));
        EXPECT_TRUE(CLID_GetAnonymousCallState(line));
        EXPECT_FALSE(CLID_GetAnonymousCallRejectionState(line));
        // Changes the server behind the client's back. The cache still holds true from the set, so
        // reading false afterwards proves that the query fetched the new state.
        ASSERT_TRUE(SetService(user, "CallingLineIDDeliveryBlocking", "{\"active\":\"false\"}"));
        mark = host::Mark();
        ASSERT_TRUE(CLID_QueryAnonymousCallState(line));
        host::RunUntilIdle();
        EXPECT_EQ(1, Seen(0xA14, 0, line, mark));
        EXPECT_FALSE(CLID_GetAnonymousCallState(line));

        // Anonymous call rejection.
        mark = host::Mark();
        ASSERT_TRUE(CLID_SetAnonymousCallRejectonState(true, line));
        host::RunUntilIdle();
        EXPECT_EQ(1, Seen(0xA15, 0, line, mark));
        EXPECT_NE(std::string::npos, Service(user, "AnonymousCallRejection").find("\"active\": \"true\""));
        EXPECT_TRUE(CLID_GetAnonymousCallRejectionState(line));
        mark = host::Mark();
        ASSERT_TRUE(CLID_QueryAnonymousCallRejectionState(line));
        host::RunUntilIdle();
        // For the query notifications w carries the state that was read: 1 here, where rejection
        // is still on, and 0 for the anonymous call query above.
        EXPECT_EQ(1, Seen(0xA16, 1, line, mark));

        // Remote office.
        mark = host::Mark();
        ASSERT_TRUE(RO_SetRemoteOffice(true, "5551234", line));
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("notify 0xA1E * w=1 l=" + std::to_string(line) + " text=\"5551234\"", mark))
            << host::testkit::Transcript(mark);
        EXPECT_NE(std::string::npos, Service(user, "RemoteOffice").find("\"remoteOfficeNumber\": \"5551234\""));
        SRemoteOffice ro;
        EXPECT_EQ(1, RO_GetRemoteOfficeInfo(ro, line));
        EXPECT_TRUE(ro.bActive);
        EXPECT_EQ("5551234", ro.strRemoteOfficeNumber);
        ASSERT_TRUE(SetService(user, "RemoteOffice", "{\"active\":\"false\",\"remoteOfficeNumber\":\"777\"}"));
        mark = host::Mark();
        ASSERT_TRUE(RO_QueryRemoteOffice(line));
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("notify 0xA1F * w=0 l=" + std::to_string(line) + " text=\"777\"", mark));
        // The same ro object is filled again, so both the flag and the number have to be
        // overwritten by the getter for the next two checks to hold.
        RO_GetRemoteOfficeInfo(ro, line);
        EXPECT_FALSE(ro.bActive);
        EXPECT_EQ("777", ro.strRemoteOfficeNumber);

        // Simultaneous ring.
        SSimultaneousRing ring;
        ring.bActive = true;
        ring.bDoNotRingIfOnCall = false;
        // The two locations carry opposite confirmation flags and different addresses. Finding the
        // second address in the server's state shows that the list is sent beyond its first entry.
        ring.vecLocations = {{true, "5550001"}, {false, "5550002"}};
        mark = host::Mark();
        ASSERT_TRUE(SRP_SetSimultaneousRing(ring, line));
        host::RunUntilIdle();
        EXPECT_EQ(1, Seen(0xA29, 0, line, mark));
        const std::string srp = Service(user, "SimultaneousRingPersonal");
        EXPECT_NE(std::string::npos, srp.find("\"address\": \"5550002\"")) << srp;
        // The false value of bDoNotRingIfOnCall travels as this phrase. The later server state
        // uses the other phrase, "Do not Ring if on a Call", which must read back as true.
        EXPECT_NE(std::string::npos, srp.find("Ring for all Incoming Calls")) << srp;
        EXPECT_TRUE(SRP_CheckNumberExit("5550001"));
        ASSERT_TRUE(SetService(user, "SimultaneousRingPersonal",
                               "{\"active\":\"true\",\"incomingCalls\":\"Do not Ring if on a Call\","
                               "\"simRingLocations\":[{\"address\":\"5559999\",\"answerConfirmationRequired\":\"true\"}]}"));
        mark = host::Mark();
        ASSERT_TRUE(SRP_QuerySimultaneousRing(line));
        host::RunUntilIdle();
        EXPECT_EQ(1, Seen(0xA2A, 0, line, mark));
        SSimultaneousRing got;
        ASSERT_TRUE(SRP_GetSimultaneousRingInfo(got, line));
        EXPECT_TRUE(got.bActive);
        EXPECT_TRUE(got.bDoNotRingIfOnCall);
        // The assert stops the test before vecLocations[0] is indexed on an empty list. One entry,
        // after two were set, also shows that a query replaces the cached list instead of adding
        // to it.
        ASSERT_EQ(1u, got.vecLocations.size());
        EXPECT_EQ("5559999", got.vecLocations[0].strAddress);
        EXPECT_TRUE(got.vecLocations[0].bAnswerConfirmationRequired);
        // The number lookup takes no line. It follows the refreshed list: 5550001 was found after
        // the set and is gone after the query, while 5559999 is now found.
        EXPECT_FALSE(SRP_CheckNumberExit("5550001"));
        EXPECT_TRUE(SRP_CheckNumberExit("5559999"));
    }
    // Line 0's caches were not overwritten by line 3's.
    SRemoteOffice ro;
    RO_GetRemoteOfficeInfo(ro, 0);
    EXPECT_EQ("777", ro.strRemoteOfficeNumber);
    EXPECT_FALSE(CLID_GetAnonymousCallState(1)) << "a line never learned";
}

// Bodies at the edges, each accepted by the server's checks.
TEST_F(BWServicesPeersTest, EdgeBodiesTheServerAccepts) {
    uint64_t mark = host::Mark();
    // An empty number is a valid setting and stays active, so w is 1. It is sent as a nil element,
    // and the notification ends right after l=0 with no text.
    ASSERT_TRUE(RO_SetRemoteOffice(true, "", 0));
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA1E XSI_MSG_RO_SET_DONE flag=0 w=1 l=0", mark)) << host::testkit::Transcript(mark);
    EXPECT_NE(std::string::npos, xsi_.Field(-1, "body").find("<remoteOfficeNumber xs:nil=\"true\" xmlns:xs="));
    EXPECT_EQ("200", xsi_.Field(-1, "status"));
    // A null pointer is not treated like the empty string above: the call is refused.
    EXPECT_FALSE(RO_SetRemoteOffice(true, nullptr, 0));

    // An empty address is not sent.
    SSimultaneousRing ring;
    ring.bActive = true;
    ring.vecLocations = {{true, ""}, {false, "5551000"}};
    ASSERT_TRUE(SRP_SetSimultaneousRing(ring, 0));
    host::RunUntilIdle();
    EXPECT_EQ("200", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
    const std::string body = xsi_.Field(-1, "body");
    // Counts opening tags. The closing bracket in the search text keeps the enclosing
    // simRingLocations element from being counted, and searching again from p + 1 moves past the
    // match just found.
    EXPECT_EQ(1, [&] {
        int n = 0;
        for (size_t p = body.find("<simRingLocation>"); p != std::string::npos; p = body.find("<simRingLocation>", p + 1)) ++n;
        return n;
    }());
    SSimultaneousRing got;
    SRP_GetSimultaneousRingInfo(got, 0);
    // Two locations went in and one is cached, so the entry with the empty address is dropped from
    // the cache as well as from the body.
    ASSERT_EQ(1u, got.vecLocations.size());
    EXPECT_TRUE(got.bActive);
    EXPECT_TRUE(SRP_CheckNumberExit("5551000"));
    // The lookup compares whole numbers: "555100" is a prefix of the cached "5551000" and still
    // does not match. Empty and null arguments give false even with a list in the cache.
    EXPECT_FALSE(SRP_CheckNumberExit("555100"));
    EXPECT_FALSE(SRP_CheckNumberExit(""));
    EXPECT_FALSE(SRP_CheckNumberExit(nullptr));

    // Active with nothing to ring: "false" and the nil list.
    for (const auto& locations : {std::vector<SSimRingLocation>{}, std::vector<SSimRingLocation>{{false, ""}}}) {
        // The two rounds use no location at all and one location with an empty address. Both must
        // end as an empty list. ring.bActive stays true throughout, so the "false" in the body
        // comes from the set and not from the caller.
        ring.vecLocations = locations;
        ASSERT_TRUE(SRP_SetSimultaneousRing(ring, -1));
        host::RunUntilIdle();
        EXPECT_EQ("200", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
        EXPECT_NE(std::string::npos, xsi_.Field(-1, "body").find("<active>false</active>"));
        EXPECT_NE(std::string::npos, xsi_.Field(-1, "body").find("<simRingLocations xs:nil=\"true\""));
        // The cache follows what was sent, not what was asked for: the caller passed active as
        // true, and false is read back.
        SRP_GetSimultaneousRingInfo(got, -1);
        EXPECT_FALSE(got.bActive);
        EXPECT_TRUE(got.vecLocations.empty());
    }

    // Latin-1 on the wire, read back whole.
    mark = host::Mark();
    ASSERT_TRUE(RO_SetRemoteOffice(true, "Caf\xc3\xa9 5551", 0));
    host::RunUntilIdle();
    EXPECT_EQ("200", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
    EXPECT_EQ("application/xml;charset=ISO-8859-1", xsi_.Field(-1, "header.Content-Type"));
    // The two UTF-8 bytes C3 A9 are the character U+00E9, which fits in one Latin-1 byte. The
    // server must have decoded the body by its declared charset to store that character, and the
    // query then has to turn it back into the same two bytes.
    EXPECT_NE(std::string::npos, Service("u0", "RemoteOffice").find("Caf\\u00e9 5551"));
    ASSERT_TRUE(RO_QueryRemoteOffice(0));
    host::RunUntilIdle();
    SRemoteOffice ro;
    RO_GetRemoteOfficeInfo(ro, 0);
    EXPECT_EQ("Caf\xc3\xa9 5551", ro.strRemoteOfficeNumber);
    // Outside Latin-1: refused, not garbled.
    mark = host::Mark();
    const int before = xsi_.RequestCount();
    // These three bytes are U+20AC, above Latin-1's last code point U+00FF. The call returns false
    // and notifies error 80 before the host runs, and the unchanged request count proves that
    // nothing was sent.
    EXPECT_FALSE(RO_SetRemoteOffice(true, "\xe2\x82\xac", 0));
    EXPECT_EQ(1, Seen(0xA20, 80, 0, mark));
    host::RunUntilIdle();
    EXPECT_EQ(before, xsi_.RequestCount());
}

// Answers as the server sends them raw: what is read, what is refused.
TEST_F(BWServicesPeersTest, AnswersReadOrRefused) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string ns = " xmlns=\"http://schema.broadsoft.com/xsi\"";
    // Entity b holds three references to entity a, so expansion would give "truetruetrue". The
    // table expects such an answer to be refused with the cached state left alone.
    const std::string laughs = decl +
                               "<!DOCTYPE CallingLineIDDeliveryBlocking [<!ENTITY a \"true\"><!ENTITY b \"&a;&a;&a;\">]>"
                               "<CallingLineIDDeliveryBlocking" + ns + "><active>&b;</active></CallingLineIDDeliveryBlocking>";
    struct Case {
        const char* name;
        std::string body;
        int state;  // -1 refused, else the state read
    };
    // The accepted forms here are lower-case "true" and the digits 1 and 0. "TRUE" is refused, as
    // are a missing active element and a root that belongs to another service, even where the
    // value itself is readable.
    const Case clid[] = {
        {"wrong root", decl + "<AnonymousCallRejection" + ns + "><active>true</active></AnonymousCallRejection>", -1},
        {"no active", decl + "<CallingLineIDDeliveryBlocking" + ns + "/>", -1},
        {"TRUE", decl + "<CallingLineIDDeliveryBlocking" + ns + "><active>TRUE</active></CallingLineIDDeliveryBlocking>", -1},
        {"1", decl + "<CallingLineIDDeliveryBlocking" + ns + "><active>1</active></CallingLineIDDeliveryBlocking>", 1},
        {"true", decl + "<CallingLineIDDeliveryBlocking" + ns + "><active>true</active></CallingLineIDDeliveryBlocking>", 1},
        {"0", decl + "<CallingLineIDDeliveryBlocking" + ns + "><active>0</active></CallingLineIDDeliveryBlocking>", 0},
        {"billion laughs", laughs, -1},
        {"not XML", "<CallingLineIDDeliveryBlocking><active>", -1},
    };
    for (const Case& c : clid) {
        SCOPED_TRACE(c.name);
        // Seeding true makes the outcomes distinguishable: a refused answer has to leave true,
        // while the "0" case has to turn it to false. Without the seed, a refusal could look like
        // a state that was read.
        CCLIDManager::GetInstance().SaveAnonymousCallState(true, 0);
        xsi_.Clear();
        ASSERT_TRUE(xsi_.Answer("GET", "CallingLineIDDeliveryBlocking", 200, c.body, 1));
        const uint64_t mark = host::Mark();
        ASSERT_TRUE(CLID_QueryAnonymousCallState(0));
        host::RunUntilIdle();
        // A refusal must show in three places: error 80 under the error id, no 0xA14 result beside
        // it, and the seeded value still in the cache.
        if (c.state < 0) {
            EXPECT_EQ(1, Seen(0xA17, 80, 0, mark)) << host::testkit::Transcript(mark);
            EXPECT_EQ(0, CountSeen("notify 0xA14 *", mark));
            EXPECT_TRUE(CLID_GetAnonymousCallState(0)) << "cache unchanged";
        } else {
            EXPECT_EQ(1, Seen(0xA14, c.state, 0, mark)) << host::testkit::Transcript(mark);
            EXPECT_EQ(c.state == 1, CLID_GetAnonymousCallState(0));
        }
    }

    struct RoCase {
        const char* name;
        std::string inner;
        // Null and "" mean different things: null expects a refusal, while "" expects an accepted
        // answer whose number is empty.
        const char* number;  // null: refused
    };
    // Only active is required. A missing number and a nil number both read as empty, but a number
    // without active is refused.
    const RoCase ro[] = {
        {"number missing", "<active>true</active>", ""},
        {"number nil", "<active>true</active><remoteOfficeNumber xsi:nil=\"true\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>", ""},
        {"number set", "<active>false</active><remoteOfficeNumber>+1 555</remoteOfficeNumber>", "+1 555"},
        {"no active", "<remoteOfficeNumber>1</remoteOfficeNumber>", nullptr},
    };
    for (const RoCase& c : ro) {
        SCOPED_TRACE(c.name);
        // The seed separates the outcomes again. An accepted answer must replace "kept" even when
        // its number is empty, and a refused one must leave it.
        CRemoteOfficeManager::GetInstance().SaveRemoteOffice(true, "kept", 3);
        xsi_.Clear();
        ASSERT_TRUE(xsi_.Answer("GET", "RemoteOffice", 200, decl + "<RemoteOffice" + ns + ">" + c.inner + "</RemoteOffice>", 1));
        const uint64_t mark = host::Mark();
        ASSERT_TRUE(RO_QueryRemoteOffice(3));
        host::RunUntilIdle();
        SRemoteOffice got;
        RO_GetRemoteOfficeInfo(got, 3);
        if (!c.number) {
            EXPECT_EQ(1, Seen(0xA20, 80, 3, mark));
            EXPECT_EQ("kept", got.strRemoteOfficeNumber);
        } else {
            EXPECT_EQ(1, CountSeen("notify 0xA1F *", mark)) << host::testkit::Transcript(mark);
            EXPECT_EQ(c.number, got.strRemoteOfficeNumber);
        }
    }

    struct SrCase {
        const char* name;
        std::string inner;
        int locations;  // -1 refused
    };
    // A valid start that most cases share. The last case omits it to leave out incomingCalls, and
    // is refused although its location list is the same one that is accepted just before.
    const std::string head = "<active>true</active><incomingCalls>Ring for all Incoming Calls</incomingCalls>";
    const std::string two = "<simRingLocations><simRingLocation><address>1</address><answerConfirmationRequired>true"
                            "</answerConfirmationRequired></simRingLocation><simRingLocation><address>2</address>"
                            "<answerConfirmationRequired>false</answerConfirmationRequired></simRingLocation></simRingLocations>";
    // An absent list and a nil list both count as zero locations, not as errors.
    const SrCase sr[] = {
        {"locations absent", head, 0},
        {"locations nil", head + "<simRingLocations xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>", 0},
        {"two locations", head + two, 2},
        {"no incomingCalls", "<active>true</active>" + two, -1},
    };
    for (const SrCase& c : sr) {
        SCOPED_TRACE(c.name);
        SSimultaneousRing kept;
        kept.vecLocations = {{false, "kept"}};
        CSimultaneousRingManager::GetInstance().SaveSimultaneousRingInfo(kept, 0);
        xsi_.Clear();
        ASSERT_TRUE(xsi_.Answer("GET", "SimultaneousRingPersonal", 200,
                                decl + "<SimultaneousRingPersonal" + ns + ">" + c.inner + "</SimultaneousRingPersonal>", 1));
        const uint64_t mark = host::Mark();
        ASSERT_TRUE(SRP_QuerySimultaneousRing(0));
        host::RunUntilIdle();
        SSimultaneousRing got;
        SRP_GetSimultaneousRingInfo(got, 0);
        if (c.locations < 0) {
            EXPECT_EQ(1, Seen(0xA2B, 80, 0, mark));
            // at(0) throws if the refused answer emptied the cache, so the test fails instead of
            // reading past the end.
            EXPECT_EQ("kept", got.vecLocations.at(0).strAddress);
        } else {
            EXPECT_EQ(1, Seen(0xA2A, 0, 0, mark)) << host::testkit::Transcript(mark);
            // Stops here on a wrong size, since the checks below index the first two entries.
            ASSERT_EQ(static_cast<size_t>(c.locations), got.vecLocations.size());
            if (c.locations == 2) {
                EXPECT_TRUE(got.vecLocations[0].bAnswerConfirmationRequired);
                EXPECT_FALSE(got.vecLocations[1].bAnswerConfirmationRequired);
                EXPECT_EQ("2", got.vecLocations[1].strAddress);
            }
        }
    }

    // Over the 1 MiB cap: stopped, told with 81, cache kept.
    CCLIDManager::GetInstance().SaveAnonymousCallRejectionState(true, 0);
    // The 1024-byte block repeated 1100 times makes 1,126,400 bytes, against a cap of 1,048,576.
    // The body is blank, but the code must be 81 for size and not 80, which the unreadable answers
    // above produce.
    ASSERT_TRUE(xsi_.Answer("GET", "AnonymousCallRejection", 200, std::string(1024, ' '), 1, 1100));
    const uint64_t mark = host::Mark();
    ASSERT_TRUE(CLID_QueryAnonymousCallRejectionState(0));
    host::RunUntilIdle();
    EXPECT_EQ(1, Seen(0xA17, 81, 0, mark)) << host::testkit::Transcript(mark);
    EXPECT_TRUE(CLID_GetAnonymousCallRejectionState(0));
}

TEST_F(BWServicesPeersTest, ErrorsOfTheServerAndTheNetwork) {
    // Starts from false so that the failed attempt to set true would be visible in the cache.
    CCLIDManager::GetInstance().SaveAnonymousCallState(false, 0);
    SetAccount(0, "u0", "wrong");
    uint64_t mark = host::Mark();
    // These calls return true although the password is wrong: they report that the request was
    // started. The failure comes later as one notification per service, with the HTTP status 401
    // in w.
    ASSERT_TRUE(CLID_SetAnonymousCallState(true, 0));
    ASSERT_TRUE(RO_QueryRemoteOffice(0));
    ASSERT_TRUE(SRP_QuerySimultaneousRing(0));
    host::RunUntilIdle();
    EXPECT_EQ(1, Seen(0xA17, 401, 0, mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(1, Seen(0xA20, 401, 0, mark));
    EXPECT_EQ(1, Seen(0xA2B, 401, 0, mark));
    EXPECT_FALSE(CLID_GetAnonymousCallState(0));

    SetAccount(0, "u0", "pw0");
    host::device::SetNetworkReady(false);
    mark = host::Mark();
    // With the network down, the calls themselves return false, and error 41 is already notified
    // when control comes back. The host is not run before the counts are checked.
    EXPECT_FALSE(CLID_QueryAnonymousCallRejectionState(0));
    EXPECT_FALSE(RO_SetRemoteOffice(false, "1", 3));
    EXPECT_FALSE(SRP_QuerySimultaneousRing(3));
    EXPECT_EQ(1, Seen(0xA17, 41, 0, mark));
    EXPECT_EQ(1, Seen(0xA20, 41, 3, mark));
    EXPECT_EQ(1, Seen(0xA2B, 41, 3, mark));
    // The requests below need the network, so it has to be restored first.
    host::device::SetNetworkReady(true);

    // Both CLID queries go with their group; the remote office is answered.
    xsi_.Clear();
    mark = host::Mark();
    ASSERT_TRUE(CLID_QueryAnonymousCallState(0));
    ASSERT_TRUE(CLID_QueryAnonymousCallRejectionState(0));
    ASSERT_TRUE(RO_QueryRemoteOffice(0));
    // The cancel comes after all three requests are started and before the host runs. It takes no
    // line and must reach both queries of its group without touching the remote office request.
    CLID_CancelRequest();
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA1F *", mark));
    // Covers both results and errors, since a cancelled query must not report either. The patterns
    // overlap, which does no harm because a sum of zero requires each count to be zero.
    EXPECT_EQ(0, CountSeen("notify 0xA1[3-7] *", mark) + CountSeen("notify 0xA14 *", mark) +
                     CountSeen("notify 0xA16 *", mark) + CountSeen("notify 0xA17 *", mark))
        << host::testkit::Transcript(mark);
    // All three requests still reach the server, so cancelling suppresses the outcome and does not
    // unsend the request.
    EXPECT_EQ(3, xsi_.RequestCount());
}

// A new password: stored once, announced once, and the next request of the
// account authenticates with it.
TEST_F(BWServicesPeersTest, ANewXsiPasswordIsUsedByTheNextRequest) {
    // The server knows just the new password while the client still holds the old one, so a later
    // 200 is possible only if the client has switched.
    ASSERT_TRUE(xsi_.AddUser("u2", "n3wPass!"));
    SetAccount(2, "u2", "old");
    const uint64_t mark = host::Mark();
    EXPECT_EQ(1, BWCallControl_SetAccountXSIPassword("n3wPass!", 2));
    host::RunUntilIdle();
    // The star stands in for the stored value, so the check counts writes to account 2's setting
    // without depending on how the value is written.
    EXPECT_EQ(1, CountSeen("config AccountBroadsoftXSIPassword@2=* *", mark));
    EXPECT_EQ(1, CountSeen("notify 0x10007 BROAD_MSG_CONFIG_CHANGE flag=0 w=54 l=0", mark));
    ASSERT_TRUE(CLID_QueryAnonymousCallState(2));
    host::RunUntilIdle();
    EXPECT_EQ("GET services/CallingLineIDDeliveryBlocking 200", Requests().back());
    EXPECT_EQ(1, Seen(0xA14, 0, 2, mark));
    // The mark predates the password change, so this search covers the config write, the
    // announcement and the authenticated request. The password must not appear in readable form in
    // any of them.
    EXPECT_EQ(std::string::npos, host::testkit::Transcript(mark).find("n3wPass!"));
}

// Calls the manager singletons directly. Mobility makes a full round trip and has its range limits
// checked; group night forwarding can be queried, but a set is refused.
TEST_F(BWServicesPeersTest, TheManagersNoEntryReaches) {
    // Some flags are set and two are left at their defaults. The mixed values make a swapped or
    // dropped field show up when they are read back.
    SMobility m;
    m.bActive = true;
    m.nPhonesToRing = 2;
    m.strMobilePhoneNumber = "5550100";
    m.bAlertClickToDialCalls = true;
    m.bEnableDiversionInhibitor = true;
    m.bBroadworksCallControl = true;
    uint64_t mark = host::Mark();
    ASSERT_TRUE(CMobilityManager::GetInstance().SetMobility(m, 3));
    host::RunUntilIdle();
    EXPECT_EQ("200", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
    EXPECT_EQ("services/BroadworksMobility", xsi_.Field(-1, "below"));
    EXPECT_EQ(1, Seen(0xA80, 0, 3, mark)) << host::testkit::Transcript(mark);
    ASSERT_TRUE(CMobilityManager::GetInstance().QueryMobility(3));
    host::RunUntilIdle();
    EXPECT_EQ(1, Seen(0xA81, 1, 3, mark));
    SMobility got;
    ASSERT_TRUE(CMobilityManager::GetInstance().GetMobilityInfo(got, -1));
    EXPECT_TRUE(got.bActive);
    EXPECT_EQ(2, got.nPhonesToRing);
    EXPECT_EQ("5550100", got.strMobilePhoneNumber);
    EXPECT_TRUE(got.bAlertClickToDialCalls);
    EXPECT_FALSE(got.bAlertGroupPagingCalls);
    EXPECT_TRUE(got.bEnableDiversionInhibitor);
    EXPECT_FALSE(got.bRequireAnswerConfirmation);
    EXPECT_TRUE(got.bBroadworksCallControl);
    // Taken after the two mobility requests, so that the count at the end covers the refused sets
    // and the night forwarding calls.
    const int before = xsi_.RequestCount();
    // 2 was accepted above, while 3 and 0 must be refused, one on each side of the allowed values.
    m.nPhonesToRing = 3;
    EXPECT_FALSE(CMobilityManager::GetInstance().SetMobility(m, 3));
    m.nPhonesToRing = 0;
    EXPECT_FALSE(CMobilityManager::GetInstance().SetMobility(m, -1));

    ASSERT_TRUE(SetService("u0", "GroupNightForwarding",
                           "{\"userNightForwardingMode\":\"Auto On\",\"holidayScheduleName\":\"Xmas\","
                           "\"holidayScheduleLevel\":\"Group\",\"businessHoursName\":\"Office\",\"businessHoursLevel\":\"User\"}"));
    mark = host::Mark();
    ASSERT_TRUE(CGroupNightForwardManager::GetInstance().QueryGroupNightForward(0));
    host::RunUntilIdle();
    EXPECT_EQ(1, Seen(0xA8C, 0, 0, mark)) << host::testkit::Transcript(mark);
    SGroupNightForward gnf;
    ASSERT_TRUE(CGroupNightForwardManager::GetInstance().GetGroupNightForwardInfo(gnf, -1));
    EXPECT_EQ("Auto On", gnf.strUserNightForwardingMode);
    EXPECT_EQ("Xmas", gnf.strHolidayScheduleName);
    EXPECT_EQ("Group", gnf.strHolidayScheduleLevel);
    EXPECT_EQ("Office", gnf.strBusinessHoursName);
    EXPECT_EQ("User", gnf.strBusinessHoursLevel);
    // Even data just read from the server is refused, so the failure is not about the values.
    EXPECT_FALSE(CGroupNightForwardManager::GetInstance().SetGroupNightForward(gnf, 0));
    host::RunUntilIdle();
    // The one added request is the night forwarding query. The two mobility sets and the night
    // forwarding set were therefore turned down before anything was sent.
    EXPECT_EQ(before + 1, xsi_.RequestCount());
}

// What the server refuses, sent by hand: every check has a case.
TEST_F(BWServicesPeersTest, TheServerRefusesMalformedBodies) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string ns = " xmlns=\"http://schema.broadsoft.com/xsi\"";
    const std::string xs = " xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\"";
    struct Case {
        const char* service;
        std::string body;
        // A fragment of the server's explanation, matched anywhere within it. Checking the status
        // alone would let a body pass that was refused for a different fault than the intended
        // one.
        const char* reason;
    };
    // The bodies stay close to valid ones so that the intended check is what stops them. For
    // example, the nil attribute with an undeclared xs prefix is not well-formed; once the prefix
    // is declared, the value "1" instead of "true" reaches the check of the nil form.
    const Case cases[] = {
        {"RemoteOffice", "<RemoteOffice" + ns + "><active>true</active><remoteOfficeNumber>1</remoteOfficeNumber></RemoteOffice>",
         "no XML declaration"},
        {"RemoteOffice", decl + "<RemoteOffice><active>true</active><remoteOfficeNumber>1</remoteOfficeNumber></RemoteOffice>",
         "XSI namespace"},
        {"RemoteOffice", decl + "<RemoteOffice" + ns + "><remoteOfficeNumber>1</remoteOfficeNumber><active>true</active></RemoteOffice>",
         "out of order"},
        {"RemoteOffice", decl + "<RemoteOffice" + ns + "><active>yes</active><remoteOfficeNumber>1</remoteOfficeNumber></RemoteOffice>",
         "not true/false"},
        {"RemoteOffice", decl + "<RemoteOffice" + ns + "><active>true</active><remoteOfficeNumber xs:nil=\"true\"/></RemoteOffice>",
         "not well-formed"},
        {"RemoteOffice", decl + "<RemoteOffice" + ns + "><active>true</active><remoteOfficeNumber xs:nil=\"1\"" + xs +
                             "/></RemoteOffice>", "wrong nil form"},
        {"RemoteOffice", decl + "<RemoteOffice" + ns + "><active>true</active><remoteOfficeNumber>1</remoteOfficeNumber><x/></RemoteOffice>",
         "unknown or misplaced"},
        {"SimultaneousRingPersonal", decl + "<SimultaneousRingPersonal" + ns + "><active>true</active><incomingCalls>Ring for all "
                                            "Incoming Calls</incomingCalls><simRingLocations xs:nil=\"true\"" + xs +
                                            "/></SimultaneousRingPersonal>", "active without a location"},
        {"SimultaneousRingPersonal", decl + "<SimultaneousRingPersonal" + ns + "><active>false</active><incomingCalls>Ring for all "
                                            "Incoming Calls</incomingCalls><simRingLocations/></SimultaneousRingPersonal>",
         "empty without the nil form"},
        {"CallingLineIDDeliveryBlocking", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CallingLineIDDeliveryBlocking" + ns +
                                              "><active>true</active></CallingLineIDDeliveryBlocking>", "differs from Content-Type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const uint64_t mark = host::Mark();
        // A raw PUT through the request layer with the body as given.
        struct Raw : CBWServiceCmd {
            // Only the method and the service name go to the base class. The body bypasses the
            // ordinary builders, which would not produce these malformed forms.
            Raw(const char* service, std::string body) : CBWServiceCmd(XSI_METHOD_PUT), body_(std::move(body)) {
                SetServiceName(service);
            }
            bool SaveRequestCmdToFile(const char* path) override {
                // The length comes from the string and not from a terminator, so the bytes are
                // written exactly as the case gives them.
                return plat_fs::WriteFile(path, body_.data(), body_.size());
            }
            void OnRequestError(NS_TA::TaskActionErrorType e) override { error = e; }
            void OnXSIActionResponse(const char*) override {}
            // No case expects a readable answer, so there is nothing to parse.
            bool ParseReponseCmdFromFile(const char*) override { return false; }
            std::string body_;
            int error = 0;
        };
        int id = 0;
        // A return of 1 means the request was accepted for sending, even with a malformed body.
        // The refusal must come from the server as status 400. The test keeps no pointer to the
        // command, so nothing here can touch it after this call.
        ASSERT_EQ(1, XSIActionHelper_DoAction(new Raw(c.service, c.body), "raw", id, 0));
        host::RunUntilIdle();
        EXPECT_EQ("400", xsi_.Field(-1, "status"));
        EXPECT_NE(std::string::npos, xsi_.Field(-1, "reason").find(c.reason)) << xsi_.Field(-1, "reason");
        (void)mark;
    }
}

}  // namespace
