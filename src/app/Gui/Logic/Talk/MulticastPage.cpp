// Multicast paging.
#include "MulticastPage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BaseSession.h"
#include "DssKey/dsskey_api.h"
#include "DsskeyBindManager.h"
#include "PagingRecord.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "paging/paging.h"
#include "rir/rir_registry.h"
#include "talk_log.h"
#include "talklogic_api.h"

namespace {
// Plays multicast pages from the configured groups and sends pages of its own, each as a session
// beside ordinary calls. Configuration fills the listen list, and the paging library's callbacks
// post start and end events to the application thread, where a page is played, queued or dropped.
// A listen entry's index, 1 to 10, serves as its priority (lower is stronger) and as the call id
// of the received page; sent pages use id 0. InitInfo must run first, since it reads the port
// range and registers the callbacks and message handlers.
const char kPageFile[] = "/config/user/MulticastPage.cfg";
const int kMaxListen = 10;

struct CodecRow {
    const char* name;
    int id;
};
// Searched in both directions, by name and by id; a miss either way gives G722 with id 9.
const CodecRow kCodecs[] = {
    {"PCMU", 0},       {"G726-32", 2},  {"G723_53", 4},  {"PCMA", 8},     {"G722", 9},
    {"G729", 18},      {"iLBC_13_3", 97}, {"G726-24", 102}, {"G726-40", 104}, {"G726-16", 112},
};

// N is deduced from the destination, so only a real array fits, not a pointer. Long text is cut to
// N - 1 characters and null becomes an empty string.
template <size_t N>
void PutText(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text ? text : "");
}

// This phone's address, or the stand-in the caller names when it has none.
std::string WanIP(const char* none) {
    char ip[48] = {};
    return netGetWanIP(ip, (int)sizeof ip) && ip[0] ? std::string(ip) : std::string(none);
}

// The record handed to the library for a listen entry.
PAGING_PARAM_T ListenRecord(const char* address) {
    // Splits "ip:port" into the two fields the library takes. Without a colon the whole text is
    // the IP and the port stays 0.
    PAGING_PARAM_T r;
    memset(&r, 0, sizeof r);
    r.direction = 1;
    const char* colon = strchr(address, ':');
    size_t ipLength = colon ? (size_t)(colon - address) : strlen(address);
    // Leaves at least one byte of the zeroed field as terminator when the text is too long.
    if (ipLength >= sizeof r.multicastIP) ipLength = sizeof r.multicastIP - 1;
    memcpy(r.multicastIP, address, ipLength);
    if (colon) r.multicastPort = atoi(colon + 1);
    return r;
}

// Sender and codec do not count, so a second sender on the same group matches too. The bounded
// compare copes with an IP that fills its field without a terminator.
bool SameGroup(const PAGING_PARAM_T& a, const PAGING_PARAM_T& b) {
    return a.multicastPort == b.multicastPort && strncmp(a.multicastIP, b.multicastIP, sizeof a.multicastIP) == 0;
}

// The fallback is built from the index, so entry 3 without a configured label shows as "Paging3".
RIR_StringHelper::chReferenceStringT<char> Label(int index) {
    char section[32], fallback[32];
    snprintf(section, sizeof section, "ListenAddress%d", index);
    snprintf(fallback, sizeof fallback, "Paging%d", index);
    return RIR_SubClass::rirGetRegistryString(kPageFile, section, "Label", fallback).c_str();
}

// Called from the library's event callbacks, so it only posts the record on and leaves all session
// and list work to the receiving thread. wParam is 1 for a start and 0 for an end, which
// OnListenMsg branches on.
void OnPageEvent(const PAGING_PARAM_T* page, WPARAM started) {
    if (!page) return;
    msgPostMsgToThreadEx(msgGetThreadByName("app_Dalmor"), PHONE_MSG_LISTEN_MULTICAST, started, 0,
                         (int)sizeof *page, page);
}
void OnPageStart(const PAGING_PARAM_T* page) { OnPageEvent(page, 1); }
void OnPageEnd(const PAGING_PARAM_T* page) { OnPageEvent(page, 0); }
}  // namespace

