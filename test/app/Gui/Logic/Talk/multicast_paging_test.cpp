// Multicast paging: the listen groups, received pages by priority, waiting
// pages, pages sent, the record check, and the look-ups that keep pages and
// SIP calls apart.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DsskeyBindManager.h"
#include "MulticastPage.h"
#include "ParkNotifyRoutine.h"
#include "TalkRoutine.h"
#include "config/hostcfg.h"
#include "host/paging_state.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Pairs of listen index and address:port. A vector keeps the file order and allows gaps, so a test
// can leave out index 1 or list indexes 2 and 3 alone.
typedef std::vector<std::pair<int, std::string>> Groups;

std::string Group(int priority) { return "224.0.1." + std::to_string(priority) + ":" + std::to_string(10000 + priority); }

// Fixture for the paging tests. Fire puts start and end events in as the paging library would, and
// the results are read back from the session list, the listen and wait lists, and the host's event
// record since a mark.
class PagingTest : public TalkTest {
protected:
    // Ten groups, priority N on 224.0.1.N:10000+N, unless a test names others.
    Groups initial_;

    // The RTP range is kept small on purpose: 11780 to 11786 holds two pages of two even ports
    // each, so a third page already wraps. Receive priority 10 with receive active on lets each of
    // the ten groups interrupt a call, unless a test changes it.
    void BeforeTalkInit() override {
        hostcfg::Set("MinRTPPort", 11780);
        hostcfg::Set("MaxRTPPort", 11786);
        hostcfg::Set("DTMFPayload", 101);
        hostcfg::Set("CallWaitingSwitch", 1);
        hostcfg::Set("ReceivePriority", 10);
        hostcfg::Set("ReceiveActive", 1);
        hostcfg::Set("PayloadType", "PCMA");
        // A derived fixture fills initial_ in its constructor, which has run by now. The defaults
        // go in when nothing was named.
        if (initial_.empty())
            for (int i = 1; i <= 10; ++i) initial_.push_back({i, Group(i)});
        WriteGroups(initial_);
    }

    // Writes the full set of groups, so an index missing from the argument is gone after the next
    // reload. The phone does not react to the write itself; PagingConfigChanged has to follow. The
    // label can be set for index 1 and no other.
    void WriteGroups(const Groups& groups, const std::string& label1 = "") {
        std::string text;
        for (const auto& g : groups) {
            text += "[ListenAddress" + std::to_string(g.first) + "]\nIPAddress=" + g.second + "\n";
            if (g.first == 1 && !label1.empty()) text += "Label=" + label1 + "\n";
        }
        WriteFile("/config/user/MulticastPage.cfg", text);
    }
    // Announces a change of the paging settings and drains the queue, so the caller can check the
    // result on its next line. It is needed after a new group file and after the receive settings
    // are changed.
    static void PagingConfigChanged() {
        host::Broadcast(0x10007, ST_MULTICAST_PAGING, 0);
        host::RunUntilIdle();
    }
    static CMulticastPage* MP() { return CMulticastPage::GetInstance(); }

    // "index=address" of every listen entry, in list order.
    static std::string Listening() {
        // List order is part of the result. An entry that is kept holds its place and a new one
        // goes to the end, so "3=... 2=..." tells that index 2 was added later.
        std::string out;
        const QPList<RECPage_Info*>& l = MP()->GetListenList();
        for (auto* n = l.begin(); n != l.end(); n = n->next)
            out += (out.empty() ? "" : " ") + std::to_string(n->value->iIndex) + "=" + (const char*)n->value->strAddress;
        return out;
    }
    // "address/sender" of every waiting page, in list order.
    static std::string Waiting() {
        std::string out;
        const QPList<PAGING_PARAM_T*>& l = MP()->GetWaitList();
        for (auto* n = l.begin(); n != l.end(); n = n->next)
            out += (out.empty() ? "" : " ") + std::string(n->value->multicastIP) + ":" +
                   std::to_string(n->value->multicastPort) + "/" + n->value->senderIP;
        return out;
    }
    // The listen calls since the mark: "+address" added, "-address" removed.
    static std::string ListenCalls(uint64_t mark) {
        // An empty result means that no group was joined or left since the mark, which is how the
        // tests prove that a reload kept its sockets.
        std::string out;
        for (const host::Event& e : host::EventsSince(mark))
            if (e.name == "paging_add_listen" || e.name == "paging_remove_listen")
                out += (out.empty() ? "" : " ") + std::string(e.name == "paging_add_listen" ? "+" : "-") +
                       e.Arg("mcast");
        return out;
    }

