// The owner of every account: loading, the default account, registration,
// network, configuration and voice-mail messages, and look-ups for the rest
// of the system. Runs on "app_Dalmor" only.
//
// Pointers handed out point into the account list and stay valid for the
// account's life (call records, DSS keys and shared call appearance keep
// them for a call's life): a reload fills the element in place and sorting
// relinks nodes without moving them. Only three calls end accounts:
// EraseAccountById, EraseAllAccount and LoadAllLineAccount (every account).
#pragma once

#include <list>
#include <string>

#include "Account.h"
#include "rir/rir_msg.h"

struct sipua_user_info_t;

class CAccountManager {
public:
    static CAccountManager* GetInstance();

    int InitializeObject();
    void UninitializeObject();
    void SwitchDefaultAccount(bool on);
    bool RegisterMsg();

    bool LoadAllLineAccount();
    bool LoadLineAccountById(int id);
    bool EraseAccountById(int id);
    bool EraseAllAccount();
    bool RefreshLineStateById(int id);
    bool RefreshAllLineState();
    bool CheckNetworkStatus();
    bool LineStateChange(int id, LINE_STATE state, const char* text);

    // Message handlers.
    int OnNetworkStateChange(msgObject& msg);
    int OnLineStateChange(msgObject& msg);
    int OnLineConfigChange(msgObject& msg);
    int OnNewVoiceMessage(msgObject& msg);
    int OnWriteAccountState(msgObject& msg);
    int OnGetAccountState(msgObject& msg);
    int OnServerChange(msgObject& msg);

    // The default account.
    CAccount* GetDefaultAccount();
    int GetDefaultAccountID() const { return m_iDefaultAccountId; }
    bool SetDefaultAccount(CAccount* account);
    bool SetDefaultAccount(int id);
    bool SaveDefaultAccount(int id);
    void NotifyDefaultAccountChanged();

    int GetMaxAccountNum(bool lessOne) const { return lessOne ? m_iMaxAccountNum - 1 : m_iMaxAccountNum; }
    int GetLastVMailAccountId() const { return m_iLastVMailAccountId; }
    int GetUsableAccountCount();

    // Look-ups; null when nothing matches.
    CAccount* GetUsableAccount(bool skipDefault);
    CAccount* GetAccountByAccountId(int id);
    CAccount* GetAccountBySIPName(const char* user, const char* server);
    CAccount* GetAccountByServerName(const char* server);
    CAccount* GetAccountByFullName(const char* fullName);
    CAccount* GetAccountByUserInfo(const sipua_user_info_t* info);
    CAccount* GetDirectIPAccount();
    CAccount* GetNoEmptyServerAccount();
    int GetHotelingAccountId();
    int GetACDAccountId();
    bool IsAllAccountDisable();
    bool IsAllowIPCall();
    bool GetAccountList(std::list<CAccount>& out, bool skipSpecial);
    int GetAccountNum(bool skipSpecial);
    bool GetValidAccountList(std::list<CAccount>& out);

    bool AutoSetAccount();
    bool EmptyAccountById(int id);
    bool EmptyAllAccount();
    void ProcessAccountDeviceTip();
    void PrintAllAccountInfo();

private:
    CAccountManager();
    CAccountManager(const CAccountManager&) = delete;
    CAccountManager& operator=(const CAccountManager&) = delete;

    CAccount* FindById(int id);
    // Every change of the list goes through these, so the default reference
    // and the usable count never outlive what they describe.
    void EraseElement(std::list<CAccount>::iterator it);
    void ClearList();
    void SetState(CAccount& account, LINE_STATE state);

    std::list<CAccount> m_listAccount;
    CAccount* m_pDefaultAccount;
    int m_iDefaultAccountId;
    int m_iMaxAccountNum;
    int m_iLastVMailAccountId;
    int m_iUsableAccountCount;
};