CMulticastPage* CMulticastPage::GetInstance() {
    static CMulticastPage page;
    return &page;
}

CMulticastPage::~CMulticastPage() {
    // Both lists hold owning pointers, so the values are deleted before their nodes are cleared.
    for (auto* n = m_listListen.begin(); n != m_listListen.end(); n = n->next) delete n->value;
    m_listListen.clear();
    ClearWaitList();
    paging_exit();
}

int CMulticastPage::InitInfo() {
    int ok = paging_init() == 0 ? 1 : 0;
    paging_set_debug_level(configParser_GetConfigInt("TraceLevel"));
    // Callbacks, handlers, ports and the DTMF payload are all set before InitListenInfo joins a
    // group, because a page may start as soon as the group is listened to.
    paging_set_event_callback(PAGING_EVENT_START, OnPageStart);
    paging_set_event_callback(PAGING_EVENT_END, OnPageEnd);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_LISTEN_MULTICAST, PHONE_MSG_LISTEN_MULTICAST, OnListenMsg);
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnConfigChange);
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_NETWORK_CHANGED, BROAD_MSG_IP_CHANGED, OnNetworkMsg);
    m_iMinRtpPort = m_iNextRtpPort = configParser_GetConfigInt("MinRTPPort");
    m_iMaxRtpPort = configParser_GetConfigInt("MaxRTPPort");
    m_iDTMFPayload = configParser_GetConfigInt("DTMFPayload");
    InitListenInfo();
    // Reports only whether paging_init succeeded; the remaining setup runs either way.
    return ok;
}

int CMulticastPage::OnListenMsg(msgObject& msg) {
    TALK_INFO("PHONE_MSG_LISTEN_MULTICAST [%d][%d]\n", (int)msg.wParam, (int)msg.lParam);
    // Lives on this stack frame, so whatever keeps the page beyond the call must copy it, as the
    // wait list and SetMultiPageParam do.
    PAGING_PARAM_T page;
    if (!ReadRecord(msg.GetExtraData(), msg.GetExtraSize(), page)) return -1;
    CMulticastPage* self = GetInstance();
    if (msg.wParam != 0) self->ReceiveCallInPage(&page);
    else self->BreakOffCallInPage(&page);
    return 1;
}

bool CMulticastPage::ReadRecord(const void* data, int size, PAGING_PARAM_T& out) {
    return ReadPagingRecord(data, size, out);
}

int CMulticastPage::OnConfigChange(msgObject& msg) {
    // The broadcast covers other settings too; 0 tells that this one was not handled here.
    if (msg.wParam != ST_MULTICAST_PAGING) return 0;
    GetInstance()->InitListenInfo();
    return 1;
}

int CMulticastPage::OnNetworkMsg(msgObject&) {
    // Asks for the present network state instead of reading it from the message, so one handler
    // serves the whole message range.
    GetInstance()->OnNetworkChange(netIsNetworkReady());
    return 1;
}

// ---- listen list

void CMulticastPage::InitListenInfo() {
    // Without a network the list is left alone; OnNetworkMsg comes back here once the network is
    // ready.
    if (!netIsNetworkReady()) return;
    PutText(m_szPayloadType, configParser_GetConfigString("PayloadType").c_str());
    m_iReceivePriority = configParser_GetConfigInt("ReceivePriority");
    // An out-of-range value such as 11 becomes 0. As indexes start at 1, CheckRecvCondition then
    // makes every page wait while a session other than a page has the focus.
    if (m_iReceivePriority < 0 || m_iReceivePriority > kMaxListen) m_iReceivePriority = 0;
    m_bReceiveActive = configParser_GetConfigInt("ReceiveActive") != 0;
    for (int i = 1; i <= kMaxListen; ++i) ChangeListen(i);
}

// Null means the slot is empty, invalid, or lost its port to a lower index.
RECPage_Info* CMulticastPage::FindListen(int index) const {
    for (auto* n = m_listListen.begin(); n != m_listListen.end(); n = n->next)
        if (n->value->iIndex == index) return n->value;
    return nullptr;
}

