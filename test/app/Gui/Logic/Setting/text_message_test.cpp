// The text-message store and service on the real accounts, status list and
// directory: order and cap, pages, the delayed save and its file, damaged
// files, incoming messages, sending and its results, and the forced save
// and reload.
#include <cstring>
#include <vector>

#include "Talk/talklogic_api.h"
#include "TextMessageController.h"
#include "VoiceChannel/voice_api.h"
#include "host/clock.h"
#include "plat/plat_fs.h"
#include "records.h"
#include "setting_call_support.h"
#include "talk_sessions.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Tests play the outside world: they send the application the messages that the SIP or
// configuration side would send, move the host clock by hand, and then check the outcome from
// several sides. These are the transcript lines counted since a mark, the stored file parsed back
// into records, and the answers of the page controller. The fixture's helpers run the host until
// it is idle, so the effects of a message are complete when they return. Unsaved changes reach the
// file after the delay, through a forced save or through a restart, so a test must cause one of
// these before it reads the file.
const char kFile[] = "/config/data/text_message_list.xml";
const char kBad[] = "/config/data/text_message_list.xml.bad";
const char kInbox[] = "OpenSubPage(text_message_inbox)";
const char kOutbox[] = "OpenSubPage(text_message_outbox)";
const char kSentbox[] = "OpenSubPage(text_message_sentbox)";
// The notice patterns differ in w, which is 1 while something is unread and 0 once nothing is.
// CountSeen compares whole transcript lines, with an asterisk standing for any text, so a changed
// notice format must be changed here too.
const char kUnreadOn[] = "notify 0xA4D SETTING_TEXT_MESSAGE_UNREAD_CHANGED flag=1 w=1 l=0";
const char kUnreadOff[] = "notify 0xA4D SETTING_TEXT_MESSAGE_UNREAD_CHANGED flag=1 w=0 l=0";
const char kTextTone[] = "log * \"CVPMMSGHandlerSIP::PlayTone(10)\"";

// Builds a record for the store without going through the controller. Box and status are plain
// numbers, so a test can also pass values the store must refuse. The default receiver "alice" is
// the user of account 0, which is what the per-account unread count is matched against.
TextMessageItem Item(int box, int status, int time, const std::string& text, const std::string& to = "alice") {
    TextMessageItem m;
    m.m_strFromName = "Bob";
    m.m_strFromUserName = "bob";
    m.m_strFromServer = "pbx.test";
    m.m_strToUserName = to;
    m.m_strText = text;
    m.m_nTime = time;
    m.m_nGroupType = box;
    m.m_nStatusType = status;
    return m;
}