    // The group must read address:port, as it is cut at the first colon. Event 1 starts a page and
    // 2 ends it. The queue is drained before returning, so the callers see the finished state.
    static void Fire(int event, const std::string& group, const std::string& sender = "10.0.0.9",
                     const std::string& codec = "G722", int payload = 9) {
        host::testkit::Page p;
        size_t colon = group.find(':');
        p.multicastIp = group.substr(0, colon);
        p.multicastPort = std::stoi(group.substr(colon + 1));
        p.senderIp = sender;
        p.codec = codec;
        p.payload = payload;
        // A failed assertion here leaves Fire alone; the calling test goes on with its next line.
        ASSERT_TRUE(host::paging::FireEvent(event, host::testkit::PageRecord(p)));
        host::RunUntilIdle();
    }
    static void Start(int priority, const std::string& sender = "10.0.0.9") { Fire(1, Group(priority), sender); }
    static void End(int priority) { Fire(2, Group(priority)); }

    // The received page of that priority, or the page out for 0.
    static CSingleSession* PageSession(int priority) {
        // The multicast check must stay next to the priority check: 0 stands for the page out, so
        // the number alone would not prove that a session is a page. Null means there is no such
        // page.
        for (CBaseSession* s : SM()->GetSessionList()) {
            auto* single = dynamic_cast<CSingleSession*>(s);
            if (single && single->BeMulticastPage() && single->GetMulticastPriority() == priority) return single;
        }
        return nullptr;
    }
    // A talking SIP call on account 0, focused.
    static CSingleSession* SipCall(int callId) {
        // Returns null when the session manager refuses the session, as it does when it is full,
        // so callers assert on the result. The call info is filled before the talking routine is
        // entered with it, and the focus is settled before the talk starts.
        auto* s = new CSingleSession;
        if (!SM()->AddSession(s, nullptr)) return nullptr;
        CCallInfo* call = new CCallInfo;
        call->m_iCallId = callId;
        call->m_eCallType = CT_INCOMING;
        call->m_pSipAccount = CAccountManager::GetInstance()->GetAccountByAccountId(0);
        call->m_tVPMParam = host::testkit::MediaBlock();
        s->EnterRoutine(ROUTINE_TALKING, call, nullptr, true);
        if (SM()->GetFocusedSession() != s) SM()->SetFocusSession(s);
        s->GetRoutine()->StartTalk(call);
        host::RunUntilIdle();
        return s;
    }
    // Resets the phone between table rows. The wait list has to be emptied too, because a page
    // left in it would start by itself when a later call ends and spoil the next row.
    static void EndAll() {
        SM()->ExitAllSession(nullptr);
        MP()->ClearWaitList();
        host::Advance(2);
    }
};

class ListenTest : public PagingTest {
protected:
    // Names the groups before BeforeTalkInit runs, so the base fixture writes these five in place
    // of its ten.
    ListenTest() {
        initial_ = {{1, "224.0.1.10:10000"}, {2, "224.0.1.11:10000"}, {3, "224.0.1.12:10002"},
                    {4, "10.0.0.1:10004"},   {5, "239.1.1.1:70000"}};
    }
};
}  // namespace