void CMulticastPage::Listen(const char* address, bool on) {
    PAGING_PARAM_T r = ListenRecord(address);
    if (on) paging_add_listen(&r);
    else paging_remove_listen(&r);
}

// Brings one slot in line with the configuration: first it drops the slot's old entry if the
// address changed, then it adds the new address or settles a port clash. An unchanged entry only
// gets its label refreshed, so listening is not interrupted.
void CMulticastPage::ChangeListen(int index) {
    char section[32];
    snprintf(section, sizeof section, "ListenAddress%d", index);
    std::string value = RIR_SubClass::rirGetRegistryString(kPageFile, section, "IPAddress", "");
    if (RECPage_Info* own = FindListen(index)) {
        if (own->strAddress.Compare(value.c_str()) != 0) {
            // Must come before the delete, as the library is told to leave by the entry's own
            // address.
            Listen(own->strAddress, false);
            for (auto* n = m_listListen.begin(); n != m_listListen.end(); n = n->next)
                if (n->value == own) {
                    m_listListen.erase(n);
                    // The erased node can't be used to step on, so the walk ends here.
                    break;
                }
            delete own;
        } else {
            own->strLabel = Label(index);
        }
    }
    if (!BeMulticastIP(value.c_str())) return;
    // BeMulticastIP has insisted on a colon, so this is not null. The colon stays in the compared
    // text, and the port alone decides a clash, even between different IPs.
    const char* port = strchr(value.c_str(), ':');
    RECPage_Info* found = nullptr;
    for (auto* n = m_listListen.begin(); n != m_listListen.end() && !found; n = n->next) {
        const char* otherPort = strchr(n->value->strAddress, ':');
        if (n->value->strAddress.Compare(value.c_str()) == 0 || (otherPort && strcmp(otherPort, port) == 0))
            found = n->value;
    }
    if (!found) {
        RECPage_Info* entry = new RECPage_Info;
        entry->iIndex = index;
        entry->strAddress = value.c_str();
        entry->strLabel = Label(index);
        m_listListen.push_back(entry);
        Listen(entry->strAddress, true);
        return;
    }
    // The lower index keeps a port.
    if (index >= found->iIndex) return;
    // Slot 2 claiming a port held by slot 5 takes over that entry instead of adding one; slot 5
    // then finds the port taken by a lower index and gets no entry. The old address is left before
    // it is overwritten, and an identical address needs no new join.
    if (found->strAddress.Compare(value.c_str()) != 0) {
        Listen(found->strAddress, false);
        found->strAddress = value.c_str();
        Listen(found->strAddress, true);
    }
    found->iIndex = index;
    found->strLabel = Label(index);
}

void CMulticastPage::OnNetworkChange(bool ready) {
    if (ready) {
        InitListenInfo();
        return;
    }
    // Emptying the list matters for the return of the network: ChangeListen then finds no entry
    // for any slot and joins each valid group afresh.
    for (auto* n = m_listListen.begin(); n != m_listListen.end(); n = n->next) {
        Listen(n->value->strAddress, false);
        delete n->value;
    }
    m_listListen.clear();
}

bool CMulticastPage::BeMulticastIP(const char* text) {
    if (!text || !*text) return false;
    const char* colon = strchr(text, ':');
    // A port is required, and the limit of five digits keeps the sum below at 99999 or less, so it
    // cannot overflow.
    if (!colon || !colon[1] || strlen(colon + 1) > 5) return false;
    long port = 0;
    for (const char* p = colon + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        port = port * 10 + (*p - '0');
    }
    if (port >= 65536) return false;
    std::string ip(text, (size_t)(colon - text));
    if (!netIsValidIP(ip.c_str())) return false;
    // atoi stops at the first dot and so yields the first octet; 224 to 239 is the IPv4 multicast
    // range.
    int first = atoi(ip.c_str());
    return first >= 224 && first <= 239;
}

