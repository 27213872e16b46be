// The call feature pages: advanced call features, auto answer per line (with
// its status icon), call waiting with its codes, intercom and forward of
// international calls.
#pragma once

#include <list>
#include <string>

#include "PageController.h"
#include "rir/rir_msg.h"

struct AdvancedCallFeatureCallCompletionData {
    bool m_bCallCompletionOn = false;
};
struct AdvancedCallFeatureAutoRedialData {
    bool m_bAutoRedialOn = false;
    int m_nRedialInterval = 0;
    int m_nRedialTimes = 0;
};
struct AdvancedCallFeatureHotlineData {
    std::string m_strHotlineNumber;
    int m_nHotlineDelay = 0;
};
struct AdvancedCallFeatureGeneralData {
    int m_nKeyAsSend = 0;
    bool m_bSaveCallLogOn = false;
};

struct AccountData {
    std::string m_strName;
    int m_nAccountId;

    AccountData() { Reset(); }
    AccountData(const AccountData& o) : m_strName(o.m_strName), m_nAccountId(o.m_nAccountId) {}
    AccountData& operator=(const AccountData&) = default;
    void Reset() {
        m_strName.clear();
        m_nAccountId = -1;
    }
};

struct AccountItemListData {
    std::list<AccountData> m_listAccount;
};

struct AutoAnswerData {
    bool m_bAutoAnswer[6];
    int m_nLineIndex;

    AutoAnswerData() { Reset(); }
    void Reset() {
        for (bool& b : m_bAutoAnswer) b = false;
        m_nLineIndex = -1;
    }
    bool operator==(const AutoAnswerData& o) const {
        for (int i = 0; i < 6; ++i)
            if (m_bAutoAnswer[i] != o.m_bAutoAnswer[i]) return false;
        return m_nLineIndex == o.m_nLineIndex;
    }
};

struct CallWaitingData {
    bool m_bOn;
    bool m_bPlayTone;
    std::string m_strOnCode;
    std::string m_strOffCode;

    CallWaitingData() { Reset(); }
    void Reset() {
        m_bOn = m_bPlayTone = false;
        m_strOnCode.clear();
        m_strOffCode.clear();
    }
    bool operator==(const CallWaitingData& o) const {
        return m_bOn == o.m_bOn && m_bPlayTone == o.m_bPlayTone && m_strOnCode == o.m_strOnCode &&
               m_strOffCode == o.m_strOffCode;
    }
};

struct IntercomData {
    bool m_bAllowed = false;
    bool m_bMute = false;
    bool m_bTone = false;
    bool m_bBarge = false;
};

struct FWDInternationalData {
    bool m_bEnabled = false;
};

namespace NS_SETTING {

class CAdvancedCallFeatureModel {
public:
    bool IsCallCompletionOn() const;
    bool IsAutoRedialOn() const;
    bool IsHistorySaved() const;
    int GetAutoRedialTimes() const;
    int GetAutoRedialInterval() const;
    int GetHotlineDelay() const;
    int GetKeyAsSend() const;
    std::string GetHotlineNumber() const;
    void SetCallCompletion(bool on);
    void SetAutoRedial(bool on);
    void SetHistorySaved(bool on);
    void SetAutoRedialTimes(int times);
    void SetAutoRedialInterval(int interval);
    void SetHotlineDelay(int delay);
    // Stored unchanged, the GUI not told.
    void SetKeyAsSend(int value);
    void SetHotlineNumber(const std::string& number);
};

class CAdvancedCallFeatureController
    : public CPageController<CAdvancedCallFeatureController, CAdvancedCallFeatureModel> {
public:
    void SetCallCompletionData(const AdvancedCallFeatureCallCompletionData& data);
    bool GetCallCompletionData(AdvancedCallFeatureCallCompletionData* data) const;
    void SetAutoRedialData(const AdvancedCallFeatureAutoRedialData& data);
    bool GetAutoRedialData(AdvancedCallFeatureAutoRedialData* data) const;
    void SetHotlineData(const AdvancedCallFeatureHotlineData& data);
    bool GetHotlineData(AdvancedCallFeatureHotlineData* data) const;
    void SetGeneralData(const AdvancedCallFeatureGeneralData& data);
    bool GetGeneralData(AdvancedCallFeatureGeneralData* data) const;
    // The account manager stores the id and keeps the default account.
    void SetDefaultAccount(const int& account);
    // -1 without a default account.
    int GetDefaultAccountID();
    // Appends the usable SIP accounts ("user@server", id); true when the list
    // holds any entry afterwards.
    bool GetValidAccountList(AccountItemListData* list) const;
};

class CAutoAnswerModel {
public:
    // The icon follows when line is the default account; the switch is
    // written always.
    void SetStatusByLineId(int line, bool on);
    bool GetStatusByLineId(int line) const;
    // The auto-answer icon (status 3) by the default account's switch.
    void RefreshStatusIcon() const;
};

// Lives from Setting_Init to Setting_Final; keeps the icon in step with the
// default account (0x848) and the configuration (ST_AUTO_ANSWER, ST_ACCOUNT).
class CAutoAnswerController : public CPageController<CAutoAnswerController, CAutoAnswerModel> {
public:
    CAutoAnswerController();
    ~CAutoAnswerController();
    bool MyInit();

    // Every entry holds the switch of the action's "line_x" line.
    bool GetAutoAnswerDataByClickAction(AutoAnswerData* data, const std::string& action);
    void SetAutoAnswerDataByClickAction(const std::string& action, const AutoAnswerData& data);
    bool GetAutoAnswerData(AutoAnswerData* data);
    void SetAutoAnswerData(const AutoAnswerData& data);
    int OnMyMessage(msgObject& msg);
};

class CCallWaitingModel {
public:
    bool IsOn() const;
    bool IsPlayTone() const;
    std::string GetOnCode() const;
    std::string GetOffCode() const;
    // True when the stored value changed.
    bool SetStatus(bool on);
    bool SetPlayTone(bool on);
    // Each code written when it differs from its own stored value; true when
    // either was written.
    bool SetCode(std::string on, std::string off);
};

class CCallWaitingController : public CPageController<CCallWaitingController, CCallWaitingModel> {
public:
    // The code sender of common units hears of a changed switch or code
    // (ST_CALL_WAITING to "app_Dalmor").
    void SetCallWaitingData(const CallWaitingData& data);
    bool GetCallWaitingData(CallWaitingData* data) const;
};

class CIntercomModel {
public:
    bool IsAllowed() const;
    bool IsMuteOn() const;
    bool IsToneOn() const;
    bool IsBargeOn() const;
    void SetAllowance(bool on);
    void SetMute(bool on);
    void SetTone(bool on);
    void SetBarge(bool on);
};

class CIntercomController : public CPageController<CIntercomController, CIntercomModel> {
public:
    void SetIntercomData(const IntercomData& data);
    bool GetIntercomData(IntercomData* data);
};

class CFWDInternationalModel {
public:
    // On when not 0, as forward reads it.
    bool GetFWDInternationalEnabled() const;
    void SetFWDInternationalEnabled(bool on);
};

class CFWDInternationalController : public CPageController<CFWDInternationalController, CFWDInternationalModel> {
public:
    void SetFWDInternationalData(const FWDInternationalData& data);
    bool GetFWDInternationalData(FWDInternationalData* data) const;
};

}  // namespace NS_SETTING