TEST_F(ListenTest, TheGroupsFollowTheFileAndTheLowerIndexKeepsAPort) {
    // At start: index 2 shares index 1's port, 4 is no multicast group, 5 has no port.
    EXPECT_EQ("1=224.0.1.10:10000 3=224.0.1.12:10002", Listening());
    // Paging has to be initialised before the first group is added; the order of these three
    // events is checked, not just their presence.
    EXPECT_SEEN_IN_ORDER("device paging_init ret=0", "device paging_add_listen dir=1 mcast=224.0.1.10:10000 ret=0",
                         "device paging_add_listen dir=1 mcast=224.0.1.12:10002 ret=0");
    const struct Row {
        const char* what;
        Groups groups;
        const char* label1;
        const char* listening;
        const char* calls;
    } rows[] = {
        {"index 1 goes: its port passes to index 2", {{2, "224.0.1.11:10000"}, {3, "224.0.1.12:10002"}}, "",
         "3=224.0.1.12:10002 2=224.0.1.11:10000", "-224.0.1.10:10000 +224.0.1.11:10000"},
        {"index 1 takes index 3's group: the entry moves up without relistening",
         {{1, "224.0.1.12:10002"}, {2, "224.0.1.11:10000"}, {3, "224.0.1.12:10002"}}, "",
         "1=224.0.1.12:10002 2=224.0.1.11:10000", ""},
        {"index 1 moves onto index 2's port: index 2's entry takes the new group",
         {{1, "224.0.1.13:10000"}, {2, "224.0.1.11:10000"}}, "Front", "1=224.0.1.13:10000",
         "-224.0.1.12:10002 -224.0.1.11:10000 +224.0.1.13:10000"},
        {"nothing changed", {{1, "224.0.1.13:10000"}, {2, "224.0.1.11:10000"}}, "Front", "1=224.0.1.13:10000", ""},
    };
    for (const Row& r : rows) {
        WriteGroups(r.groups, r.label1);
        // The mark is taken after the file is written and before the change is announced, so it
        // covers just the calls of this reload.
        uint64_t mark = host::Mark();
        PagingConfigChanged();
        EXPECT_EQ(r.listening, Listening()) << r.what;
        EXPECT_EQ(r.calls, ListenCalls(mark)) << r.what;
    }
    EXPECT_STREQ("Front", (const char*)MP()->GetListenList().begin()->value->strLabel);
    // Another area of the configuration leaves the groups alone.
    WriteGroups({});
    // The file now lists no groups at all, so a reload would show up as a removal. No listen call
    // means that the area number kept the file from being read.
    uint64_t mark = host::Mark();
    host::Broadcast(0x10007, 4, 0);
    host::RunUntilIdle();
    EXPECT_EQ("", ListenCalls(mark));
}

TEST_F(PagingTest, NetworkLossDropsEveryGroupAndItsReturnListensAgain) {
    ASSERT_EQ(10, MP()->GetListenList().size());
    uint64_t mark = host::Mark();
    host::device::SetNetworkReady(false);
    // The same message 0x2001 reports both the loss and the return of the network. What it leads
    // to depends on the state set just before it, so SetNetworkReady must come first.
    host::device::Announce(0x2001);
    host::RunUntilIdle();
    EXPECT_EQ(0, MP()->GetListenList().size());
    EXPECT_EQ(10, CountSeen("device paging_remove_listen *", mark)) << Transcript(mark);
    // A start event that still arrives while no group is listened to is dropped and not queued, so
    // it cannot play later when the network is back.
    Start(1);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ("", Waiting());

    mark = host::Mark();
    host::device::SetNetworkReady(true);
    host::device::Announce(0x2001);
    host::RunUntilIdle();
    EXPECT_EQ(10, MP()->GetListenList().size());
    EXPECT_EQ(10, CountSeen("device paging_add_listen *", mark));
    // A new address with the network up changes no group.
    mark = host::Mark();
    host::device::SetWanIP("10.0.0.3");
    host::device::Announce(0x2002);
    host::RunUntilIdle();
    EXPECT_EQ("", ListenCalls(mark));
}