class MessageTest : public settest::CallPagesTest {
protected:
    void SetUp() override {
        CallPagesTest::SetUp();
        voice_Init();  // tones end after their time
    }
    void TearDown() override {
        // Calls end while the services under them are still up, so this comes before the base
        // class takes those down. NoToneDuringACall leaves its call running and relies on it.
        talktest::EndAllCalls();
        CallPagesTest::TearDown();
    }
    static CTextMessageController* Page() { return CTextMessageController::GetInstance(); }
    // The settings restarted, so the store loads the file as it stands.
    static void Restart() {
        Setting_Final();
        Setting_Init();
        host::RunUntilIdle();
    }
    // What the file holds now, in file order.
    std::vector<TextMessageItem> FileItems() {
        std::vector<TextMessageItem> items;
        std::string data = ReadFile(kFile);
        // The application's own reader parses the file, so a file it can't read fails the test
        // here and prints its contents. The check doesn't stop the test, and the caller then gets
        // whatever was read.
        EXPECT_EQ(MESSAGE_FILE_READ, ReadMessageFile(data.data(), data.size(), items)) << data;
        return items;
    }
    // An incoming message sent as the SIP stack sends it; its reply.
    static int Receive(int account, const std::string& extra, long long lParam) {
        // The account travels in wParam and the byte length of the text in lParam, while the extra
        // data holds the text followed by the header. Since lParam is passed separately, a test
        // can make the stated length disagree with the data.
        host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_INSTANCE_MESSAGE, (WPARAM)account, (LPARAM)lParam,
                                        extra.data(), (int)extra.size(), "sip");
        host::RunUntilIdle();
        // -99 means that nobody answered, which keeps a missing handler apart from the reply 0 of
        // a refused message.
        return r.answered ? r.value : -99;
    }
    // The well-formed case: the length is taken from the text in bytes, not characters, so "hello"
    // gives 5 and an accented letter in UTF-8 counts as two. The type of the third argument,
    // string or number, selects the overload.
    static int Receive(int account, const std::string& text, const std::string& user = "bob") {
        return Receive(account, host::testkit::TextMessageExtra(text, "Bob", user, "pbx.test"), (long long)text.size());
    }
    // Reports a send result, where 0 is success and 1 a failure. No message is named in it, so the
    // service has to find the message by posting order. The returned value is 1 when a message
    // moved to the sent box and 0 when none did.
    static int Result(int lParam) {
        host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_SMS_RESULT, 0, lParam, nullptr, 0, "sip");
        host::RunUntilIdle();
        return r.value;
    }
    // Returns false when the account can't send, as with accounts 4 and 5 in these tests, but the
    // message is still stored in the outbox. The time decides its place in the box, so tests that
    // check order pass their own.
    static bool Send(int account, const std::string& text, const std::string& target, int time = 100) {
        TextMsgSendItemData item;
        item.m_nAccountId = account;
        item.m_strText = text;
        item.m_strTarget = target;
        item.m_nTime = time;
        bool ok = Page()->SendTheMessage(item);
        host::RunUntilIdle();
        return ok;
    }
    static std::vector<std::string> Texts(const char* box) {
        std::vector<std::string> texts;
        TextMsgItemDetailData d;
        // Opening marks read; the count comes from the list.
        TextMsgSimpListData list;
        list.m_nIndexFrom = 0;
        // A box holds at most 50 messages, so one page of 50 from index 0 covers it all. A box
        // that gives no page comes back as an empty list. Because reading the details changes the
        // unread state, check unread counts before calling this.
        list.m_nCountToGet = 50;
        if (!Page()->GetMessageList(&list, box)) return texts;
        for (int i = 0; i < list.m_nTotalCount; ++i) {
            if (Page()->GetMessageDetail(&d, box, i)) texts.push_back(d.m_strText);
        }
        return texts;
    }
};

// ---- the store

TEST_F(MessageTest, ABoxKeepsItsFiftyNewestInTimeOrder) {
    // The running service is closed first because the local store below writes to the same file.
    // The inner block then ends the local store before the file is read.
    Setting_Final();
    {
        CTextMessageModel store;
        // Times 1 to 51 go into a box of 50, so adding m51 pushes out m1 and leaves m2 to m51. A
        // result of 0 or more means accepted, -1 refused.
        for (int t = 1; t <= 51; ++t) ASSERT_LE(0, store.AddDetailMessage(Item(1, 1, t, "m" + std::to_string(t))));
        EXPECT_EQ(50, store.GetTotalUnRead()) << "the oldest one, unread, left the count with it";
        // Older than all fifty: it is the one dropped.
        EXPECT_LE(0, store.AddDetailMessage(Item(1, 1, 0, "too old")));
        EXPECT_EQ(50, store.GetTotalUnRead());
        // Equal times keep their arrival order; other boxes are apart.
        EXPECT_LE(0, store.AddDetailMessage(Item(2, 1, 7, "draft a")));
        EXPECT_LE(0, store.AddDetailMessage(Item(2, 1, 7, "draft b")));
        EXPECT_LE(0, store.AddDetailMessage(Item(2, 1, 9, "draft c")));
        // The drafts carry status 1 just like the unread inbox messages, but the total stays at
        // 50: the status counts as unread in the inbox alone.
        EXPECT_EQ(50, store.GetTotalUnRead());
        EXPECT_EQ(-1, store.AddDetailMessage(Item(5, 1, 1, "box 5")));
        EXPECT_EQ(-1, store.AddDetailMessage(Item(1, 3, 1, "status 3")));
        ASSERT_TRUE(store.SaveConfigFile());
    }
    std::vector<std::string> inbox, drafts;
    // Only boxes 1 and 2 were filled, so whatever isn't in the inbox must be a draft.
    for (const TextMessageItem& m : FileItems()) (m.m_nGroupType == 1 ? inbox : drafts).push_back(m.m_strText);
    ASSERT_EQ(50u, inbox.size());
    EXPECT_EQ("m51", inbox.front());
    EXPECT_EQ("m2", inbox.back());
    // Newest first puts time 9 ahead of both messages with time 7, and those two stay in the order
    // they were added.
    EXPECT_EQ((std::vector<std::string>{"draft c", "draft a", "draft b"}), drafts);
}

