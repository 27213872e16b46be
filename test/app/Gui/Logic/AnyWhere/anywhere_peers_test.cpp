// The Anywhere locations against the XSI server's state.
#include <string>
#include <vector>

#include "AnyWhere.h"
#include "AnywhereModel.h"
#include "bw_test_support.h"

using host::testkit::CountSeen;

namespace {

// The first location sets its optional fields to differing values (99, true, false, true), so
// mixed-up fields show in the detail test. The second leaves them out and has '+' and '-' in its
// number, which must survive in the request path.
const std::string kTwo =
    "{\"alertAllLocationsForClickToDialCalls\":\"true\",\"locations\":["
    "{\"phoneNumber\":\"5551001\",\"description\":\"home\",\"active\":\"true\",\"outboundAlternateNumber\":\"99\","
    "\"broadworksCallControl\":\"true\",\"useDiversionInhibitor\":\"false\",\"answerConfirmationRequired\":\"true\"},"
    "{\"phoneNumber\":\"+1-555-2002\",\"description\":\"car\",\"active\":\"false\"}]}";

// The tests put JSON state into the XSI peer for user u0, call the AnyWhere_ functions and let the
// queue run. They then compare three sides: the notify lines in the host's record, the requests
// and state held by xsi_, and the client's own cache. SetUp leaves the line unset, because one
// test needs the behaviour before that; the others go through List() or set it themselves.
class AnywherePeersTest : public bwtest::XsiServicesTest {
protected:
    void SetUp() override {
        XsiServicesTest::SetUp();
        ASSERT_TRUE(SetService("u0", "BroadWorksAnywhere", kTwo));
    }
    // In the notice, w names the kind of request and l the error. The tests use 1 for list, 3 for
    // delete, 4 for modify, 5 for add and 6 for the existence query. The error is an HTTP status
    // such as 404, or 80 for an unreadable answer or a missing line, or 41 after a network loss.
    // Error(6, 404, mark) therefore looks for "w=6 l=404".
    static int Error(int type, int error, uint64_t mark) {
        return CountSeen("notify 0xA09 XSI_MSG_ANYWHERE_ERROR flag=0 w=" + std::to_string(type) +
                             " l=" + std::to_string(error) + "*",
                         mark);
    }
    void List() {
        // The line must be set before the request, which otherwise returns false. The answer fills
        // the cache that the lookups, the renaming modify and the delete-all work on.
        AnyWhere_SetLineID(0);
        ASSERT_TRUE(AnyWhere_RequestAllLocationList());
        host::RunUntilIdle();
    }
    static SAYWLocation Location(const std::string& number, const std::string& description = "") {
        // An empty description is meaningful: an add leaves the element out of its body, while a
        // modify sends it as nil.
        SAYWLocation loc;
        loc.strPhoneNumber = number;
        loc.strDescription = description;
        loc.bActive = true;
        return loc;
    }
};

TEST_F(AnywherePeersTest, ListDetailAndExist) {
    const uint64_t mark = host::Mark();
    List();
    EXPECT_EQ(1, CountSeen("notify 0xA08 XSI_MSG_ANYWHERE_LIST flag=0 w=0 l=0", mark)) << host::testkit::Transcript(mark);
    SAYWLocationArray all;
    AnyWhere_GetAllLocationsQueryResultList(all);
    ASSERT_EQ(2u, all.size());
    EXPECT_TRUE(all.bAlertAllLocationsForClickToDialCalls);
    EXPECT_EQ("5551001", all.m_locatArr[0].strPhoneNumber);
    EXPECT_EQ("home", all.m_locatArr[0].strDescription);
    EXPECT_TRUE(all.m_locatArr[0].bActive);
    EXPECT_EQ("/v2.0/user/u0/services/BroadWorksAnywhere/Location/5551001", all.m_locatArr[0].strLocationUri);
    EXPECT_FALSE(all.m_locatArr[1].bActive);
    EXPECT_EQ(2, AnyWhere_GetCachedLocationCount());
    SAYWLocation one;
    EXPECT_TRUE(AnyWhere_GetCachedLocationInfoByNumber("+1-555-2002", one));
    EXPECT_EQ("car", one.strDescription);
    // "555" is the start of a cached number, and that isn't enough for a match.
    EXPECT_FALSE(AnyWhere_GetCachedLocationInfoByNumber("555", one));

    uint64_t at = host::Mark();
    AnyWhere_RequestLocationDetail("+1-555-2002");
    host::RunUntilIdle();
    // Index -1 picks the newest request.
    EXPECT_EQ("services/BroadWorksAnywhere/Location/+1-555-2002", xsi_.Field(-1, "below"));
    EXPECT_NE(std::string::npos, xsi_.Field(-1, "rawPath").find("/Location/+1-555-2002")) << "+ and - kept";
    EXPECT_EQ(1, CountSeen("notify 0xA0F * w=1 l=0", at)) << host::testkit::Transcript(at);
    at = host::Mark();
    // The existence query has its own notice, 0xA0E, but fills the same result as a detail
    // request. The 99 read below belongs to 5551001, so it comes from this query and not from the
    // earlier detail of the other number.
    AnyWhere_RequestQueryLocationExist("5551001");
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA0E * w=1 l=0", at));
    SAYWLocation detail;
    ASSERT_TRUE(AnyWhere_GetLocationDetailQueryResult(detail));
    EXPECT_EQ("99", detail.strOutboundAlternateNumber);
    EXPECT_TRUE(detail.bBroadworksCallControl);
    EXPECT_FALSE(detail.bUseDiversionInhibitor);
    EXPECT_TRUE(detail.bAnswerConfirmationRequired);

    at = host::Mark();
    AnyWhere_RequestQueryLocationExist("5550000");
    host::RunUntilIdle();
    EXPECT_EQ(1, Error(6, 404, at)) << host::testkit::Transcript(at);
    // A failed query also clears the stored result, so the details of 5551001 can't be taken for
    // an answer about 5550000.
    EXPECT_FALSE(AnyWhere_GetLocationDetailQueryResult(detail));
}

TEST_F(AnywherePeersTest, AddModifyAndDelete) {
    List();
    uint64_t mark = host::Mark();
    AnyWhere_RequestAddLocation(Location("5553003"));
    host::RunUntilIdle();
    EXPECT_EQ("201", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
    EXPECT_EQ("POST", xsi_.Field(-1, "method"));
    EXPECT_EQ(std::string::npos, xsi_.Field(-1, "body").find("description"));
    EXPECT_EQ(1, CountSeen("notify 0xA0C *", mark));
    EXPECT_EQ(2, AnyWhere_GetCachedLocationCount()) << "an add leaves the cache";

    // A modify that renames: the nil forms, and the old entry replaced.
    mark = host::Mark();
    AnyWhere_RequestModifyLocation("+1-555-2002", Location("5552222"));
    host::RunUntilIdle();
    EXPECT_EQ("200", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
    const std::string body = xsi_.Field(-1, "body");
    EXPECT_NE(std::string::npos, body.find("<description xs:nil=\"true\"")) << body;
    EXPECT_NE(std::string::npos, body.find("<outboundAlternateNumber xs:nil=\"true\"")) << body;
    EXPECT_EQ(1, CountSeen("notify 0xA0D *", mark));
    SAYWLocation loc;
    // The cache follows a successful rename without a new list: the old number is gone, the new
    // one is found, and the count stays at 2 because the entry was replaced and not added.
    EXPECT_FALSE(AnyWhere_GetCachedLocationInfoByNumber("+1-555-2002", loc));
    EXPECT_TRUE(AnyWhere_GetCachedLocationInfoByNumber("5552222", loc));
    EXPECT_EQ(2, AnyWhere_GetCachedLocationCount());
    EXPECT_NE(std::string::npos, Service("u0", "BroadWorksAnywhere").find("5552222"));

    mark = host::Mark();
    // This number was added above and never entered the cache, so a delete by number doesn't need
    // a cached entry.
    AnyWhere_RequestDeleteLocation("5553003");
    host::RunUntilIdle();
    EXPECT_EQ("DELETE services/BroadWorksAnywhere/Location/5553003 200", Requests().back());
    EXPECT_EQ(1, CountSeen("notify 0xA0B *", mark));
    EXPECT_FALSE(plat_fs::Exists("null"));

    // Delete-all of three, in cache order, 20 ms apart.
    ASSERT_TRUE(SetService("u0", "BroadWorksAnywhere",
                           "{\"locations\":[{\"phoneNumber\":\"1\"},{\"phoneNumber\":\"2\"},{\"phoneNumber\":\"3\"}]}"));
    // Delete-all takes its numbers from the cache, so the new server state has to be listed first.
    // Clearing the peer's log afterwards keeps that GET out of the list of requests compared
    // below.
    List();
    xsi_.Clear();
    mark = host::Mark();
    AnyWhere_RequestDeleteAllLocation();
    // Counted before the queue runs, so the pauses happen inside the call itself and the caller is
    // held for their whole length.
    EXPECT_EQ(3, CountSeen("sleep 20", mark)) << host::testkit::Transcript(mark);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"DELETE services/BroadWorksAnywhere/Location/1 200",
                                        "DELETE services/BroadWorksAnywhere/Location/2 200",
                                        "DELETE services/BroadWorksAnywhere/Location/3 200"}),
              Requests());
    // Three deletes end in a single notice. The cache still holds the three entries although the
    // server has none left; a new list request is what brings the two together.
    EXPECT_EQ(1, CountSeen("notify 0xA0B *", mark));
    EXPECT_EQ(3, AnyWhere_GetCachedLocationCount());
    EXPECT_NE(std::string::npos, Service("u0", "BroadWorksAnywhere").find("\"locations\": []"));
}

