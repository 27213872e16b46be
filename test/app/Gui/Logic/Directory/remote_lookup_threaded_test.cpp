// Look-ups and searches of the remote phonebooks on "app_Dalmor" while the
// workers parse the pages of a refresh, the answers held at the server and
// released together (./dev test-tsan).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Directory/ContactRemoteSearch.h"
#include "config/config_parser.h"
#include "remote_threaded_fixture.h"

using namespace remotetest;

namespace {

// Five is also as many phonebooks as the model takes from its list. Together they hold 5 * 200 =
// 1000 entries, the count the waits below look for.
const int kPages = 5;
const int kPerPage = 200;

std::string NameOf(int page, int i) { return "P" + std::to_string(page) + "E" + std::to_string(i); }
// Each page has a block of 1000 numbers and uses 200 of them, so no number occurs twice. Page 2,
// entry 59 is 10000 + 2000 + 59 = 12059, named P2E59.
std::string NumberOf(int page, int i) { return std::to_string(10000 + page * 1000 + i); }

// Counts the answers to asynchronous searches. The destructor cancels what is still pending for
// this object, so no callback can reach it after its end.
class Requester : public NS_TA::CTaskActionCallbackBase {
public:
    ~Requester() override { CContactRemoteModel::GetInstance()->CancelSearch(this); }
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        ++calls;
        // The cast relies on this object being handed to SearchAsync only.
        auto* search = static_cast<NS_DIRECTORY::CContactRemoteSearchAction*>(action);
        for (const NS_DIRECTORY::RemoteSearchItemData& item : search->GetResultList())
            wrong += item.m_strName.compare(0, 1, "P") != 0;
    }
    int calls = 0;
    int wrong = 0;
};

typedef RemoteThreadedTest RemoteLookupThreadedTest;

// Look-ups, searches and parsing run against each other while the entries come back. A look-up may
// miss, but it must never give another entry's name.
TEST_F(RemoteLookupThreadedTest, CallerNamesWhileFivePagesAreParsed) {
    // Five phonebooks of one directory page each: a refresh starts all five at once.
    std::list<std::string> books;
    for (int p = 0; p < kPages; ++p) {
        const std::string path = "/d" + std::to_string(p) + ".xml";
        std::string body;
        for (int i = 0; i < kPerPage; ++i) body += Entry(NameOf(p, i), NumberOf(p, i));
        server_.Route(path, Ok(Page("TestIPPhoneDirectory", body)));
        books.push_back(server_.Url(path));
    }
    // Set before the model exists, as the caller names are to come from the remote phonebooks.
    configParser_SetConfigInt("SearchNameFromRemoteSwitch", 1);
    WriteFile("/config/data/remote_phonebook_list.xml", List(books));
    Model();
    // Being idle once doesn't mean that all answers of the server are in, so the wait is repeated
    // until the 1000 entries are there, 100 times at most.
    for (int i = 0; i < 100 && Model()->GetEntryCount() < kPages * kPerPage; ++i) ASSERT_TRUE(host::WaitIdle(20000));
    ASSERT_EQ(kPages * kPerPage, Model()->GetEntryCount()) << Dump();

    // The refresh: every page held, then all released at once.
    for (int p = 0; p < kPages; ++p) server_.Hold("/d" + std::to_string(p) + ".xml");
    EXPECT_EQ(Status(2), Model()->ReDownload("<URL>All"));
    ASSERT_TRUE(WaitFor(kPages));
    Requester requester;
    std::string all;
    for (int p = 0; p < kPages; ++p) server_.Release("/d" + std::to_string(p) + ".xml");
    int wrong = 0, searches = 0;
    // At least 20 rounds even if the refresh is quick, at most 400 if it is slow. In between it
    // ends as soon as all entries are back.
    for (int round = 0; round < 400 && (round < 20 || Model()->GetEntryCount() < kPages * kPerPage); ++round) {
        // 37 and 200 have no common factor, so the entries are spread over the whole page. Round 7
        // gives page 2 and entry 259 % 200 = 59.
        const int p = round % kPages, i = (round * 37) % kPerPage;
        const std::string name = Model()->GetContactNameByNumber(NumberOf(p, i));
        // An empty name is right while the page is still out. Only a name that belongs to another
        // number counts as wrong.
        wrong += !name.empty() && name != NameOf(p, i);
        NS_DIRECTORY::RemoteSearchListData list;
        // The first three digits, so 120 for 12059. A hit may have them anywhere in its number.
        list.m_strKey = NumberOf(p, i).substr(0, 3);
        list.m_nCountToGet = 5;
        Model()->SearchWithOneNumber(&list);
        for (const NS_DIRECTORY::RemoteSearchItemData& item : list.m_listData)
            wrong += item.m_vecNumber.size() != 1 || item.m_vecNumber[0].find(list.m_strKey) == std::string::npos;
        // Only searches that were accepted are counted, since only those owe a callback.
        if (round % 10 == 0 && Model()->SearchAsync("P" + std::to_string(p), 0, 5, &requester, all, true)) ++searches;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The callbacks still under way have to arrive before the counters are compared.
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, requester.wrong);
    EXPECT_EQ(searches, requester.calls);
    EXPECT_EQ(kPages * kPerPage, Model()->GetEntryCount()) << Dump();
    for (int p = 0; p < kPages; ++p)
        EXPECT_EQ(NameOf(p, kPerPage - 1), Model()->GetContactNameByNumber(NumberOf(p, kPerPage - 1)));
}

}  // namespace