TEST_F(MessageTest, PagesAreCutByTheBoxOwnCount) {
    // The outbox is filled to its cap so that a count taken over all boxes, or from the wrong one,
    // would show up as something other than 3 in the inbox rows below.
    for (int i = 0; i < 50; ++i) Send(5, "out" + std::to_string(i), "bob", i);  // no account: all stay in the outbox
    for (int i = 0; i < 3; ++i) Receive(0, "in" + std::to_string(i));
    // With three messages in the inbox, a page from index 2 for 5 lines is cut to the one that is
    // left. Starting at 3 is already past the end, and asking for 0 lines is refused as well; both
    // leave the list empty.
    struct Row {
        int first, count;
        bool ok;
        size_t lines;
    } rows[] = {{0, 10, true, 3}, {2, 5, true, 1}, {3, 1, false, 0}, {1, 0, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        TextMsgSimpListData list;
        list.m_nIndexFrom = r.first;
        list.m_nCountToGet = r.count;
        EXPECT_EQ(r.ok, Page()->GetMessageList(&list, kInbox));
        EXPECT_EQ(r.lines, list.m_listMessage.size());
        if (r.ok) {
            EXPECT_EQ(3, list.m_nTotalCount);
        }
    }
    TextMsgSimpListData outbox;
    outbox.m_nIndexFrom = 48;
    outbox.m_nCountToGet = 10;
    ASSERT_TRUE(Page()->GetMessageList(&outbox, kOutbox));
    EXPECT_EQ(2u, outbox.m_listMessage.size());
    EXPECT_EQ(50, outbox.m_nTotalCount);
    EXPECT_FALSE(Page()->GetMessageList(&outbox, "OpenPage(status_list.xml)"));
}

TEST_F(MessageTest, ChangesAreSavedOnceFiveSecondsAfterTheFirst) {
    uint64_t mark = host::Mark();
    // Messages arrive at 0, 400 and so on up to 3600 ms, and the loop ends at 4000 ms. One more
    // second reaches 5000 ms after the first. A timer restarted by each message would not fire
    // before 8600 ms, so this tells the two apart.
    for (int i = 0; i < 10; ++i) {
        Receive(0, "m" + std::to_string(i));
        host::Advance(400);
    }
    EXPECT_EQ(0, CountSeen("file write /config/data/text_message_list.xml", mark));
    host::Advance(1000);
    EXPECT_EQ(1, CountSeen("file write /config/data/text_message_list.xml", mark)) << Transcript(mark);
    EXPECT_EQ(10u, FileItems().size());
    host::Advance(20000);
    EXPECT_EQ(1, CountSeen("file write /config/data/text_message_list.xml", mark)) << "a clean store stops the timer";

    // A failing write is tried again every 5000 ms until one succeeds.
    mark = host::Mark();
    // One write fails, at 5000 ms. The store must stay marked as changed after that, or the second
    // period would bring no new attempt and the eleventh message would be missing from the file.
    hostfs::FailNext(hostfs::Fault::Write, "text_message_list");
    Receive(0, "again");
    host::Advance(5000);
    EXPECT_EQ(0, CountSeen("file write /config/data/text_message_list.xml", mark));
    EXPECT_EQ(10u, FileItems().size()) << "the old file stays whole";
    host::Advance(5000);
    EXPECT_EQ(1, CountSeen("file write /config/data/text_message_list.xml", mark)) << Transcript(mark);
    EXPECT_EQ(11u, FileItems().size());
}

TEST_F(MessageTest, TheFileKeepsEveryTextAsWritten) {
    // The text mixes the characters that XML must escape with letters of two and three bytes, so
    // it checks both the escaping and the byte lengths.
    const std::string odd = "say \"hi\" & <b>bye</b> 'x' \xc3\xa9" "t\xc3\xa9 \xe2\x82\xac";
    // The literal is split after \xb6 because a hex escape takes in every hex digit that follows,
    // and the "b" of "b&co" is one.
    Receive(0, odd, "b\xc3\xb6" "b&co");
    TextMsgSendItemData draft;
    draft.m_nAccountId = 0;
    draft.m_strText = "<draft>";
    draft.m_strTarget = "\"q\"@x&y";
    EXPECT_LE(0, Page()->AddDraftMessage(draft));
    // The clock hasn't moved, so the delayed save is not due yet. The messages get into the file
    // because the restart writes what is still unsaved.
    Restart();
    std::vector<TextMessageItem> items = FileItems();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(odd, items[0].m_strText);
    EXPECT_EQ("b\xc3\xb6" "b&co", items[0].m_strFromUserName);
    // The whole target is kept as the name, and the part after the @ sign also becomes the server.
    EXPECT_EQ("\"q\"@x&y", items[1].m_strToName);
    EXPECT_EQ("x&y", items[1].m_strToServer);
    // The store read them back: the next save writes the same bytes.
    std::string before = ReadFile(kFile);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_SMS, 0, "config");
    host::RunUntilIdle();
    EXPECT_EQ(before, ReadFile(kFile));
    EXPECT_EQ(1, Page()->GetTotalUnRead());
}