// A lower number is a higher priority. With receive priority 3, pages 2 and 3 break into a SIP
// call while page 4 waits. Against a playing page the new one needs a lower number than that page.
TEST_F(PagingTest, AReceivedPagePlaysWaitsOrIsRefusedByPriority) {
    enum { kPlays, kWaits, kRefused };
    // Page priorities run from 1 to 10, so 0 and -1 are free to mark the other two kinds of focus.
    const int kIdle = 0, kSipCall = -1;
    const struct Row {
        const char* what;
        int receivePriority, receiveActive, callWaiting;
        int focus;  // kIdle, kSipCall, or the priority of a playing page
        int page;
        int outcome;
    } rows[] = {
        {"idle phone", 0, 0, 0, kIdle, 5, kPlays},
        {"call, page within the receive priority", 3, 1, 1, kSipCall, 2, kPlays},
        {"call, page at the receive priority", 3, 1, 1, kSipCall, 3, kPlays},
        {"call, page below the receive priority", 3, 1, 1, kSipCall, 4, kWaits},
        {"call, receive priority 0", 0, 1, 1, kSipCall, 1, kWaits},
        {"call, receive priority 11 reads as 0", 11, 1, 1, kSipCall, 1, kWaits},
        {"call, call waiting off", 10, 1, 0, kSipCall, 1, kWaits},
        {"page 3, a higher one", 10, 1, 1, 3, 2, kPlays},
        {"page 3, a lower one", 10, 1, 1, 3, 4, kWaits},
        {"page 3, receive active off", 10, 0, 1, 3, 2, kWaits},
    };
    for (const Row& r : rows) {
        hostcfg::Set("ReceivePriority", r.receivePriority);
        hostcfg::Set("ReceiveActive", r.receiveActive);
        hostcfg::Set("CallWaitingSwitch", r.callWaiting);
        // The three settings take effect through this broadcast, so it must come before the
        // focused session is set up and the page arrives.
        PagingConfigChanged();
        CSingleSession* before = nullptr;
        if (r.focus == kSipCall) before = SipCall(77);
        else if (r.focus > 0) {
            Start(r.focus);
            before = PageSession(r.focus);
        }
        // Stops the test if the call or page that should be interrupted did not come up; otherwise
        // the checks below would compare against nothing.
        ASSERT_EQ(r.focus != kIdle, before != nullptr) << r.what;
        // Marked after the focused page has started, so its own paging_start is not counted with
        // that of the new page.
        uint64_t mark = host::Mark();
        Start(r.page);
        CSingleSession* page = PageSession(r.page);
        if (r.outcome == kPlays) {
            ASSERT_TRUE(page) << r.what << Transcript(mark);
            EXPECT_EQ(page, Focused()) << r.what;
            EXPECT_EQ(SESSION_TALKING, page->GetSessionState()) << r.what;
            EXPECT_EQ("", Waiting()) << r.what;
            EXPECT_EQ(1, CountSeen("device paging_start dir=1 * mcast=" + Group(r.page) + " *", mark)) << r.what;
            if (before) {
                // The interrupted session is put on hold and not ended.
                EXPECT_TRUE(before->IsInHold()) << r.what;
            }
        } else {
            EXPECT_FALSE(page) << r.what;
            // A page that has to wait must not move the focus: the session that had it before
            // keeps it.
            EXPECT_EQ(before, Focused()) << r.what;
            EXPECT_EQ(r.outcome == kWaits ? Group(r.page) + "/10.0.0.9" : "", Waiting()) << r.what;
        }
        EndAll();
    }
}

TEST_F(PagingTest, DoNotDisturbAndTheNetworkHoldBackAPage) {
    talktest::SetDND(true);
    Start(2);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(Group(2) + "/10.0.0.9", Waiting());
    EndAll();
    // Per-account DND leaves pages alone.
    talktest::SetAccountDND(0, true);
    Start(2);
    EXPECT_TRUE(PageSession(2));
    EndAll();
    // A group still listed while the network is down: refused, nothing waits.
    host::device::SetNetworkReady(false);
    // No announcement was sent after the network went down, so the groups were not dropped. The
    // event gets as far as a listed group and is turned away there.
    Start(2);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ("", Waiting());
}