int CMulticastPage::GetPriorityByIP(const char* ip, int port) const {
    // Rebuilds the "ip:port" text of the configuration, because entries are compared as text. 0
    // means no listened group, as indexes start at 1.
    char address[64];
    snprintf(address, sizeof address, "%s:%d", ip ? ip : "", port);
    for (auto* n = m_listListen.begin(); n != m_listListen.end(); n = n->next)
        if (n->value->strAddress.Compare(address) == 0) return n->value->iIndex;
    return 0;
}

int CMulticastPage::GetRtpPort() {
    int port = m_iNextRtpPort;
    // Steps by two because the odd port after each one goes to RTCP. With a range of 10000 to
    // 10003 the results are 10000, 10002, then 10000 again.
    m_iNextRtpPort += 2;
    if (m_iNextRtpPort > m_iMaxRtpPort) m_iNextRtpPort = m_iMinRtpPort;
    return port;
}

int CMulticastPage::GetCodecIDByName(const char* name) {
    for (const CodecRow& r : kCodecs)
        if (name && strcmp(name, r.name) == 0) return r.id;
    return 9;
}

const char* CMulticastPage::GetCodecNameByID(int id) {
    for (const CodecRow& r : kCodecs)
        if (r.id == id) return r.name;
    return "G722";
}

// ---- received pages

int CMulticastPage::CheckRecvCondition(int priority) {
    // The result tells ReceiveCallInPage what to do: 0 plays the page now, 1 puts it on the wait
    // list, 2 drops it.
    if (!netIsNetworkReady()) {
        TALK_INFO("Refuse incoming call(network unavailable).\n");
        return 2;
    }
    if (!dnd_IsCustomMode() && dnd_IsDNDOn(-1)) {
        TALK_INFO("Refuese incoming call(DND).\n");
        return 1;
    }
    // With no session there is nothing to compete with, so priorities are not consulted.
    if (!talkLogic_SessionExist(false)) return 0;
    CSessionManager* sm = CSessionManager::GetInstance();
    // The cast gives null for no focus and for a session of another kind, such as a conference;
    // both count as no page in focus.
    auto* focused = dynamic_cast<CSingleSession*>(sm->GetFocusedSession());
    bool pageFocused = focused && focused->BeMulticastPage();
    int talking = pageFocused ? focused->GetMulticastPriority() : -1;
    int waiting = configParser_GetConfigInt("CallWaitingSwitch");
    // A lower number wins. With a receive priority of 3, page 4 waits during a focused call while
    // page 3 goes through. Against a focused page of priority 5, page 6 waits and page 2 is
    // accepted, provided m_bReceiveActive is set. With call waiting off, each page waits.
    if (waiting == 0 || (!pageFocused && m_iReceivePriority < priority) || (pageFocused && !m_bReceiveActive) ||
        (pageFocused && talking < priority)) {
        TALK_INFO("Refuse incoming call.(Callwaiting[%d]/CallInPriority[%d]/TalkingPriority[%d])\n", waiting,
                  priority, talking);
        return 1;
    }
    sm->ExitSession(IsFinishedRoutine);
    return 0;
}

