// The record of one call leg, shared with the DSS-key and shared-line libraries.
#pragma once

#include <string>

#include "msgdefs/paging_param.h"
#include "msgdefs/sip_records.h"
#include "msgdefs/voice_param.h"
#include "rir/rir_types.h"

// Holds what is known of one call leg: its account, remote party, media parameters, hold and
// recording flags, and screen rectangles. A record starts without an account or call id; call out
// supplies both, and a session then carries the record through the routine states. Most fields are
// public and changed directly by the code that handles the call, while the methods cover lookups
// and steps that touch several fields. CallLogAddItemData is a separate plain copy of the values
// for the call log.
class CAccount;
class CBaseSession;

struct SipUserInfo {
    std::string m_strName;
    std::string m_strDisplayName;
    std::string m_strServer;

    // The comparison is exact, so a difference in case alone makes two parties unequal.
    bool operator==(const SipUserInfo& o) const {
        return m_strName == o.m_strName && m_strDisplayName == o.m_strDisplayName && m_strServer == o.m_strServer;
    }
};

enum CALL_TYPE {
    CT_UNKNOWN = 0,
    CT_OUTGOING = 1,
    CT_INCOMING = 2,
    CT_MISSCALL = 3,
    CT_FORWARDCALL = 4,
    CT_MULTICAST = 5,
    CT_PARK_NOTIFY = 6,
};

// Call out enters ROUTINE_BLACONNECTING for a shared line, ROUTINE_CONNECTING once the invite is
// sent and ROUTINE_FINISHED when it is refused.
enum ROUTINE_STATE : int {
    ROUTINE_UNKNOWN = 0,
    ROUTINE_PREDIAL = 1,
    ROUTINE_DIALING = 2,
    ROUTINE_PRETRAN = 3,
    ROUTINE_CONNECTING = 4,
    ROUTINE_RINGBACK = 5,
    ROUTINE_RINGING = 6,
    ROUTINE_TALKING = 7,
    ROUTINE_FINISHED = 8,
    ROUTINE_CONNECT_CONF = 9,
    ROUTINE_NETWORKCONF_CONNECT = 10,
    ROUTINE_NETWORKCONF = 11,
    ROUTINE_BLACONNECTING = 12,
    ROUTINE_AUTOREDIAL = 13,
    ROUTINE_RECALL = 14,
    ROUTINE_RETRIEVE_PARK = 15,
    ROUTINE_PARK_NOTIFY = 16,
    ROUTINE_17 = 17,
    ROUTINE_18 = 18,
};

enum TALK_CALLOUT_TYPE { TCT_NORMAL = 0, TCT_PICKUP = 1 };

class CCallInfo {
public:
    CCallInfo();
    ~CCallInfo();
    // The destructor frees the page parameters and removes a downloaded picture, so a copy would
    // do both twice.
    CCallInfo(const CCallInfo&) = delete;
    CCallInfo& operator=(const CCallInfo&) = delete;

    int GetAccountID() const;
    std::string GetAccountRing() const;
    std::string GetContactRing() const;
    int GetBLAType() const;
    int GetConfType() const;
    bool IsTLSEncrypt() const;
    bool IsSRTPEncrypt() const;
    bool IsHDTalking() const;
    void SetCallDuration(int seconds);
    void SetCallerImageURL(const char* url) { m_strCallerImageURL = url ? url : ""; }
    std::string GetCallerImageURL() const { return m_strCallerImageURL; }
    void SetOriginalRemoteInfo();
    bool SetRemoteInfo(const sipua_user_info_t* party, bool flag);
    void SetContactInfo(bool flag);
    void SendActionURL(int event, CBaseSession* session);
    void SendHoldMsg(bool hold);
    bool SetVideoPhoneContact();
    void SetVPMParam();
    void SetVideoPositionToVPMParam();

    // Drawn at random by FormatAccountAndNumber for outgoing calls.
    int m_iCallId = -1;
    ROUTINE_STATE m_eStateOfRoutine = ROUTINE_UNKNOWN;
    // Not owned. The getters fall back to -1, 0, false or empty text while it is null.
    CAccount* m_pSipAccount = nullptr;
    // The account first asked for, set when it was unusable and the call moved to the direct IP
    // account. It can be null.
    CAccount* m_pAskedAccount = nullptr;
    CALL_TYPE m_eCallType = CT_UNKNOWN;
    SipUserInfo m_tRemoteInfo;
    SipUserInfo m_tOriginalRemoteInfo;
    // Zeroed by the constructor, as it has no initialiser here.
    VOICE_PARAM m_tVPMParam;
    bool m_bLocalHold = false;
    bool m_bHeld = false;
    int m_iTalkState = 0;  // 0 talking, 1 held here, 2 held by the far end
    bool m_bEarlyMedia = false;
    bool m_bTalkStart = false;
    int m_tStartTime = 0;
    int m_iDuration = 0;
    bool m_bWriteCallLog = true;
    int m_iRecordKey = -1;
    int m_iURLRecordKey = -1;
    bool m_bRecording = false;
    bool m_bURLRecording = false;
    bool m_bURLRecordPending = false;
    int m_iURLRecordTip = 0;
    // Values from 1 up are sent in the invite as the appearance index.
    int m_iBLAIndex = 0;
    bool m_bLineSeized = false;
    bool m_bUseSharedLine = true;
    bool m_bSilentAnswer = false;
    bool m_bIntercom = false;
    bool m_bAddToNetworkConf = false;
    bool m_bConfWhenEstablished = false;
    bool m_bPreviewMedia = false;
    // Owned by the record and deleted with it.
    PAGING_PARAM_T* m_pPageParam = nullptr;
    STOPPAGE m_eStopPageType = STOPPAGE_2;
    TALK_CALLOUT_TYPE m_eTalkCallOutType = TCT_NORMAL;
    bool m_bPickupFailed = false;
    bool m_bVoiceHold = false;
    // The number in full while m_tRemoteInfo carries the form with the password hidden. Empty when
    // password dialling is off.
    std::string m_strRealNumber;
    bool m_bSecondRingback = false;
    std::string m_strPreDTMF;
    int m_iVideoFlag = -1;
    std::string m_strRemotePhoto;
    bool m_bNetworkSetup = false;
    bool m_bVideoPhone = false;
    bool m_bLocalVideo = true;
    chRect m_rcRemoteVideo{0, 70, 480, 430};
    chRect m_rcLocalVideo{608, 58, 800, 202};
    bool m_bFarMute = false;
    std::string m_strCallerImageURL;
    // 2 once the number has matched a door phone entry.
    int m_iDoorPhoneKind = 0;
};

// The entry handed to the GUI's call log when a call ends.
struct CallLogAddItemData {
    int m_eCallType;
    int m_tStartTime;
    int m_iDuration;
    std::string m_strLocalUser;
    std::string m_strLocalServer;
    std::string m_strRemoteNumber;
    std::string m_strRemoteServer;
    std::string m_strRemoteDisplayName;
    std::string m_strForwardNumber;
    std::string m_strForwardServer;
    std::string m_strForwardDisplayName;

    // The integers have no initialisers, so a new entry is unset until Reset has run.
    CallLogAddItemData() { Reset(); }
    void Reset();
};