TEST_F(PagingTest, WaitingPagesKeepOneEntryPerGroupAndPlayWhenACallEnds) {
    // Receive priority 0 lets no page break into the call, so the three pages below all end up
    // waiting.
    hostcfg::Set("ReceivePriority", 0);
    PagingConfigChanged();
    CSingleSession* call = SipCall(77);
    Start(2);
    Start(5);
    Start(7);
    // The library repeats its start events: each group waits once, in its place.
    Start(2, "10.0.0.8");
    Start(5);
    // The repeated start for group 2 came from 10.0.0.8. It replaced the sender in the existing
    // entry and left that entry at the front.
    EXPECT_EQ(Group(2) + "/10.0.0.8 " + Group(5) + "/10.0.0.9 " + Group(7) + "/10.0.0.9", Waiting());
    // A waiting page whose sender stops is dropped.
    End(5);
    EXPECT_EQ(Group(2) + "/10.0.0.8 " + Group(7) + "/10.0.0.9", Waiting());
    EXPECT_EQ(1, Sessions());

    // The call ends: the first waiting page plays, the next waits behind it
    // (receive priority 0 lets no page interrupt another).
    hostcfg::Set("ReceiveActive", 0);
    PagingConfigChanged();
    call->ExitSession(true, true);
    host::RunUntilIdle();
    ASSERT_TRUE(PageSession(2));
    EXPECT_EQ(PageSession(2), Focused());
    // The page plays with the sender of the latest start event, not the one that first put it in
    // the list.
    EXPECT_STREQ("10.0.0.8", PageSession(2)->GetCallInfo()->m_pPageParam->senderIP);
    EXPECT_EQ(Group(7) + "/10.0.0.9", Waiting());
    // That page's sender stops: page 7 plays.
    End(2);
    EXPECT_FALSE(PageSession(2));
    EXPECT_TRUE(PageSession(7));
    EXPECT_EQ("", Waiting());
    EXPECT_EQ(1, talkLogic_RestartWaitPaging());
}

TEST_F(PagingTest, APageFromThisPhonesOwnAddressIsIgnored) {
    const struct Row {
        const char* wan;
        const char* sender;
        bool plays;
    } rows[] = {{"10.0.0.9", "10.0.0.9", false}, {"", "0.0.0.0", false}, {"10.0.0.2", "10.0.0.9", true}};
    for (const Row& r : rows) {
        host::device::SetWanIP(r.wan);
        Start(4, r.sender);
        EXPECT_EQ(r.plays, PageSession(4) != nullptr) << r.wan << " " << r.sender;
        // An ignored page is not queued either, or the phone would play its own page later. The
        // last row is the counter-check: another sender's page does play under the same set-up.
        EXPECT_EQ("", Waiting());
        EndAll();
    }
}

TEST_F(PagingTest, AReceivedPageTalksOnTheNextPortsWithItsOwnRecord) {
    Fire(1, Group(3), "10.0.0.9", "", 18);
    CSingleSession* s = PageSession(3);
    ASSERT_TRUE(s);
    CCallInfo* call = s->GetCallInfo();
    EXPECT_EQ(CT_MULTICAST, call->m_eCallType);
    // A received page uses its priority as its call id. SIP calls may carry the same number, so
    // look-ups must also tell the two kinds apart.
    EXPECT_EQ(3, call->m_iCallId);
    EXPECT_EQ(Group(3), call->m_tRemoteInfo.m_strName);
    EXPECT_EQ("Paging3", call->m_tRemoteInfo.m_strDisplayName);
    // The record named no codec: its payload number gives it.
    const VOICE_PARAM& v = call->m_tVPMParam;
    EXPECT_STREQ("10.0.0.2", v.szLocalIP);
    EXPECT_EQ(11780, v.iAudioLocalPort);
    EXPECT_EQ(11781, v.iAudioLocalRtcpPort);
    // The voice engine does not talk to the group itself. It sends to loopback port 11782, which
    // is the page record's secondLocalPort, while 11780 is the local port in both.
    EXPECT_STREQ("127.0.0.1", v.szAudioRemoteIP);
    EXPECT_EQ(11782, v.iAudioRemotePort);
    EXPECT_EQ(11783, v.iAudioRemoteRtcpPort);
    EXPECT_EQ(18, v.iAudioEncodePayload);
    EXPECT_STREQ("G729", v.szAudioDecodeCodec);
    EXPECT_EQ(101, v.iDtmfPayload);
    const PAGING_PARAM_T* r = call->m_pPageParam;
    ASSERT_TRUE(r);
    EXPECT_EQ(1, r->direction);
    EXPECT_STREQ("G729", r->codec);
    EXPECT_STREQ("10.0.0.2", r->localIP);
    EXPECT_EQ(11780, r->localPort);
    EXPECT_EQ(11782, r->secondLocalPort);
    EXPECT_STREQ("10.0.0.9", r->senderIP);
    // The streaming is started first, then the voice engine is told to talk, then the tone and the
    // window follow.
    EXPECT_SEEN_IN_ORDER("device paging_start dir=1 codec=G729 payload=18 local=10.0.0.2:11780 mcast=" + Group(3) +
                             " sender=10.0.0.9 ret=0",
                         "post app_Dalmor->vaServer 0x70001 VPM_MSG_TALK w=3 *",
                         "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=41 *",
                         "gui talkUI_UpdateWnd session=1 dialog=\"CDlgTalkingUI\" * call=3 * page=3");
}