TEST_F(MessageTest, ACrashBeforeTheRenameLeavesTheOldFile) {
    Receive(0, "first");
    host::Advance(5000);
    std::string before = ReadFile(kFile);
    // The new contents go to another name first and replace the old file by a rename. With the
    // rename failing, the finished write must not have touched the old file.
    hostfs::FailNext(hostfs::Fault::Rename, "text_message_list");
    Receive(0, "second");
    host::Advance(5000);
    EXPECT_EQ(before, ReadFile(kFile));
}

// ---- damaged files

TEST_F(MessageTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    Receive(0, "kept");
    host::Advance(5000);
    const std::string whole = ReadFile(kFile);
    // The first case is a real file cut in half, which no longer parses. The second is well-formed
    // XML with the wrong root element, and it must be treated as damaged too.
    const std::string cases[] = {whole.substr(0, whole.size() / 2), "<?xml version=\"1.0\"?>\n<messages><item text=\"x\"/></messages>\n"};
    for (const std::string& damaged : cases) {
        SCOPED_TRACE(damaged);
        // The service is closed before the damaged text is written. A closing save after it could
        // overwrite the file under test, since the previous round stored a message.
        Setting_Final();
        WriteFile(kFile, damaged);
        uint64_t mark = host::Mark();
        Setting_Init();
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("log 8 3 \"Text message: /config/data/text_message_list.xml is damaged*\"", mark))
            << Transcript(mark);
        EXPECT_FALSE(plat_fs::Exists(kFile));
        // In the second round the copy left by the first is already there, so this also checks
        // that a newer damaged file replaces the older copy.
        EXPECT_EQ(damaged, ReadFile(kBad));
        EXPECT_EQ(0, Page()->GetTotalUnRead());
        EXPECT_EQ(-1, Page()->GetFirstUnReadInMessageIndex());
        Receive(0, "new");
        host::Advance(5000);
        EXPECT_EQ(1u, FileItems().size());
        EXPECT_EQ(damaged, ReadFile(kBad)) << "the copy stays";
    }
}

