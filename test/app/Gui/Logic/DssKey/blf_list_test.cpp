// BLF-list NOTIFYs end to end: the SIP stack's 0xA0024, the parse on a
// worker, the keys at the hand-back, the key-status records and the file
// "/tmp/tmpBLFListValues".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "DssKey/BLFList.h"
#include "dsskey_test_support.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "rir/rir_registry.h"

using dsskeytest::DsskeyTest;
using host::testkit::EventMatch;
using dsskeytest::BlfListBody;

namespace {

class BlfListTest : public DsskeyTest {
protected:
    void SetUp() override {
        DsskeyTest::SetUp();
        // The key file has to be in place before dsskey_Init, which builds the keys the tests look
        // up.
        WriteFile("/config/data/linekey.xml",
                  dsskeytest::KeyFileText({Item(DT_LINE, "", 0, "L0"), Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA),
                                           Item(DT_BLFLIST, "", 0), Item(DT_BLFLIST, "", 0), Item(DT_BLFLIST, "", 0)}));
        dsskey_Init();
        host::RunUntilIdle();
    }
    // Sends one NOTIFY and lets all work it started finish, so the keys can be checked as soon as
    // it returns. The result is the reply to the message, taken before that work has run; it does
    // not tell whether the list was applied. The length counts the terminating zero.
    static int Notify(const std::string& body, int lParam = 0, int line = 0) {
        int r = host::Send("app_Dalmor", PHONE_MSG_BLF_LIST_UPDATE, line, lParam, body.c_str(), (int)body.size() + 1, "sip").value;
        host::RunUntilIdle();
        return r;
    }
    // Gives null when the key is of another type.
    static CDssKeyBLFList* Blf(int i) { return dynamic_cast<CDssKeyBLFList*>(Key(i)); }
    // Collects the key-status records of every update notified since the mark, in order. Each
    // notification carries an array of key_status as raw bytes; memcpy avoids relying on their
    // alignment. If kind is given it receives the lParam of the last notification, and is left
    // alone when there was none.
    static std::vector<key_status> Records(uint64_t mark, LPARAM* kind = nullptr) {
        std::vector<key_status> out;
        for (const host::Event& e : host::testkit::Find(EventMatch::Notified(PHONE_MSG_KEY_STATUS_UPDATE), mark)) {
            if (kind) *kind = e.l;
            for (size_t o = 0; o + sizeof(key_status) <= e.extra.size(); o += sizeof(key_status)) {
                key_status r;
                memcpy(&r, e.extra.data() + o, sizeof r);
                out.push_back(r);
            }
        }
        return out;
    }
};

// Two members meet three keys: 5 and 6 are filled and 7 falls back to the default label with no
// value.
TEST_F(BlfListTest, AFullListFillsTheKeysInOrderAndClearsTheRest) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Notify(BlfListBody(true, {"3001:Alice:confirmed", "3002:Bob"})));
    ASSERT_TRUE(Blf(5) && Blf(6) && Blf(7));
    EXPECT_EQ("Alice", Blf(5)->GetLabel());
    EXPECT_EQ("3001", Blf(5)->GetValue());
    EXPECT_EQ("Bob", Blf(6)->GetLabel());
    EXPECT_EQ("BLF List", Blf(7)->GetLabel());
    EXPECT_EQ("", Blf(7)->GetValue());
    auto records = Records(mark);
    // The cleared key 7 sends no record; only the two listed members do.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(5, records[0].key);
    EXPECT_EQ(2, records[0].status);
    EXPECT_STREQ("Alice", records[0].name);
    EXPECT_EQ(6, records[1].key);
    // The file counts keys from 1, so key index 5 is written as 6 and index 6 as 7.
    EXPECT_NE(std::string::npos, ReadFile("/tmp/tmpBLFListValues").find("LineKey=6=3001$7=3002$"));
}

TEST_F(BlfListTest, APartialListGoesByValueAndSkipsUnknownMembers) {
    Notify(BlfListBody(true, {"3001:Alice", "3002:Bob", "3003:Carol"}));
    // Placed by position, 9999 would land on key 5. By value it matches no key and is dropped,
    // Carol is found on key 7 and Alice on key 5, and Bob, who is not mentioned, keeps his key.
    Notify(BlfListBody(false, {"9999:Nobody:confirmed", "3003:Carol:early", "3001:Alice:confirmed"}));
    EXPECT_EQ(CN_BLF_STATUS_RINGING, Blf(7)->GetRemoteStatus());
    EXPECT_EQ(CN_BLF_STATUS_TALKING, Blf(5)->GetRemoteStatus());
    EXPECT_EQ("Bob", Blf(6)->GetLabel());
}

