// One account's appearance states: applied texts, growth, the free index, the
// listed appearances and the status that wins the lamp.
#include <string>

#include "SCACallInfo.h"
#include "SCAStatusManager.h"
#include "host_test.h"

using sca::CSCAStatusManager;

namespace {

// Tests one CSCAStatusManager alone, without the singleton, messages or GUI around it. Texts are
// built by the helpers and applied straight to the manager, whose states, free index, listed
// appearances and winning status are then read back. The manager has to be initialised before the
// first text, and each text replaces the states of the previous one. Within a test the steps share
// that manager, so the size reached by growth carries over from one step to the next.
class SCAStatusManagerTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        manager.InitBSSCAManager(0);
    }
    // False means that the text held nothing to apply, as with an empty one. An unknown state name
    // is still applied and returns true.
    bool Apply(const std::string& text) { return manager.ParseSCANotify(text.data(), text.size()); }
    static std::string Appearance(int index, const char* state) {
        return "appearance-index=" + std::to_string(index) + ";appearance-state=" + state;
    }
    // Joins the appearances with commas and puts none in front of the first, so 1 to 2 gives two
    // complete entries in one text.
    static std::string Appearances(int first, int last, const char* state) {
        std::string text;
        for (int i = first; i <= last; ++i) text += (text.empty() ? "" : ",") + Appearance(i, state);
        return text;
    }
    CSCAStatusManager manager;
};

TEST_F(SCAStatusManagerTest, FreeIndexAndGrowth) {
    EXPECT_EQ(0, manager.GetFirstFreeIndex()) << "no text yet";
    // Before the first text even index 1 is unknown rather than idle.
    EXPECT_EQ(CN_BLA_STATUS_UNKOWN, manager.GetStatusByIndex(1));
    EXPECT_FALSE(Apply(""));

    ASSERT_TRUE(Apply(Appearances(1, 2, "active")));
    EXPECT_EQ(3, manager.GetFirstFreeIndex());
    EXPECT_EQ(25, manager.AppearanceNum());

    ASSERT_TRUE(Apply(Appearances(1, 25, "active")));
    EXPECT_EQ(26, manager.GetFirstFreeIndex()) << "all 25 busy";
    // Finding no idle appearance adds 25 more, so one is free at once and 26 reads as idle.
    EXPECT_EQ(50, manager.AppearanceNum());
    EXPECT_EQ(CN_BLA_STATUS_IDLE, manager.GetStatusByIndex(26));

    // A second, unused manager shows growth caused by a high index alone; the first one has
    // already grown to 50.
    CSCAStatusManager other;
    other.InitBSSCAManager(1);
    const std::string thirty = Appearance(30, "held");
    ASSERT_TRUE(other.ParseSCANotify(thirty.data(), thirty.size()));
    EXPECT_EQ(50, other.AppearanceNum());
    for (int i = 26; i <= 50; ++i) {
        if (i == 30) continue;
        EXPECT_EQ(CN_BLA_STATUS_IDLE, other.GetStatusByIndex(i)) << i;
    }
    EXPECT_EQ(CN_BLA_STATUS_HELD, other.GetStatusByIndex(30));
    EXPECT_EQ(CN_BLA_STATUS_UNKOWN, other.GetStatusByIndex(51));

    // A text replaces the states: an appearance not mentioned is idle again.
    ASSERT_TRUE(Apply(Appearance(2, "active")));
    // Appearance 1 was active in the text before. The new text doesn't mention it, so it is the
    // lowest idle one again.
    EXPECT_EQ(1, manager.GetFirstFreeIndex());
    // Sets the appearance idle by hand, without a text; 2 was active until here.
    manager.SetFreeIndex(2);
    EXPECT_EQ(CN_BLA_STATUS_IDLE, manager.GetStatusByIndex(2));

    // A bounded index cannot make the array grow past the bound.
    ASSERT_TRUE(Apply(Appearance(1001, "active") + "," + Appearance(1000, "active")));
    // Index 1001 is skipped and 1000 is accepted. Growing in steps of 25 ends exactly there, as 40
    // times 25 is 1000.
    EXPECT_EQ(1000, manager.AppearanceNum());
}

TEST_F(SCAStatusManagerTest, ListsAlertingToBridgeHeldInTextOrder) {
    ASSERT_TRUE(Apply(Appearance(3, "seized") + "," + Appearance(2, "held-private") + "," +
                      "appearance-index=1;appearance-state=active;appearance-uri=\"\\\"Bob\\\"<sip:2001@srv>\"" +
                      "," + Appearance(4, "idle") + "," + Appearance(5, "bridge-held")));
    // Of the five appearances, 3 (seized) and 4 (idle) are left out, which leaves 2, 1 and 5 in
    // the order of the text, not sorted by index. The size check is fatal because the iterator
    // steps below rely on three entries.
    ASSERT_EQ(3, manager.Listed().size());
    auto it = manager.Listed().begin();
    EXPECT_EQ(2, (*it)->index);
    EXPECT_EQ(1, (*++it)->index);
    EXPECT_STREQ("Bob", static_cast<const char*>((*it)->display));
    EXPECT_STREQ("sip:2001@srv", static_cast<const char*>((*it)->uri));
    EXPECT_EQ(5, (*++it)->index);
    EXPECT_EQ(nullptr, manager.GetScaInfoByIndex(3)) << "seized is not listed";
    EXPECT_EQ(5, manager.GetFirstInfoByStatus(CN_BLA_STATUS_BRIDGE_HELD)->index);
    EXPECT_TRUE(manager.BeShowSharedCalls());

    ASSERT_TRUE(Apply(Appearance(2, "held-private")));
    EXPECT_FALSE(manager.BeShowSharedCalls()) << "held-private alone shows no menu";
    // Initialising again works as a reset: the list is emptied and the free index is 0, as before
    // the first text.
    manager.InitBSSCAManager(0);
    EXPECT_EQ(0, manager.Listed().size());
    EXPECT_EQ(0, manager.GetFirstFreeIndex());
}

TEST_F(SCAStatusManagerTest, HighestStatusByPriority) {
    struct Case {
        std::string text;
        int high;
        int lightType;
    };
    // The winner doesn't depend on its place in the text: active stands second and beats
    // progressing, while held stands first and beats active. Different statuses may share a light
    // type, as active and seized both give 2. An unknown state name never wins, so "nonsense"
    // alone leaves the account idle.
    const Case cases[] = {
        {Appearance(1, "idle"), CN_BLA_STATUS_IDLE, 0},
        {Appearance(1, "alerting") + "," + Appearance(2, "held"), CN_BLA_STATUS_ALERTING, 5},
        {Appearance(1, "held") + "," + Appearance(2, "active"), CN_BLA_STATUS_HELD, 7},
        {Appearance(1, "progressing") + "," + Appearance(2, "active"), CN_BLA_STATUS_ACTIVE, 2},
        {Appearance(1, "bridge-held") + "," + Appearance(2, "held-private"), CN_BLA_STATUS_BRIDGE_HELD, 15},
        {Appearance(1, "bridge-active") + "," + Appearance(2, "seized"), CN_BLA_STATUS_SEIZED, 2},
        {Appearance(1, "nonsense"), CN_BLA_STATUS_IDLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases run on one manager; this works because a text leaves none of the states of the
        // case before it.
        ASSERT_TRUE(Apply(c.text));
        EXPECT_EQ(c.high, manager.GetHighSCAStatus());
        EXPECT_EQ(c.lightType, sca::SCAStatusLightType(manager.GetHighSCAStatus()));
    }
}

}  // namespace