bool CMulticastPage::ReceiveCallInPage(PAGING_PARAM_T* page) {
    if (!page) {
        TALK_INFO("Not Multicast Paging Call In!\n");
        return false;
    }
    // A page this phone sends to a group it also listens to would otherwise come back as a
    // received one. The sender field is read with a bound in case it has no terminator.
    if (WanIP("0.0.0.0") == std::string(page->senderIP, strnlen(page->senderIP, sizeof page->senderIP))) {
        TALK_INFO("Multicast Paging Call From Oneself!\n");
        return false;
    }
    page->direction = 1;
    PrintPage(page);
    int priority = GetPriorityByIP(page->multicastIP, page->multicastPort);
    if (priority < 1 || priority > kMaxListen) {
        TALK_INFO("CMulticastPage: Invalid Paging Priority !\n");
        return false;
    }
    int ret = CheckRecvCondition(priority);
    TALK_INFO("Check recv ret [%d].\n", ret);
    if (ret == 1) {
        // One waiting copy per group: a repeated start refreshes it in place.
        bool replaced = false;
        for (auto* n = m_listWait.begin(); n != m_listWait.end() && !replaced; n = n->next)
            if (SameGroup(*n->value, *page)) {
                *n->value = *page;
                replaced = true;
            }
        // The record belongs to the caller, so the queue gets its own copy.
        if (!replaced) m_listWait.push_back(new PAGING_PARAM_T(*page));
    }
    if (ret != 0) return false;

    RECPage_Info* entry = FindListen(priority);
    char group[64];
    snprintf(group, sizeof group, "%s:%d", page->multicastIP, page->multicastPort);
    CCallInfo* call = new CCallInfo;
    // FindPageSession later uses this id to find the session when the page ends.
    call->m_iCallId = priority;
    call->m_eCallType = CT_MULTICAST;
    call->m_tRemoteInfo.m_strName = group;
    call->m_tRemoteInfo.m_strDisplayName = entry && !entry->strLabel.IsEmpty() ? (const char*)entry->strLabel : group;
    CSingleSession* session = new CSingleSession;
    CSessionManager* sm = CSessionManager::GetInstance();
    // Other talks are held before the page joins the session list, so the new session is not among
    // those held.
    sm->HoldAllSession(nullptr);
    if (!sm->AddSession(session, nullptr)) {
        TALK_INFO("Call income priority(%d), but can't add it, Ignor\n", priority);
        // No session has taken the call record yet, so it is freed here.
        delete call;
        return false;
    }
    TALK_INFO("TalkLogic: Call Income in priority(%d).\n", priority);
    SetPageVoiceParam(call, page);
    PrintPage(call->m_pPageParam);
    return PlayPage(session, call);
}

