// Search as you type over the local contacts, at once and on the worker.
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/LocalContactSearch.h"
#include "directory_fixture.h"
#include "gui/common_api.h"
#include "host/gui_state.h"

namespace {

using NS_DIRECTORY::CContactGeneralModel;

struct Fixed {
    std::string name, office, mobile, other;
    int group;
};

// 20 contacts outside the blacklist, 3 in it.
std::vector<Fixed> Contacts() {
    std::vector<Fixed> out;
    const char* names[] = {"Alan", "Alice", "Bob", "Carla", "Dalia", "Eve", "Frank", "Jake", "Karl", "Lara",
                           "Mallory", "Nala", "Oscar", "Paula", "Quinn", "Rasmus", "Sal", "Trent", "Ursula", "Walt"};
    // Alan (i = 0) gets office 5000, mobile 52700, other 9527 and group 2; Alice (i = 1) gets
    // 5131, 52707, no other number and group 0. Only every third contact has an other number, and
    // even positions go to group 2.
    for (int i = 0; i < 20; ++i)
        out.push_back({names[i], std::to_string(5000 + i * 131), std::to_string(52700 + i * 7),
                       i % 3 ? std::string() : std::to_string(9527 + i), i % 2 ? 0 : 2});
    // The numbers 5271 and 5272 match the same keys as the ordinary contacts, so a search that
    // forgot to leave out the blacklist would show these names.
    out.push_back({"Blocked A", "5271", "", "", 1});
    out.push_back({"Blocked B", "6000", "", "", 1});
    out.push_back({"Alba Block", "", "5272", "", 1});
    return out;
}

class LocalSearchTest : public dirtest::DirectoryTest {
protected:
    // The group file is written before the model is asked for, and the contacts then go in through
    // the model by group id. A negative result means that a contact was refused, which ends the
    // setup.
    void SetUp() override {
        dirtest::DirectoryTest::SetUp();
        WriteFile("/config/data/contact_group_list.xml", dirtest::kGroups);
        m = CContactGeneralModel::GetInstance();
        for (const Fixed& f : Contacts()) {
            ContactGeneralItemData d;
            d.m_strDisplayName = f.name;
            d.m_strOfficeNumber = f.office;
            d.m_strMobileNumber = f.mobile;
            d.m_strOtherNumber = f.other;
            ASSERT_GE(m->AddContactById(f.group, d), 0) << f.name;
        }
    }

    // The names a page over the fixture must hold, in list (name) order.
    static std::vector<std::string> Expected(int group, const std::string& key, int begin, int count,
                                             int* total) {
        // Works the answer out afresh from the fixture on every call, without the model and
        // without any remembered result, so it can check narrowed searches too.
        std::vector<Fixed> all = Contacts();
        std::sort(all.begin(), all.end(), [](const Fixed& a, const Fixed& b) {
            return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
        });
        // The key alone picks the mode. A keypad key is tried on the three numbers and on the name
        // turned into keys; any other key is tried on the name only.
        const bool t9 = CommonAPI_IsSearchByT9(key);
        std::vector<std::string> hits;
        for (const Fixed& f : all) {
            // Group 0 stands for everybody outside the blacklist, so Alan of group 2 is found
            // there; any other id takes just its own members.
            if (!(f.group == group || (group == 0 && f.group != 1))) continue;
            const auto has = [&](const std::string& s) { return CommonAPI_StringMatch(s, key, false, 1); };
            if (t9 ? (has(f.office) || has(f.mobile) || has(f.other) || has(CommonUnits_ToKeyString(f.name)))
                   : has(f.name))
                hits.push_back(f.name);
        }
        *total = (int)hits.size();
        std::vector<std::string> page;
        // A window that runs past the end is cut short, and one that starts beyond it gives an
        // empty page.
        for (int i = begin; i < (int)hits.size() && i < begin + count; ++i) page.push_back(hits[(size_t)i]);
        return page;
    }

    static std::vector<std::string> Names(const ContactGeneralSearchItemListData& r) {
        std::vector<std::string> out;
        for (const auto& c : r.m_listData) out.push_back(c.m_strDisplayName);
        return out;
    }