TEST_F(AnywherePeersTest, AMultiModifyOfTwentyFiveNamesEachOwnNumber) {
    std::string locations;
    std::vector<std::string> numbers;
    SAYWLocationArray changed;
    for (int i = 0; i < 25; ++i) {
        // Gives 5550010 for i = 0 up to 5550034 for i = 24, paired by index with the descriptions
        // d0 to d24.
        numbers.push_back("55500" + std::to_string(10 + i));
        locations += std::string(i ? "," : "") + "{\"phoneNumber\":\"" + numbers.back() + "\"}";
        changed.m_locatArr.push_back(Location(numbers.back(), "d" + std::to_string(i)));
    }
    ASSERT_TRUE(SetService("u0", "BroadWorksAnywhere", "{\"locations\":[" + locations + "]}"));
    List();
    xsi_.Clear();
    const uint64_t mark = host::Mark();
    ASSERT_TRUE(AnyWhere_RequestModifyMutilLocations(numbers, changed));
    // One short pause per request, again spent inside the call.
    EXPECT_EQ(25, CountSeen("sleep 2", mark));
    host::RunUntilIdle();
    ASSERT_EQ(25, xsi_.RequestCount());
    for (int i = 0; i < 25; ++i) {
        const std::string below = xsi_.Field(i, "below");
        // Takes the number from the request's own path, for example ".../Location/5550010" gives
        // "5550010", and looks for it in the same request's body. The check thus holds whatever
        // order the requests arrive in, and it fails if one request carries another's body.
        const std::string number = below.substr(below.rfind('/') + 1);
        EXPECT_NE(std::string::npos, xsi_.Field(i, "body").find("<phoneNumber>" + number + "</phoneNumber>")) << i;
        EXPECT_EQ("200", xsi_.Field(i, "status")) << xsi_.Field(i, "reason");
    }
    // The batch reports once, after its last answer, and not once per location.
    EXPECT_EQ(1, CountSeen("notify 0xA0D *", mark));
    SAYWLocation loc;
    // 5550034 is the last pair, so finding d24 shows that the cache was updated through to the end
    // of the batch.
    ASSERT_TRUE(AnyWhere_GetCachedLocationInfoByNumber("5550034", loc));
    EXPECT_EQ("d24", loc.strDescription);
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    // The requests use files named anywhere_cmd under /tmp, and none may be left once the batch is
    // done.
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("anywhere_cmd")) << n;

    // Fewer numbers than locations: the pairs handled still count down to 0xA0D.
    numbers.resize(2);
    const uint64_t at = host::Mark();
    // Two numbers now stand against 25 locations. Completion has to count the two pairs handled: a
    // countdown from 25 would stop at 23 and the notice would never come.
    ASSERT_TRUE(AnyWhere_RequestModifyMutilLocations(numbers, changed));
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA0D *", at));
}