TEST_F(PagingTest, APageOutHasCallIdZeroAndItsPortsWrapAtTheMaximum) {
    ASSERT_EQ(1, talkLogic_CallPagingOut("Front", "224.0.1.20:10020", nullptr));
    CSingleSession* s = Focused();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->BePageOut());
    CCallInfo* call = s->GetCallInfo();
    EXPECT_EQ(CT_MULTICAST, call->m_eCallType);
    EXPECT_EQ("224.0.1.20:10020", call->m_tRemoteInfo.m_strName);
    EXPECT_EQ("Front", call->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ(SESSION_TALKING, s->GetSessionState());
    // Payload 8 and PCMA come from the PayloadType setting made in BeforeTalkInit, as a page out
    // has no received record to take a codec from.
    EXPECT_EQ(8, call->m_tVPMParam.iAudioEncodePayload);
    EXPECT_STREQ("PCMA", call->m_tVPMParam.szAudioEncodeCodec);
    EXPECT_SEEN_IN_ORDER("device paging_start dir=0 codec=PCMA payload=8 local=10.0.0.2:11782 "
                         "mcast=224.0.1.20:10020 *",
                         "post app_Dalmor->vaServer 0x70001 VPM_MSG_TALK w=0 *",
                         "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=41 *",
                         "gui talkUI_UpdateWnd * call=0 * page=0");
    uint64_t mark = host::Mark();
    talkLogic_ExitFocusSession();
    // Ending one's own page gives stop kind 0. The user ending a received page gives kind 2, as
    // the hold test shows.
    EXPECT_EQ(1, CountSeen("device paging_stop dir=0 * kind=0 ret=0", mark)) << Transcript(mark);
    host::Advance(2);

    // Two ports a page: 11780/11782, 11784/11786, then back at the minimum.
    const int firsts[] = {11784, 11780};
    // The first page took 11780 and 11782, so the next takes 11784 and 11786. After that 11788
    // would pass the maximum of 11786, and the count returns to 11780.
    for (int first : firsts) {
        ASSERT_EQ(1, talkLogic_CallPagingOut("", "224.0.1.20:10020", nullptr));
        EXPECT_EQ(first, Focused()->GetCallInfo()->m_tVPMParam.iAudioLocalPort);
        // For a page out the record's local port is the second of the pair, 11786 when the voice
        // port is 11784. A received page has the first port there.
        EXPECT_EQ(first + 2, Focused()->GetCallInfo()->m_pPageParam->localPort);
        EXPECT_EQ("224.0.1.20:10020", Focused()->GetCallInfo()->m_tRemoteInfo.m_strDisplayName);
        EndAll();
    }
}

TEST_F(PagingTest, OnlyAMulticastGroupWithAPortCanBePaged) {
    const char* refused[] = {"",  "224.0.1.20", "224.0.1.20:", "224.0.1.20:65536", "224.0.1.20:10a", "224.0.1.20:-1",
                             "223.255.0.1:10000", "240.0.0.1:10000", "224.0.1:10000", "pbx.test:10000", ":10000"};
    for (const char* address : refused) {
        EXPECT_EQ(0, talkLogic_CallPagingOut("", address, nullptr)) << address;
        EXPECT_EQ(0, Sessions()) << address;
    }
    // The accepted ends of the range. This call checks the text alone and opens no session, so
    // port 0 passes here.
    EXPECT_TRUE(CMulticastPage::BeMulticastIP("239.255.255.255:65535"));
    EXPECT_TRUE(CMulticastPage::BeMulticastIP("224.0.0.1:0"));
    // The address is a good one this time, so the refusal comes from the network state.
    host::device::SetNetworkReady(false);
    EXPECT_EQ(0, talkLogic_CallPagingOut("", "224.0.1.20:10020", nullptr));
    EXPECT_EQ(0, Sessions());
}