TEST_F(BlfListTest, BadInputChangesNothing) {
    Notify(BlfListBody(true, {"3001:Alice", "3002:Bob"}));
    std::string file = ReadFile("/tmp/tmpBLFListValues");
    uint64_t mark = host::Mark();
    std::string truncated = BlfListBody(true, {"4001:X"});
    // Cutting before the closing tag leaves a list that begins well but is incomplete. The reply
    // is still 1, as it does not depend on the parse.
    truncated.resize(truncated.find("</list>"));
    EXPECT_EQ(1, Notify(truncated));
    // The content is a valid full list, so if the keys stay as they were, the path is the reason
    // and not the text.
    WriteFile("/config/secret.txt", BlfListBody(true, {"4001:X"}));
    EXPECT_EQ(1, Notify("/config/secret.txt", 1));
    // This path begins with /tmp/ but leads out of it, so comparing the beginning alone would let
    // it through.
    EXPECT_EQ(1, Notify("/tmp/../config/secret.txt", 1));
    // With lParam 1 an accepted file is deleted after reading; a refused one must stay.
    EXPECT_TRUE(plat_fs::Exists("/config/secret.txt"));
    EXPECT_EQ("Alice", Blf(5)->GetLabel());
    EXPECT_EQ("Bob", Blf(6)->GetLabel());
    EXPECT_TRUE(Records(mark).empty());
    EXPECT_EQ(file, ReadFile("/tmp/tmpBLFListValues"));
}

// The lParam decides what the text means: 1 is a path whose file is removed after reading, 3 a
// path whose file is kept, and 2 comes with an empty body, replies 0 and resets the keys.
TEST_F(BlfListTest, AHandOverFileIsReadAndForLParamOneDeleted) {
    WriteFile("/tmp/blf1", BlfListBody(true, {"3001:Alice"}));
    EXPECT_EQ(1, Notify("/tmp/blf1", 1));
    EXPECT_EQ("Alice", Blf(5)->GetLabel());
    EXPECT_FALSE(plat_fs::Exists("/tmp/blf1"));
    WriteFile("/tmp/blf3", BlfListBody(true, {"3002:Bob"}));
    EXPECT_EQ(1, Notify("/tmp/blf3", 3));
    EXPECT_EQ("Bob", Blf(5)->GetLabel());
    EXPECT_TRUE(plat_fs::Exists("/tmp/blf3"));
    EXPECT_EQ(0, Notify("", 2));
    EXPECT_EQ("BLF List", Blf(5)->GetLabel());
}

// Plays the worker by hand: both lists are read first, then handed back in the wrong order. The
// one with the lower sequence number must be ignored although it arrives last.
TEST_F(BlfListTest, AnOlderHandBackLoses) {
    auto* older = new CLocalFileOperation(BlfListBody(true, {"3001:Old"}), true);
    auto* newer = new CLocalFileOperation(BlfListBody(true, {"3001:New"}), true);
    older->SetSequence(1u << 30);
    newer->SetSequence((1u << 30) + 1);
    for (auto* a : {older, newer}) {
        a->Read();
        // The two references stand for those held by the queue and the hand-back; the test keeps
        // its own until the Release calls at the end.
        a->AddRef();  // queued
        a->AddRef();  // handed back
    }
    Manager()->OnTaskActionCallback(newer);
    Manager()->OnTaskActionCallback(older);
    EXPECT_EQ("New", Blf(5)->GetLabel());
    older->Release();
    newer->Release();
}

TEST_F(BlfListTest, NetworkLossResetsTheKeysOfEveryLineOnce) {
    Notify(BlfListBody(true, {"3001:Alice:confirmed"}));
    uint64_t mark = host::Mark();
    host::Broadcast(BROAD_MSG_NETWORK_EXCEPTION, 0, 0, "net");
    host::RunUntilIdle();
    // Starts at -1, so the 0 expected below can only come from a notification.
    LPARAM kind = -1;
    auto records = Records(mark, &kind);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0, kind);
    EXPECT_EQ(0, records[0].status);
    // The statuses are already reset, so a second loss has nothing left to report.
    mark = host::Mark();
    host::Broadcast(BROAD_MSG_NETWORK_EXCEPTION, 0, 0, "net");
    host::RunUntilIdle();
    EXPECT_TRUE(Records(mark).empty());
}

TEST_F(BlfListTest, EachLineKeepsItsLastRecordsInTheOrderOfTheUpdates) {
    // Line 15 has no account, which does not stop a list.
    LoadLines({Item(DT_BLFLIST, "", 0), Item(DT_BLFLIST, "", 0), Item(DT_BLFLIST, "", 15)});
    Notify(BlfListBody(true, {"3001:Alice:confirmed", "3002:Bob:early"}));
    Notify(BlfListBody(true, {"4001:Carol:confirmed"}), 0, 15);
    // Line 0 again with fewer members: its records follow line 1's.
    Notify(BlfListBody(true, {"3002:Bob:confirmed"}));
    uint64_t mark = host::Mark();
    host::Broadcast(BROAD_MSG_NETWORK_EXCEPTION, 0, 0, "net");
    host::RunUntilIdle();
    auto records = Records(mark);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(2, records[0].key);
    EXPECT_EQ(15, records[0].line);
    EXPECT_STREQ("Carol", records[0].name);
    EXPECT_EQ(0, records[1].key);
    EXPECT_EQ(0, records[1].line);
    EXPECT_STREQ("Bob", records[1].name);
    EXPECT_EQ(0, records[1].status);
}