TEST_F(AnywherePeersTest, ListAnswersReadOrRefused) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string ns = " xmlns=\"http://schema.broadsoft.com/xsi\"";
    struct Case {
        const char* name;
        std::string body;
        int count;  // -1 refused
        bool alert;
    };
    // A missing list of locations is a valid answer with count 0, and "1" is read as true.
    // Children of <locations> count whatever their name, so two <location> and one <other> give 3.
    // A different root, broken XML and a document that declares entities are refused as a whole;
    // in the last one &b; would have expanded to "11".
    const Case cases[] = {
        {"no locations", decl + "<BroadWorksAnywhere" + ns + "><alertAllLocationsForClickToDialCalls>1"
                                "</alertAllLocationsForClickToDialCalls></BroadWorksAnywhere>", 0, true},
        {"two and another element", decl + "<BroadWorksAnywhere" + ns + "><locations><location><phoneNumber>1</phoneNumber>"
                                           "</location><location><phoneNumber>2</phoneNumber></location><other><phoneNumber>3"
                                           "</phoneNumber><active>true</active></other></locations></BroadWorksAnywhere>", 3, false},
        {"wrong root", decl + "<BroadWorksAnywhereLocation" + ns + "/>", -1, false},
        {"not XML", "<BroadWorksAnywhere><locations>", -1, false},
        {"billion laughs", decl + "<!DOCTYPE BroadWorksAnywhere [<!ENTITY a \"1\"><!ENTITY b \"&a;&a;\">]><BroadWorksAnywhere" +
                               ns + "><locations><location><phoneNumber>&b;</phoneNumber></location></locations></BroadWorksAnywhere>",
         -1, false},
    };
    AnyWhere_SetLineID(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xsi_.Clear();
        // The status is 200 in each case, so a refusal can only come from reading the body.
        ASSERT_TRUE(xsi_.Answer("GET", "BroadWorksAnywhere", 200, c.body, 1));
        const uint64_t mark = host::Mark();
        ASSERT_TRUE(AnyWhere_RequestAllLocationList());
        host::RunUntilIdle();
        SAYWLocationArray all;
        AnyWhere_GetAllLocationsQueryResultList(all);
        if (c.count < 0) {
            EXPECT_EQ(1, Error(1, 80, mark)) << host::testkit::Transcript(mark);
            EXPECT_EQ(0, CountSeen("notify 0xA08 *", mark));
            // The wrong-root case runs directly after the one that stored three locations, so an
            // empty list here shows that a refused answer also drops the previous result.
            EXPECT_EQ(0u, all.size());
        } else {
            EXPECT_EQ(1, CountSeen("notify 0xA08 *", mark)) << host::testkit::Transcript(mark);
            ASSERT_EQ(static_cast<size_t>(c.count), all.size());
            EXPECT_EQ(c.alert, all.bAlertAllLocationsForClickToDialCalls);
        }
        // The third entry is the one from <other>, with its number and active flag read like those
        // of a <location>.
        if (c.count == 3) {
            EXPECT_EQ("3", all.m_locatArr[2].strPhoneNumber);
            EXPECT_TRUE(all.m_locatArr[2].bActive);
        }
    }

    // One leading '0' of a cached number may be left out, not more.
    ASSERT_TRUE(SetService("u0", "BroadWorksAnywhere",
                           "{\"locations\":[{\"phoneNumber\":\"0123\"},{\"phoneNumber\":\"00456\"}]}"));
    xsi_.Clear();
    List();
    // The cache holds "0123" and "00456". "123" matches because one zero is missing, "456" doesn't
    // because two are, and "0456" does. The allowance goes one way: "00123" has a zero more than
    // the cached number and is not found. Empty and null input simply give false.
    const struct {
        const char* number;
        bool exists;
    } checks[] = {{"123", true}, {"0123", true}, {"00123", false}, {"456", false}, {"0456", true}, {"00456", true},
                  {"", false},   {nullptr, false}};
    for (const auto& c : checks) EXPECT_EQ(c.exists, AnyWhere_CheckNumberExit(c.number)) << (c.number ? c.number : "null");
}

