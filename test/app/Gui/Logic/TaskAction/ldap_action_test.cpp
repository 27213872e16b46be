// LDAP search actions against the LDAP client's scripted backend.
#include <string>
#include <vector>

#include "LdapAction.h"
#include "config/hostcfg.h"
#include "host/ldap_client.h"
#include "ldapclient/tavrion_ldap.h"
#include "taskaction_test_support.h"

using host::ldap::Entry;
using host::ldap::Script;

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Runs LDAP search actions against a scripted client and checks the results, the error codes and
// the calls the client received. A test installs a Script, then Search creates an action, runs it,
// copies its outcome and destroys it. The action finishes inside TaskAction_ExecAction, so nothing
// is pumped. The client's counters and its last filter are shared state that carries over from one
// search to the next.
class LdapActionTest : public tatest::TaskActionTest {
protected:
    // Holds copies, since the action and its list are gone when Search returns.
    struct Outcome {
        bool ok;
        int error;
        Items items;
    };
    // The error and the list have to be read before the action is destroyed.
    static Outcome Search(const std::string& text, bool sort = false, bool exact = false, bool read = true) {
        NS_TA::CLdapAction* a = TaskAction_CreateLdapAction();
        a->SetNumber(text);
        a->SetSortFlag(sort);
        a->SetExactFlag(exact);
        a->SetRead(read);
        Outcome o;
        o.ok = TaskAction_ExecAction(a);
        o.error = a->GetTaskActionErrorType();
        for (const auto& item : *a->GetDataList()) o.items.push_back({item.name, item.number});
        TaskAction_DestroyLdapAction(a);
        return o;
    }
};

TEST_F(LdapActionTest, EachSearchBindsSearchesFreesAndUnbindsOnce) {
    Script s;
    s.entries = {{"Bob", "100"}, {"Ann", "100"}};
    host::ldap::UseScripted(s);
    Outcome o = Search("100");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(0, o.error);
    // Without sorting, the entries keep the order in which the server gave them.
    EXPECT_EQ((Items{{"Bob", "100"}, {"Ann", "100"}}), o.items);
    auto n = host::ldap::GetCounts();
    EXPECT_EQ(1, n.binds);
    EXPECT_EQ(1, n.searches);
    EXPECT_EQ(1, n.results);
    EXPECT_EQ(1, n.frees);
    EXPECT_EQ(1, n.unbinds);
}

// The order of the steps shows in the errors. An action with reading off ends with 60 before it
// binds, a failed bind gives 55, and only then is the text checked: empty gives 56, 49 characters
// pass and 50 give 57 without a search. A failing search also gives 57, and a failing result gives
// 59.
TEST_F(LdapActionTest, FailuresGiveTheirErrorAndStopBeforeTheClientIsAskedFurther) {
    struct {
        Script script;
        std::string text;
        bool read;
        bool ok;
        int error;
        int searches;
    } cases[] = {
        {{true, false, false, false, {}}, "100", true, false, 55, 0},
        {{}, "", true, false, 56, 0},
        {{}, std::string(49, '1'), true, true, 0, 1},
        {{}, std::string(50, '1'), true, false, 57, 0},
        {{false, true, false, false, {}}, "100", true, false, 57, 1},
        {{false, false, true, false, {}}, "100", true, false, 59, 1},
        {{}, "100", false, false, 60, 0},
    };
    for (const auto& c : cases) {
        host::ldap::UseScripted(c.script);
        // The counters run on over the cases, so each case is measured by the difference.
        const auto before = host::ldap::GetCounts();
        Outcome o = Search(c.text, false, false, c.read);
        EXPECT_EQ(c.ok, o.ok) << c.error << " " << c.text.size();
        EXPECT_EQ(c.error, o.error) << c.text.size();
        const auto after = host::ldap::GetCounts();
        EXPECT_EQ(c.searches, after.searches - before.searches) << c.error;
        // Whatever failed, a connection made is released by the action's end.
        const int binds = after.binds - before.binds, unbinds = after.unbinds - before.unbinds;
        EXPECT_EQ(c.read ? 1 : 0, binds) << c.error;
        // Only a bind that succeeded needs an unbind. The empty text, for example, gives one bind,
        // no search and one unbind.
        EXPECT_EQ(c.error == 55 || !c.read ? 0 : 1, unbinds) << c.error;
    }
}