bool CMulticastPage::PlayPage(CSingleSession* session, CCallInfo* call) {
    // The call record is the caller's until EnterRoutine accepts it, so a refusal deletes it here
    // and then ends the session.
    if (!session->EnterRoutine(ROUTINE_TALKING, call, nullptr, true)) {
        delete call;
        session->ExitSession(false, true);
        return false;
    }
    CSessionManager::GetInstance()->SetFocusSession(session);
    if (CBaseRoutine* routine = session->GetRoutine()) {
        // The paging stream is opened before the routine starts its talk, which exchanges audio
        // with it over the ports set in SetPageVoiceParam.
        StartPagingTalk(call->m_pPageParam);
        routine->StartTalk(call);
        voice_PlayTone(TONE_PAGING, 500, CHANNEL_AUTO, 1);
    }
    CTalklogicManager::GetInstance()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

CSingleSession* CMulticastPage::FindPageSession(int callId) {
    // Conferences and ordinary calls are passed over, and the first page with the id is returned.
    for (CBaseSession* s : CSessionManager::GetInstance()->GetSessionList()) {
        auto* single = dynamic_cast<CSingleSession*>(s);
        if (single && single->BeMulticastPage() && single->GetMulticastPriority() == callId) return single;
    }
    return nullptr;
}

bool CMulticastPage::BreakOffCallInPage(PAGING_PARAM_T* page) {
    if (!page) {
        TALK_INFO("Not Multicast Paging Call In!\n");
        return false;
    }
    // The queued copy goes first, even if nothing is playing, or RestartWaitPage could later start
    // a page that has already ended.
    for (auto* n = m_listWait.begin(); n != m_listWait.end(); n = n->next)
        if (SameGroup(*n->value, *page)) {
            delete n->value;
            m_listWait.erase(n);
            break;
        }
    page->direction = 1;
    int priority = GetPriorityByIP(page->multicastIP, page->multicastPort);
    // Priority 0 is no listened group: a page this phone sends is never ended so.
    CSingleSession* session = priority > 0 ? FindPageSession(priority) : nullptr;
    if (!session) {
        TALK_INFO("[TALK]::Paging: ERROR--CallID[%d]\n", priority);
        return false;
    }
    // Set before the exit, because PagingTalkSwitch reads the stop kind from the call record when
    // it stops the stream.
    session->GetCallInfo()->m_eStopPageType = STOPPAGE_0;
    session->ExitSession(false, true);
    CTalklogicManager::GetInstance()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

bool CMulticastPage::RestartWaitPage() {
    // The count is taken once, since a page refused again goes back to the end of the queue. With
    // A and B waiting, A may play and B be requeued, and the loop still ends after two tries. The
    // size is checked as well because the queue may shrink meanwhile.
    for (int n = m_listWait.size(); n > 0 && m_listWait.size() > 0; --n) {
        PAGING_PARAM_T* page = m_listWait.begin()->value;
        // Taken off before the try; otherwise ReceiveCallInPage would match this same record as
        // the waiting copy, and the delete below would leave a dead pointer in the list.
        m_listWait.erase(m_listWait.begin());
        ReceiveCallInPage(page);
        delete page;
    }
    return true;
}

void CMulticastPage::ClearWaitList() {
    for (auto* n = m_listWait.begin(); n != m_listWait.end(); n = n->next) delete n->value;
    m_listWait.clear();
}

// ---- pages sent

bool CMulticastPage::CallPageOut(const std::string& label, const std::string& address, CDssKeyBindSession* key) {
    TALK_INFO("Call Paging Number [%s]\n", address.c_str());
    // Both this check and the network check come before any allocation, so these refusals have
    // nothing to undo.
    if (address.empty() || !BeMulticastIP(address.c_str())) return false;
    if (!netIsNetworkReady()) {
        TALK_INFO("Paging CallOut Failed (network unavailable)!! \n");
        return false;
    }
    CCallInfo* call = new CCallInfo;
    CSingleSession* session = new CSingleSession;
    // Bound first: a refused session takes its binding with it.
    if (key) CDsskeyBindManager::GetInstance()->AddBinder(session, key, false);
    CSessionManager* sm = CSessionManager::GetInstance();
    if (!sm->AddSession(session, nullptr)) {
        delete call;
        return false;
    }
    // Below every listen index, so an end event for a listened group cannot match a sent page.
    call->m_iCallId = 0;
    call->m_eCallType = CT_MULTICAST;
    // Must be set before SetPageVoiceParam, which has the group's IP and port parsed from this
    // name.
    call->m_tRemoteInfo.m_strName = address;
    call->m_tRemoteInfo.m_strDisplayName = label.empty() ? address : label;
    SetPageVoiceParam(call, nullptr);
    return PlayPage(session, call);
}

bool CMulticastPage::CallPageOutByKey(CDssKey* key) {
    auto* bindable = dynamic_cast<CDssKeyBindSession*>(key);
    // A key that cannot bind a session gives null here and places no page.
    if (!bindable) return false;
    return CallPageOut(bindable->GetLabel(), bindable->GetCallOutNumber(), bindable);
}

void CMulticastPage::SetPageVoiceParam(CCallInfo* call, PAGING_PARAM_T* page) {
    VOICE_PARAM& v = call->m_tVPMParam;
    memset(&v, 0, sizeof v);
    PutText(v.szLocalIP, WanIP("0.0.0.0").c_str());
    // Voice and paging library meet on the loopback address, each with its own port pair. If the
    // counter stands at 10000, voice gets 10000 with RTCP 10001 and its peer gets 10002 with
    // 10003.
    int first = GetRtpPort();
    v.iAudioLocalPort = first;
    v.iVideoLocalPort = 0;
    v.iAudioLocalRtcpPort = first + 1;
    v.iVideoLocalRtcpPort = 1;
    PutText(v.szAudioRemoteIP, "127.0.0.1");
    int second = GetRtpPort();
    v.iAudioRemotePort = second;
    v.iVideoRemotePort = 0;
    v.iAudioRemoteRtcpPort = second + 1;
    v.iVideoRemoteRtcpPort = 1;
    const char* codec = m_szPayloadType;
    if (page) {
        // A received page may carry only the payload number. The name is filled into the page
        // itself, so that SetMultiPageParam copies it along.
        if (!page->codec[0]) PutText(page->codec, GetCodecNameByID(page->payload));
        codec = page->codec;
    }
    v.iAudioEncodePayload = v.iAudioDecodePayload = GetCodecIDByName(codec);
    PutText(v.szAudioEncodeCodec, codec);
    PutText(v.szAudioDecodeCodec, codec);
    v.iDtmfPayload = m_iDTMFPayload;
    TALK_INFO("Paging voice: local %s:%d codec %s(%d) remote %s:%d dtmf %d\n", v.szLocalIP, v.iAudioLocalPort,
              v.szAudioEncodeCodec, v.iAudioEncodePayload, v.szAudioRemoteIP, v.iAudioRemotePort, v.iDtmfPayload);
    SetMultiPageParam(call, page, first, second);
}

void CMulticastPage::SetMultiPageParam(CCallInfo* call, const PAGING_PARAM_T* page, int firstPort, int secondPort) {
    // Allocated once and zeroed; a later call reuses the record, and the call holds the pointer.
    if (!call->m_pPageParam) call->m_pPageParam = new PAGING_PARAM_T();
    PAGING_PARAM_T& r = *call->m_pPageParam;
    if (page) {
        r = *page;
        // For a received page localPort is the voice side's own port; for a sent page, below, it
        // is the port voice sends to.
        r.localPort = firstPort;
        r.secondLocalPort = secondPort;
    } else {
        r.direction = 0;
        r.payload = GetCodecIDByName(m_szPayloadType);
        PutText(r.codec, m_szPayloadType);
        // Borrowed only to split the address; its receive direction is not copied, so direction
        // stays 0 for sending.
        PAGING_PARAM_T group = ListenRecord(call->m_tRemoteInfo.m_strName.c_str());
        memcpy(r.multicastIP, group.multicastIP, sizeof r.multicastIP);
        r.multicastPort = group.multicastPort;
        r.localPort = secondPort;
    }
    PutText(r.localIP, WanIP("127.0.0.1").c_str());
}

// ---- streaming

void CMulticastPage::PrintPage(const PAGING_PARAM_T* page) {
    if (!page) return;
    TALK_INFO("Paging paging_in:%d,%d,%s\n", page->direction, page->payload, page->codec);
    TALK_INFO("Paging local_ip_address %s:%d\n", page->localIP, page->localPort);
    TALK_INFO("Paging remoteIp:udpPort %s:%d\n", page->multicastIP, page->multicastPort);
    TALK_INFO("Paging request_ip_address:%s\n", page->senderIP);
}

bool CMulticastPage::StartPagingTalk(PAGING_PARAM_T* page) {
    if (!page) return false;
    PrintPage(page);
    // The library returns 0 on success, which becomes true here; StopPagingTalk does the same.
    return paging_start(page) == 0;
}

bool CMulticastPage::StopPagingTalk(PAGING_PARAM_T* page, STOPPAGE kind) {
    if (!page) return false;
    PrintPage(page);
    return paging_stop(page, kind) == 0;
}

bool CMulticastPage::PagingTalkSwitch(int callId, bool start) {
    TALK_INFO("CMulticastPage::PagingTalkSwitch: iCallID[%d], bStart[%d]\n", callId, start ? 1 : 0);
    CSingleSession* session = FindPageSession(callId);
    CCallInfo* call = session ? session->GetCallInfo() : nullptr;
    // False means there is no page with this id or it has no paging record; the library's own
    // results are not passed on.
    if (!call || !call->m_pPageParam) return false;
    if (start) {
        StartPagingTalk(call->m_pPageParam);
        return true;
    }
    // A sent page is always stopped with STOPPAGE_0, while a received one keeps the kind already
    // stored in its call record.
    if (session->BePageOut()) call->m_eStopPageType = STOPPAGE_0;
    StopPagingTalk(call->m_pPageParam, call->m_eStopPageType);
    // Comes after the stop, so this page's stream has been told to end before other talks resume;
    // the session id tells which one is stopping.
    CSessionManager::GetInstance()->RestartOtherTalkPaging(session->GetSessionID());
    return true;
}