TEST_F(MessageTest, StoredMessagesOfAWrongBoxAreLeftOutAndCounted) {
    Setting_Final();
    WriteFile(kFile,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root_message>\n"
              "\t<item text=\"a\" to_user_name=\"alice\" time=\"3\" group_type=\"1\" status_type=\"1\" />\n"
              "\t<item text=\"b\" time=\"2\" group_type=\"7\" status_type=\"1\" />\n"
              "\t<item text=\"c\" time=\"1\" group_type=\"4\" status_type=\"1\" />\n"
              "</root_message>\n");
    uint64_t mark = host::Mark();
    Setting_Init();
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("log 8 4 \"Text message: 1 stored messages with a wrong box or status left out\"", mark))
        << Transcript(mark);
    // The record in box 7 is left out and the one in box 4 is not an inbox message, so one unread
    // message remains, matched to account 0 through the user name. This must be checked before
    // Texts opens messages.
    EXPECT_EQ(1, Page()->GetAccountUnRead(0));
    EXPECT_EQ(1, CountSeen(kUnreadOn, mark));
    EXPECT_EQ((std::vector<std::string>{"c"}), Texts(kSentbox));
}

// ---- incoming messages

TEST_F(MessageTest, IncomingMessagesAreReadWithinTheirExtraData) {
    const std::string full(100, 'N');
    // The header is 1200 bytes and follows the text. "Full slot" fills the 100-byte name with no
    // zero inside it, so the name must end at the slot's edge. "Short header" has 5 + 1199 = 1204
    // bytes where 1205 are needed, and "past the data" states a text far longer than what was
    // sent. An unknown account is no reason to refuse: the message is stored without a receiver.
    struct Row {
        const char* name;
        int account;
        std::string extra;
        long long lParam;
        int reply;
        std::string from;  // the sender's name, user and server as stored; "-" nothing stored
        std::string to;    // the receiving account's user
    } rows[] = {
        {"normal", 0, host::testkit::TextMessageExtra("hello", "Bob", "bob", "pbx.test"), 5, 1, "Bob|bob|pbx.test", "alice"},
        {"full slot", 1, "hi" + full + std::string(1100, '\0'), 2, 1, full + "||", "bob"},
        {"empty name", 0, host::testkit::TextMessageExtra("x", "", "bob", "pbx.test"), 1, 1, "|bob|pbx.test", "alice"},
        {"unknown account", 9, host::testkit::TextMessageExtra("x", "Bob", "bob", "pbx.test"), 1, 1, "Bob|bob|pbx.test", ""},
        {"no text", 0, host::testkit::TextMessageExtra("x", "Bob", "bob", "pbx.test"), 0, 0, "-", "-"},
        {"negative", 0, host::testkit::TextMessageExtra("x", "Bob", "bob", "pbx.test"), -1, 0, "-", "-"},
        {"past the data", 0, host::testkit::TextMessageExtra("x", "Bob", "bob", "pbx.test"), 5000, 0, "-", "-"},
        {"short header", 0, "hello" + std::string(1199, '\0'), 5, 0, "-", "-"},
        {"no extra data", 0, "", 5, 0, "-", "-"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs an empty inbox, so that one message turns the unread state on and the
        // file holds a single record. This is done before the mark, which keeps its own notices
        // out of the counts.
        Page()->RemoveAllMessage(kInbox);
        host::Advance(600);  // the last tone is over
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.reply, Receive(r.account, r.extra, r.lParam)) << Transcript(mark);
        // The reply is 1 or 0 and doubles as the expected number of events: an accepted message
        // brings one of each, a refused one none.
        EXPECT_EQ(r.reply, CountSeen("gui MessageUI_ReceivedNewMessage", mark));
        EXPECT_EQ(r.reply, CountSeen(kTextTone, mark));
        EXPECT_EQ(r.reply, CountSeen(kUnreadOn, mark));
        // A length of zero or below is turned down without a log line. The line is expected just
        // for a positive length that doesn't fit the data.
        bool refused = r.lParam > 0 && r.reply == 0;
        EXPECT_EQ(refused ? 1 : 0, CountSeen("log 8 4 \"Text message: refused, text of * bytes and a 1200-byte header in * bytes\"", mark));
        if (r.from == "-") {
            EXPECT_EQ(0, Page()->GetTotalUnRead());
            continue;
        }
        // The raw fields, as the forced save writes them.
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_SMS, 0, "config");
        host::RunUntilIdle();
        std::vector<TextMessageItem> items = FileItems();
        ASSERT_EQ(1u, items.size());
        const TextMessageItem& m = items[0];
        EXPECT_EQ(r.from, m.m_strFromName + "|" + m.m_strFromUserName + "|" + m.m_strFromServer);
        EXPECT_EQ(r.to, m.m_strToUserName);
        EXPECT_EQ(r.account == 1 ? "hi" : r.lParam == 5 ? "hello" : "x", m.m_strText);
    }
}