    // Borrowed from GetInstance(); the fixture never deletes it.
    CContactGeneralModel* m = nullptr;
};

TEST_F(LocalSearchTest, TypingNarrowsTheLastResult) {
    struct Step {
        const char* key;
        int begin;
        bool full;       // every contact is tested again
        bool noMatches;  // only a page copy
        bool editBefore;
    } steps[] = {
        {"5", 0, true, false, false},    {"52", 0, false, false, false}, {"527", 0, false, false, false},
        {"52", 0, true, false, false},   {"52", 2, false, true, false},  {"527", 0, false, false, false},
        {"5272", 0, true, false, true},  {"al", 0, true, false, false},  {"ala", 0, false, false, false},
    };
    long lastTotal = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " from " + std::to_string(s.begin));
        // The contact is removed again, so the directory's content is as before, yet the
        // remembered hits must be given up. Its number would match "5272" if it were still found.
        if (s.editBefore) {
            ContactGeneralItemData d;
            d.m_strDisplayName = "Zed";
            d.m_strMobileNumber = "5272999";
            ASSERT_GE(m->AddContactById(0, d), 0);
            ASSERT_TRUE(m->RemoveContact("Zed"));
        }
        ContactGeneralSearchItemListData r;
        r.m_nIndexFrom = s.begin;
        r.m_nCountToGet = 5;
        const long before = host::gui::StringMatchCalls();
        ASSERT_TRUE(m->Search(&r, "local_contact_0", s.key));
        // Read before Expected() runs, so that its own matching cannot enter the figure.
        const long calls = host::gui::StringMatchCalls() - before;
        int total = 0;
        EXPECT_EQ(Expected(0, s.key, s.begin, 5, &total), Names(r));
        EXPECT_EQ(total, r.m_nTotalCount);
        EXPECT_EQ(s.key, r.m_strKey);
        if (s.noMatches) {
            EXPECT_EQ(0, calls);
        }
        // A full search tests all 23 contacts (the blacklist fails on its group
        // first); a narrowing only the previous hits.
        if (s.full) {
            // At least one comparison for each of the 20 contacts outside the blacklist.
            EXPECT_GE(calls, 20);
        }
        if (!s.full && !s.noMatches) {
            // A contact costs at most four comparisons: office, mobile, other number and the name
            // as keys. After 6 hits, narrowing may therefore take up to 24.
            EXPECT_LE(calls, 4 * lastTotal);
        }
        // The whole total and not the page size, because the next narrowing goes through all
        // earlier hits while a page holds no more than 5.
        lastTotal = r.m_nTotalCount;
    }
}

TEST_F(LocalSearchTest, GroupsModesCaseAndPages) {
    ContactGeneralSearchItemListData r;
    r.m_nCountToGet = 50;
    ASSERT_TRUE(m->Search(&r, "local_contact_1", "527"));
    // The blacklist can be searched when asked for by its own id. One record matches by its mobile
    // 5272, the other by its office number 5271.
    EXPECT_EQ((std::vector<std::string>{"Alba Block", "Blocked A"}), Names(r));
    r.Reset();
    r.m_nCountToGet = 50;
    ASSERT_TRUE(m->Search(&r, "local_contact_0", "527"));
    for (const auto& n : Names(r)) EXPECT_EQ(std::string::npos, n.find("Block")) << n;

    // Found by its mobile in keypad mode, not by name.
    r.Reset();
    r.m_nCountToGet = 50;
    ASSERT_TRUE(m->Search(&r, "local_contact_0", "52700"));
    EXPECT_EQ((std::vector<std::string>{"Alan"}), Names(r));
    r.Reset();
    r.m_nCountToGet = 50;
    ASSERT_TRUE(m->Search(&r, "local_contact_0", "alan"));
    EXPECT_EQ((std::vector<std::string>{"Alan"}), Names(r));
    r.Reset();
    r.m_nCountToGet = 50;
    // No match leaves no page to serve.
    EXPECT_FALSE(m->Search(&r, "local_contact_0", "Alan x"));
    EXPECT_TRUE(r.m_listData.empty());

    ContactGeneralSearchItemListData upper, lower;
    upper.m_nCountToGet = lower.m_nCountToGet = 50;
    ASSERT_TRUE(m->Search(&upper, "local_contact_0", "AL"));
    // The result is not checked: the fixture has nobody in group 3, and the call only replaces the
    // remembered search so that "al" starts anew.
    m->Search(&lower, "local_contact_3", "x");  // forget "AL"
    ASSERT_TRUE(m->Search(&lower, "local_contact_0", "al"));
    EXPECT_EQ(Names(upper), Names(lower));
    // Case is ignored for matching, but the result gives back the key exactly as it was typed.
    EXPECT_EQ("AL", upper.m_strKey);
    EXPECT_EQ("al", lower.m_strKey);

    // Multi-number: the window sees three entries per contact, the total counts contacts.
    int total = 0;
    // Called for the total only; the page it returns is dropped.
    Expected(0, "al", 0, 50, &total);
    ASSERT_GT(total, 1);
    ContactGeneralSearchItemListData mult;
    // With a total of 6, for example, position 6 is past the last contact but below 18, so the
    // call succeeds with an empty page. The plain search further down refuses the same position.
    mult.m_nIndexFrom = total;  // beyond the contacts, inside total × 3
    mult.m_nCountToGet = 5;
    EXPECT_TRUE(m->SearchWithMutlNumber(&mult, "local_contact_0", "al"));
    EXPECT_EQ(total, mult.m_nTotalCount);
    EXPECT_TRUE(mult.m_listData.empty());

    // A page beyond the narrowed total is refused.
    ContactGeneralSearchItemListData far;
    far.m_nCountToGet = 5;
    ASSERT_TRUE(m->Search(&far, "local_contact_0", "a"));
    far.Reset();
    // Positions count from 0, so total is the first one after the last hit of "al". The earlier
    // search for "a" succeeded, so the refusal has to come from the narrowed total.
    far.m_nIndexFrom = total;
    far.m_nCountToGet = 5;
    EXPECT_FALSE(m->Search(&far, "local_contact_0", "al"));

    // An empty key: true and the result untouched; a bad group: false.
    ContactGeneralSearchItemListData empty;
    // A marker that any write to the result would replace.
    empty.m_strKey = "kept";
    EXPECT_TRUE(m->Search(&empty, "local_contact_0", ""));
    EXPECT_EQ("kept", empty.m_strKey);
    EXPECT_FALSE(m->Search(&empty, "nothing", "al"));
    EXPECT_FALSE(m->Search(nullptr, "local_contact_0", "al"));
}

