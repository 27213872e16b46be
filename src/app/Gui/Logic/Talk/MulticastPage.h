// Multicast paging: the groups the phone listens to, pages sent and received
// as talk sessions of call type 5, and pages that wait for their turn.
#pragma once

#include <string>

#include "CallInfo.h"
#include "QPList.h"
#include "RIRLib.h"
#include "msgdefs/paging_param.h"
#include "rir/rir_msg.h"

class CDssKey;
class CDssKeyBindSession;
class CSingleSession;

// One listened group: priority index 1..10, label, "IP:port".
struct RECPage_Info {
    int iIndex = 0;
    RIR_StringHelper::chReferenceStringT<char> strLabel;
    RIR_StringHelper::chReferenceStringT<char> strAddress;
};

class CMulticastPage {
public:
    static CMulticastPage* GetInstance();
    ~CMulticastPage();
    CMulticastPage(const CMulticastPage&) = delete;
    CMulticastPage& operator=(const CMulticastPage&) = delete;

    int InitInfo();
    void InitListenInfo();
    void OnNetworkChange(bool ready);

    bool CallPageOut(const std::string& label, const std::string& address, CDssKeyBindSession* key);
    // A paging key: its label and the group it calls, the key bound to the page.
    bool CallPageOutByKey(CDssKey* key);
    bool ReceiveCallInPage(PAGING_PARAM_T* page);
    bool BreakOffCallInPage(PAGING_PARAM_T* page);
    bool RestartWaitPage();
    bool PagingTalkSwitch(int callId, bool start);
    bool StartPagingTalk(PAGING_PARAM_T* page);
    bool StopPagingTalk(PAGING_PARAM_T* page, STOPPAGE kind);

    static bool BeMulticastIP(const char* text);
    static int GetCodecIDByName(const char* name);
    static const char* GetCodecNameByID(int id);
    int GetRtpPort();
    int GetPriorityByIP(const char* ip, int port) const;
    // 0 plays now, 1 waits, 2 is refused.
    int CheckRecvCondition(int priority);
    void ClearWaitList();

    const QPList<RECPage_Info*>& GetListenList() const { return m_listListen; }
    const QPList<PAGING_PARAM_T*>& GetWaitList() const { return m_listWait; }

    // The library's record from a message's extra data: at least its 180
    // bytes, each text ending inside its field.
    static bool ReadRecord(const void* data, int size, PAGING_PARAM_T& out);
    // PHONE_MSG_LISTEN_MULTICAST, the paging configuration, the network.
    static int OnListenMsg(msgObject& msg);
    static int OnConfigChange(msgObject& msg);
    static int OnNetworkMsg(msgObject& msg);

private:
    CMulticastPage() = default;
    void ChangeListen(int index);
    void Listen(const char* address, bool on);
    RECPage_Info* FindListen(int index) const;
    // A page session by its call id, among pages only.
    static CSingleSession* FindPageSession(int callId);
    // The added session talks the page: routine, focus, streaming, tone, screen.
    bool PlayPage(CSingleSession* session, CCallInfo* call);
    void SetPageVoiceParam(CCallInfo* call, PAGING_PARAM_T* page);
    void SetMultiPageParam(CCallInfo* call, const PAGING_PARAM_T* page, int firstPort, int secondPort);
    static void PrintPage(const PAGING_PARAM_T* page);

    int m_iNextRtpPort = 0;
    int m_iMinRtpPort = 0;
    int m_iMaxRtpPort = 0;
    int m_iDTMFPayload = 0;
    int m_iReceivePriority = 0;
    bool m_bReceiveActive = false;
    char m_szPayloadType[16] = {};
    QPList<RECPage_Info*> m_listListen;
    QPList<PAGING_PARAM_T*> m_listWait;
};