TEST(PagingCodecs, TheTableReadsBothWays) {
    const struct {
        const char* name;
        int id;
    } rows[] = {{"PCMU", 0},   {"G726-32", 2},   {"G723_53", 4},   {"PCMA", 8},     {"G722", 9},
                {"G729", 18},  {"iLBC_13_3", 97}, {"G726-24", 102}, {"G726-40", 104}, {"G726-16", 112}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.id, CMulticastPage::GetCodecIDByName(r.name)) << r.name;
        EXPECT_STREQ(r.name, CMulticastPage::GetCodecNameByID(r.id)) << r.id;
    }
    // An unknown name or id falls back to G722, payload 9. "pcmu" gives 9 and not 0, so names are
    // matched with their case.
    EXPECT_EQ(9, CMulticastPage::GetCodecIDByName("OPUS"));
    EXPECT_EQ(9, CMulticastPage::GetCodecIDByName("pcmu"));
    EXPECT_STREQ("G722", CMulticastPage::GetCodecNameByID(3));
}

TEST_F(PagingTest, ARecordMustBeWholeAndItsTextsEndInTheirFields) {
    PAGING_PARAM_T good = host::testkit::PageRecord();
    good.multicastPort = 10001;
    strcpy(good.multicastIP, "224.0.1.1");
    // Calls the handler directly to see its return value, which a posted message would not show.
    // Without data the message has no record attached at all.
    auto handle = [](const void* data, int size) {
        msgObject m(PHONE_MSG_LISTEN_MULTICAST, 1, 0);
        if (data) m.SetExtra(data, size);
        return CMulticastPage::OnListenMsg(m);
    };
    EXPECT_EQ(-1, handle(nullptr, 0));
    EXPECT_EQ(-1, handle(&good, (int)sizeof good - 1));
    PAGING_PARAM_T open = good;
    // Filling the whole field leaves no terminating zero, so reading it as a string would run on
    // into the next field. The record is restored before the codec is tried, so one fault is
    // tested at a time.
    memset(open.senderIP, 'x', sizeof open.senderIP);
    EXPECT_EQ(-1, handle(&open, (int)sizeof open));
    open = good;
    memset(open.codec, 'x', sizeof open.codec);
    EXPECT_EQ(-1, handle(&open, (int)sizeof open));
    EXPECT_EQ(0, Sessions());
    // Through the message as posted: nothing is created or answered.
    uint64_t mark = host::Mark();
    host::Post("app_Dalmor", PHONE_MSG_LISTEN_MULTICAST, 1, 0, &good, (int)sizeof good - 1);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(0, CountSeen("reply *", mark));
    EXPECT_EQ(1, handle(&good, (int)sizeof good));
    EXPECT_TRUE(PageSession(1));
}

TEST_F(PagingTest, PagesAndSipCallsDoNotFindEachOtherByCallId) {
    // Page priority 2 and account 2's park notice side by side.
    WriteAccount(2, "carol", "pbx.example");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 2);
    host::RunUntilIdle();
    // The notice comes first in the list, so a look-up by call id alone finds it.
    ParkNotice(2, 1, "1001", "Bob");
    Start(2);
    ASSERT_EQ(2, Sessions());
    ASSERT_TRUE(PageSession(2));
    // A SIP message for call id 2 reaches neither.
    SipMessage(PHONE_MSG_CALL_FINISHED, 2, 2);
    EXPECT_EQ(2, Sessions());
    EXPECT_FALSE(talkLogic_ExitSession(2));
    // The page's end event ends the page, not the notice.
    End(2);
    // The notice stands before the page in the list and has the same id 2, so an end event matched
    // by id alone would have removed the wrong one.
    ASSERT_EQ(1, Sessions());
    EXPECT_EQ(ROUTINE_PARK_NOTIFY, dynamic_cast<CSingleSession*>(SM()->GetSessionList().front())->GetRoutine()->GetRoutineState());
    EndAll();

    // A SIP call with the page's id: its media stop leaves the page's streaming alone.
    Start(3);
    CSingleSession* call = SipCall(3);
    ASSERT_TRUE(call);
    ASSERT_TRUE(PageSession(3)->IsInHold());
    // The new call has already put page 3 on hold, and holding stops the streaming. Marking after
    // that leaves any stop counted below to the end of the SIP call.
    uint64_t mark = host::Mark();
    call->ExitSession(true, true);
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("device paging_stop *", mark)) << Transcript(mark);
    EXPECT_TRUE(PageSession(3));
}