TEST_F(MessageTest, NoToneDuringACall) {
    cutest::CommonUnitsTest::Register(0);
    talkLogic_CallOut("3001", "", 0);
    host::RunUntilIdle();
    // Without a running call the missing tone would prove nothing, so the test stops here if the
    // call didn't start.
    ASSERT_TRUE(talkLogic_SessionExist(true));
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Receive(0, "hi"));
    EXPECT_EQ(1, CountSeen("log 22 6 \"CStatusManager: add 14, 1\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("post * VPM_MSG_TONE w=82 *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen(kUnreadOn, mark));
}

// ---- sending

TEST_F(MessageTest, TheTargetGetsTheSchemeAndTheAccountServer) {
    // The scheme is added when it is missing, compared without regard to case and kept as typed.
    // The account's server is added when the target has no @ sign, so "sip:bob" gains a server
    // while "bob@x" gains just the scheme.
    struct Row {
        const char* target;
        const char* sent;
    } rows[] = {{"bob", "sip:bob@pbx.test"},
                {"bob@x", "sip:bob@x"},
                {"sip:bob@x", "sip:bob@x"},
                {"sip:bob", "sip:bob@pbx.test"},
                {"SIP:bob@x", "SIP:bob@x"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(Send(0, "hey", r.target));
        std::string line = "post app_Dalmor->app_sipClient0 0x4000B SIP_MSG_TEXT_MESSAGE w=3 l=" +
                           std::to_string(strlen(r.sent)) + " text=\"hey" + r.sent + "\\0\"";
        EXPECT_EQ(1, CountSeen(line, mark)) << Transcript(mark);
    }
    uint64_t mark = host::Mark();
    EXPECT_FALSE(Send(4, "lost", "bob", 200));
    EXPECT_EQ(0, CountSeen("post * 0x4000B *", mark));
    // The earlier messages still wait in the outbox with time 100. Time 200 puts this one ahead of
    // them, at the front.
    EXPECT_EQ("lost", Texts(kOutbox).front()) << "it waits in the outbox";
}

TEST_F(MessageTest, EachResultBelongsToTheOldestMessagePosted) {
    EXPECT_EQ(0, Result(0)) << "nothing pending moves nothing";
    // This message is the oldest in the outbox but was not posted. A result matched by age alone
    // would wrongly move it in place of A.
    EXPECT_FALSE(Send(4, "never posted", "bob", 1));
    EXPECT_TRUE(Send(0, "A", "bob", 2));
    EXPECT_TRUE(Send(0, "B", "bob", 3));
    EXPECT_EQ(1, Result(0));
    // The failure is used up by B, which stays in the outbox but is no longer waiting for an
    // answer. The later success therefore finds nothing pending and must not move B.
    EXPECT_EQ(0, Result(1));
    EXPECT_EQ((std::vector<std::string>{"A"}), Texts(kSentbox));
    EXPECT_EQ((std::vector<std::string>{"B", "never posted"}), Texts(kOutbox));
    EXPECT_EQ(0, Result(0));
    EXPECT_EQ((std::vector<std::string>{"A"}), Texts(kSentbox));
}

// ---- configuration changes

TEST_F(MessageTest, TheConfigurationChangeSavesOrReloads) {
    // The value in lParam selects the action: 0 writes the store to the file, 1 loads the file
    // into the store, and other values such as 2 do neither and are answered with 0.
    auto change = [](long l) {
        host::SendResult r = host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, ST_SMS, l, nullptr, 0, "config");
        host::RunUntilIdle();
        return r.value;
    };
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, change(0)) << "written even when nothing changed";
    EXPECT_EQ(1, CountSeen("file write /config/data/text_message_list.xml", mark));
    EXPECT_EQ(0u, FileItems().size());

    WriteFile(kFile,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root_message>\n"
              "\t<item text=\"edited\" to_user_name=\"alice\" time=\"3\" group_type=\"1\" status_type=\"1\" />\n"
              "</root_message>\n");
    mark = host::Mark();
    // The reload has to act like a start: the count, the unread notice and the status icon must
    // follow the file edited from outside, although no message came in.
    EXPECT_EQ(1, change(1));
    EXPECT_EQ(1, Page()->GetAccountUnRead(0));
    EXPECT_EQ(1, CountSeen(kUnreadOn, mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("log 22 6 \"CStatusManager: add 14, 1\"", mark));
    mark = host::Mark();
    EXPECT_EQ(0, change(2));
    EXPECT_EQ(0, CountSeen("file *", mark));
}