// The sort key is the name without regard to case, then the number. So "Ann" with 300 comes after
// "ann" and "ANN" with 100, and those two, being equal, keep the server's order. The exact mode
// compares the whole number, so "20" does not find "200", and finding nothing is no error.
TEST_F(LdapActionTest, SortingIsStableAndCaseBlindAndExactKeepsTheFirstMatch) {
    Script s;
    // The script returns these entries whatever the search text is, so the filtering seen here is
    // the action's own.
    s.entries = {{"bob", "200"}, {"Ann", "300"}, {"ann", "100"}, {"Bob", "100"}, {"ANN", "100"}, {"carl", "100"}};
    host::ldap::UseScripted(s);
    struct {
        std::string text;
        bool sort, exact;
        Items items;
    } cases[] = {
        {"100", true, false,
         {{"ann", "100"}, {"ANN", "100"}, {"Ann", "300"}, {"Bob", "100"}, {"bob", "200"}, {"carl", "100"}}},
        {"100", false, true, {{"ann", "100"}}},
        {"100", true, true, {{"ann", "100"}}},
        {"300", true, true, {{"Ann", "300"}}},
        {"999", true, true, {}},
        {"20", false, true, {}},
    };
    for (const auto& c : cases) {
        Outcome o = Search(c.text, c.sort, c.exact);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(0, o.error);
        EXPECT_EQ(c.items, o.items) << c.text << c.sort << c.exact;
    }
}

TEST_F(LdapActionTest, TheClientKeepsItsLimitsAndEscapesTheSearchText) {
    Script s;
    for (int i = 0; i < 20; ++i) s.entries.push_back({"n" + std::to_string(i), std::to_string(i)});
    s.entries.insert(s.entries.begin(), {"no number", ""});
    // Inserted last and at the front, so this entry comes first and the one without a number
    // second.
    s.entries.insert(s.entries.begin(), {std::string(150, 'a'), std::string(40, '5')});
    host::ldap::UseScripted(s);
    Outcome o = Search("1");
    // The entry without a number is skipped and takes no place, so the 15 are the long one and n0
    // to n13. Names are cut to 99 characters and numbers to 31.
    ASSERT_EQ(15u, o.items.size());
    EXPECT_EQ(std::string(99, 'a'), o.items[0].first);
    EXPECT_EQ(std::string(31, '5'), o.items[0].second);
    EXPECT_EQ("n0", o.items[1].first);
    struct {
        const char* text;
        const char* filter;
    } cases[] = {
        {"100", "(telephoneNumber=100)"},
        {"*", "(telephoneNumber=\\2a)"},
        {"1)(cn=*", "(telephoneNumber=1\\29\\28cn=\\2a)"},
        {"a\\b", "(telephoneNumber=a\\5cb)"},
    };
    // Characters with a meaning in a filter become a backslash and two hex digits: "*" turns into
    // \2a and "(" into \28, so the text cannot change the filter's structure.
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(c.filter, host::ldap::LastFilter()) << c.text;
    }
    // Each %s of a configured filter receives the same escaped text.
    hostcfg::Set("LDAPNumberFilter", "(|(telephoneNumber=%s)(mobile=%s))");
    Search("*");
    EXPECT_EQ("(|(telephoneNumber=\\2a)(mobile=\\2a))", host::ldap::LastFilter());
}

// The same action runs twice. The second bind shows that the failed unbind did not leave the old
// connection in use, and the single item shows that a new run replaces the list instead of adding
// to it.
TEST_F(LdapActionTest, AFailedUnbindStillLetsTheNextSearchBindAgain) {
    Script s;
    s.unbindFails = true;
    s.entries = {{"Ann", "1"}};
    host::ldap::UseScripted(s);
    NS_TA::CLdapAction* a = TaskAction_CreateLdapAction();
    a->SetNumber("1");
    EXPECT_TRUE(TaskAction_ExecAction(a));
    EXPECT_TRUE(TaskAction_ExecAction(a));
    EXPECT_EQ(1u, a->GetDataList()->size());
    TaskAction_DestroyLdapAction(a);
    auto n = host::ldap::GetCounts();
    EXPECT_EQ(2, n.binds);
    EXPECT_EQ(2, n.unbinds);
}

}  // namespace