TEST_F(PagingTest, HoldStopsTheStreamingAndResumeStartsItAgain) {
    Start(2);
    CSingleSession* s = PageSession(2);
    ASSERT_TRUE(s);
    uint64_t mark = host::Mark();
    s->HoldSession(true, 0, false);
    EXPECT_TRUE(s->IsInHold());
    EXPECT_EQ(1, CountSeen("device paging_stop dir=1 * mcast=" + Group(2) + " * kind=1 ret=0", mark))
        << Transcript(mark);
    // The call info keeps the stop type for as long as the page is held; the device sees the same
    // stop as kind 1.
    EXPECT_EQ(STOPPAGE_2, s->GetCallInfo()->m_eStopPageType);
    mark = host::Mark();
    s->HoldSession(false, 0, false);
    EXPECT_FALSE(s->IsInHold());
    EXPECT_SEEN_IN_ORDER("device paging_start dir=1 * mcast=" + Group(2) + " *",
                         "post app_Dalmor->vaServer 0x70001 VPM_MSG_TALK w=2 *");

    // The entry point switches a page's streaming; other call ids have none.
    mark = host::Mark();
    EXPECT_EQ(1, talkLogic_PagingTalkSwitch(2, false));
    EXPECT_EQ(1, talkLogic_PagingTalkSwitch(2, true));
    EXPECT_EQ(0, talkLogic_PagingTalkSwitch(4, true));
    EXPECT_TRUE(host::testkit::SeenInOrder(
        {"device paging_stop * kind=2 ret=0", "device paging_start dir=1 * mcast=" + Group(2) + " *"}, mark))
        << Transcript(mark);
    // The user ends it: stop kind 2.
    mark = host::Mark();
    talkLogic_ExitFocusSession();
    // The switch above left the streaming on, so there is a stream to stop here.
    EXPECT_EQ(1, CountSeen("device paging_stop * kind=2 ret=0", mark)) << Transcript(mark);
}

TEST_F(PagingTest, ARefusedPageLeavesNoSessionAndUnbindsItsKey) {
    CDssKeyBindSession* key = BindKey(3, DT_PAGING, "224.0.1.20:10020", -1);
    // Five calls: a page out still fits and takes the key.
    CSingleSession* call = nullptr;
    // The assignment inside the assertion keeps the last call for the focus change further down.
    // Ids from 100 up stay clear of the page priorities.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(call = SipCall(100 + i));
    ASSERT_EQ(1, talkLogic_CallPagingOut("Front", "224.0.1.20:10020", key));
    // With five calls this page is the sixth session, which is the most the phone takes.
    EXPECT_EQ(PageSession(0), CDsskeyBindManager::GetInstance()->GetSessionByDsskey(key));
    // Six: the next page out and a received page are refused whole.
    CDssKeyBindSession* second = BindKey(4, DT_PAGING, "224.0.1.21:10021", -1);
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, talkLogic_CallPagingOut("Back", "224.0.1.21:10021", second));
    EXPECT_EQ(6, Sessions());
    // A refused page must give its key back: the binding is removed and the lamp turned off, or
    // the key would stay lit for a page that does not exist.
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetSessionByDsskey(second));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOffLight key=4 module=-1", mark)) << Transcript(mark);
    // A page that may interrupt the focused call finds no room: it does not wait either.
    SM()->SetFocusSession(call);
    Start(2);
    EXPECT_EQ(6, Sessions());
    EXPECT_FALSE(PageSession(2));
    EXPECT_EQ("", Waiting());
    EXPECT_EQ(0, CountSeen("device paging_start *", mark));
}