TEST_F(MessageTest, OpeningTheLastUnreadMessageClearsTheIndication) {
    Receive(0, "one");
    Receive(0, "two");
    Receive(1, "three");
    EXPECT_EQ(0, Page()->GetFirstUnReadInMessageIndex());
    TextMsgItemDetailData d;
    uint64_t mark = host::Mark();
    // The three messages belong to two accounts, but the indication is shared. Opening indexes 0
    // and 1 leaves one unread at index 2, so no "off" notice may come yet.
    ASSERT_TRUE(Page()->GetMessageDetail(&d, kInbox, 0));
    ASSERT_TRUE(Page()->GetMessageDetail(&d, kInbox, 1));
    EXPECT_EQ(0, CountSeen(kUnreadOff, mark));
    EXPECT_EQ(2, Page()->GetFirstUnReadInMessageIndex());
    EXPECT_NE(0, CommonUnits_GetPopupStatus(14)) << "the icon stays while unread messages remain";
    ASSERT_TRUE(Page()->GetMessageDetail(&d, kInbox, 2));
    EXPECT_EQ(1, CountSeen(kUnreadOff, mark));
    EXPECT_EQ(0, CommonUnits_GetPopupStatus(14)) << "the icon is gone";
    EXPECT_EQ(2, Page()->GetFirstUnReadInMessageIndex()) << "none unread: the last inbox index";

    // Both indexes refer to the list as it was before the call. Removing index 0 first and then
    // applying 2 to the shortened list would miss the third message.
    std::list<int> indexes = {0, 2};
    EXPECT_TRUE(Page()->RemoveMessageList(kInbox, indexes));
    EXPECT_EQ((std::vector<std::string>{"two"}), Texts(kInbox));
}

TEST_F(MessageTest, TheAccountListShowsAccountsThenOtherUsers) {
    Receive(0, "a");
    Receive(9, "nobody's");
    AccountTextMsgListData list;
    ASSERT_TRUE(Page()->GetAccountMsgList(&list));
    std::vector<std::pair<std::string, int>> lines;
    for (const AccountTextMsgData& l : list.m_listData) lines.emplace_back(l.m_strName, l.m_nUnReadCount);
    // Account 9 doesn't exist, so its message has no receiving user and is counted in the last
    // line, which has no name. The three accounts come first, with or without messages.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"alice", 1}, {"bob", 0}, {"carol", 0}, {"", 0}, {"", 1}}),
              lines);
    // The list starts with one leftover entry, so a call that merely appended would return four.
    std::list<CAccount> accounts(1);
    EXPECT_TRUE(Page()->GetAccountList(&accounts));
    EXPECT_EQ(3u, accounts.size()) << "emptied before it is filled";
}

TEST_F(MessageTest, ARestartReactsOnceToEachMessage) {
    // A message handler left registered by the first start would react a second time, which would
    // double the GUI call and the unread count below.
    Restart();
    uint64_t mark = host::Mark();
    Receive(0, "once");
    EXPECT_EQ(1, CountSeen("gui MessageUI_ReceivedNewMessage", mark));
    EXPECT_EQ(1, Page()->GetTotalUnRead());
}

}  // namespace