TEST_F(BlfListTest, TheValuesFileIsOneSectionReadableAsIniAndRestoredWhenChanged) {
    const std::string expected = "[BLFListValue]\nLineKey=6=3001$7=3002$\n";
    Notify(BlfListBody(true, {"3001:Alice", "3002:Bob"}));
    EXPECT_EQ(expected, ReadFile("/tmp/tmpBLFListValues"));
    // The value itself contains equals signs, so the reader has to split the line at the first one
    // only.
    char value[64] = {};
    rirGetProfileString("/tmp/tmpBLFListValues", "BLFListValue", "LineKey", value, sizeof value, "");
    EXPECT_STREQ("6=3001$7=3002$", value);
    // Statuses only: the same text. Someone else's text or a removed file is
    // replaced all the same.
    for (const char* other : {"[Other]\nx=1\n", ""}) {
        if (*other)
            WriteFile("/tmp/tmpBLFListValues", other);
        else
            plat_fs::Remove("/tmp/tmpBLFListValues");
        // The members are the same as before, so the wanted text has not changed; the file must be
        // compared with what is really on disk to be put right.
        Notify(BlfListBody(true, {"3001:Alice:confirmed", "3002:Bob"}));
        EXPECT_EQ(expected, ReadFile("/tmp/tmpBLFListValues"));
    }
}

// Once the file's stamp has settled writer 1 trusts it; whatever changes the
// file after that (the same size with the old time put back, the query's
// text, a removal) shows in the stamp, and the next NOTIFY restores it.
TEST_F(BlfListTest, TheValuesFileIsRestoredAfterAChangeOnceItsStampHasSettled) {
    const char* const file = "/tmp/tmpBLFListValues";
    const std::string expected = "[BLFListValue]\nLineKey=6=3001$7=3002$\n";
    const std::string body = BlfListBody(true, {"3001:Alice", "3002:Bob"});
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the same size, the old time put back",
         [&] {
             // The times must be taken before the file is overwritten, as they are put back
             // afterwards.
             struct stat st;
             ASSERT_EQ(0, stat(HostPath(file).c_str(), &st));
             std::string other = expected;
             other.replace(other.find("3002"), 4, "3009");
             // The stream is a temporary, closed at the end of this statement; a write flushed
             // later would move the modification time again.
             std::ofstream(HostPath(file), std::ios::binary) << other;
             // Leaves the access time alone and restores the modification time to the nanosecond.
             // The inode's change time cannot be set this way, so it still gives the write away.
             struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
             ASSERT_EQ(0, utimensat(AT_FDCWD, HostPath(file).c_str(), times, 0));
         }},
        {"the query's text", [] { host::Send("app_Dalmor", PHONE_MSG_QUERY_BLFLIST, 0, 0, nullptr, 0, "web"); }},
        {"removed", [&] { plat_fs::Remove(file); }},
    };
    for (const Case& c : cases) {
        Notify(body);
        // Gives the stamp time to settle before the second NOTIFY reads the file.
        usleep(60 * 1000);
        Notify(body);  // read, the same text: trusted from now on
        ASSERT_EQ(expected, ReadFile(file)) << c.what;
        c.change();
        // Makes sure the change took effect; otherwise the check after the next NOTIFY would pass
        // without anything having been restored.
        ASSERT_NE(expected, ReadFile(file)) << c.what;
        Notify(body);
        EXPECT_EQ(expected, ReadFile(file)) << c.what;
    }
}

// The query writes to the same file as the NOTIFYs but in another form: key number, value and
// label, each followed by "?=", then "$". Keys without a member are left out, and a set with no
// entries gives a single space.
TEST_F(BlfListTest, TheQueryWritesTheRequestedSet) {
    Notify(BlfListBody(true, {"3001:Alice"}));
    host::Send("app_Dalmor", PHONE_MSG_QUERY_BLFLIST, 0, 0, nullptr, 0, "web");
    EXPECT_EQ("6?=3001?=Alice?=$", ReadFile("/tmp/tmpBLFListValues"));
    host::Send("app_Dalmor", PHONE_MSG_QUERY_BLFLIST, 2, 0, nullptr, 0, "web");
    EXPECT_EQ(" ", ReadFile("/tmp/tmpBLFListValues"));
    // The same list again must still replace the query's text with the INI form.
    Notify(BlfListBody(true, {"3001:Alice"}));
    EXPECT_EQ(std::string::npos, ReadFile("/tmp/tmpBLFListValues").find("?="));
}

}  // namespace