// Copies the page and the outcome during the callback, so the test never touches the action
// afterwards. The cast holds because the receiver is handed only to contact searches.
class Receiver : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        auto* a = static_cast<NS_DIRECTORY::CLocalContactSearchAction*>(action);
        pages.push_back(*a->GetResult());
        ok.push_back(a->IsOperationSucceed());
    }
    std::vector<ContactGeneralSearchItemListData> pages;
    std::vector<bool> ok;
};

TEST_F(LocalSearchTest, AsynchronousRequestsGetTheirOwnPages) {
    Receiver first, second;
    ContactGeneralSearchItemListData page;
    page.m_nCountToGet = 3;
    ASSERT_TRUE(Directory_SearchWithMutlNumberAsync(&page, "All Contacts", "52", &first));
    // Both requests wait in the queue together, one by the group's shown name and one by its id,
    // with different keys and windows. If they shared one result, the later would overwrite the
    // earlier. The receivers are locals and have to outlive the run of the queues.
    ASSERT_TRUE(m->SearchAsync("local_contact_0", "al", 0, 50, &second));
    // Nothing arrives before the queues run.
    EXPECT_TRUE(first.pages.empty());
    host::RunUntilIdle();
    ASSERT_EQ(1u, first.pages.size());
    ASSERT_EQ(1u, second.pages.size());
    int total = 0;
    EXPECT_EQ(Expected(0, "52", 0, 3, &total), Names(first.pages[0]));
    EXPECT_EQ(total, first.pages[0].m_nTotalCount);
    EXPECT_EQ("52", first.pages[0].m_strKey);
    EXPECT_EQ(Expected(0, "al", 0, 50, &total), Names(second.pages[0]));
    EXPECT_TRUE(page.m_listData.empty());  // the caller's record only gives the window

    EXPECT_FALSE(Directory_SearchWithMutlNumberAsync(&page, "No Such Group", "52", &first));
    EXPECT_FALSE(Directory_SearchWithMutlNumberAsync(nullptr, "All Contacts", "52", &first));

    // While the reload is pending, searches are refused both ways; the asynchronous one also
    // leaves the text of error -13.
    ASSERT_TRUE(m->ReloadGroupAndItemByHttp());
    EXPECT_FALSE(m->SearchAsync("local_contact_0", "al", 0, 50, &second));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-13), CommonUnits_GetErrorInfo());
    ContactGeneralSearchItemListData r;
    EXPECT_FALSE(m->Search(&r, "local_contact_0", "al"));
    // Lets the reload finish and gives a refused request its chance to call back: the count must
    // stay at the one page from before.
    host::RunUntilIdle();
    EXPECT_EQ(1u, second.pages.size());
}

}  // namespace