TEST_F(AnywherePeersTest, NetworkLossCancelsAndTheLine) {
    // Before a line is set nothing is sent and nothing is read.
    uint64_t mark = host::Mark();
    // This must come before a line is set in this test. The list request reports failure by its
    // return value and also by a notice, while the modify is checked through its notice alone.
    EXPECT_FALSE(AnyWhere_RequestAllLocationList());
    AnyWhere_RequestModifyLocation("1", Location("1"));
    // Both errors are counted before the queue runs, so they are raised during the calls.
    EXPECT_EQ(1, Error(1, 80, mark));
    EXPECT_EQ(1, Error(4, 80, mark));
    EXPECT_EQ(0, CountSeen("config *", mark));
    host::RunUntilIdle();
    EXPECT_EQ(0, xsi_.RequestCount());

    // A single modify as the first request goes to the configured server.
    AnyWhere_SetLineID(0);
    AnyWhere_RequestModifyLocation("5551001", Location("5551001", "new"));
    host::RunUntilIdle();
    EXPECT_EQ("PUT services/BroadWorksAnywhere/Location/5551001 200", Requests().back());

    // Network loss with a GET and a DELETE pending.
    mark = host::Mark();
    ASSERT_TRUE(AnyWhere_RequestAllLocationList());
    // The queue must not run between these requests and the two messages posted next. An idle run
    // here would let both complete with their success notices and leave nothing to cancel.
    AnyWhere_RequestDeleteLocation("5551001");
    host::Post("app_Dalmor", 0x1000C, 1, 0);
    host::Post("app_Dalmor", 0x1000C, 0, 0);
    host::RunUntilIdle();
    // Each pending request gets its own error 41 under its own kind, and neither of the success
    // notices may follow.
    EXPECT_EQ(1, Error(1, 41, mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(1, Error(3, 41, mark));
    EXPECT_EQ(0, CountSeen("notify 0xA08 *", mark) + CountSeen("notify 0xA0B *", mark));
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    // Cancelled requests have to clear away their files under /tmp too.
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("anywhere_cmd")) << n;

    // The newest of two is dropped; the first completes.
    mark = host::Mark();
    AnyWhere_RequestLocationDetail("+1-555-2002");
    ASSERT_TRUE(AnyWhere_RequestAllLocationList());
    // Takes back the list request, the later of the two. Its notice 0xA08 must stay away while the
    // detail request sent before it still ends in 0xA0F.
    AnyWhere_CancelLatestRequest();
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA0F *", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(0, CountSeen("notify 0xA08 *", mark));

    // A wrong password: the server's 401.
    SetAccount(0, "u0", "wrong");
    mark = host::Mark();
    // The changed password is used by the next request without setting the line again, and the
    // server's status is passed on unchanged as the error of an add, kind 5.
    AnyWhere_RequestAddLocation(Location("9"));
    host::RunUntilIdle();
    EXPECT_EQ(1, Error(5, 401, mark)) << host::testkit::Transcript(mark);
}

}  // namespace
