// Forward stores: phone-wide (configuration keys) and per account
// ("/config/user/user.ini" [Account0..5]).
#pragma once

#include <string>

#include "FWDData.h"
#include "fwd_dnd_lines.h"
#include "rir/rir_registry.h"

class CBaseFWD : protected CLineSet {
public:
    CBaseFWD() = default;
    virtual ~CBaseFWD() = default;
    virtual int ReloadConfig() = 0;
    virtual int Off(int line, int save) = 0;
    virtual int ProcessFWDKeyPress() = 0;
    virtual CFWDData* GetFwdData(int line) = 0;
    virtual int SaveForwardData(int line) = 0;
    virtual int SendSyncStatusEx(int types, int from, int to, int force) = 0;

    int GetForwardType(int line);
    FWDElem* GetFWDELemData(int line, ForwardType kind);
    const char* GetForwardTarget(int line, ForwardType kind);
    int SyncForwardData(int line, ForwardType kind, int on, const std::string& target, int delay);
    int SendSyncStatus(int types, int line, int force);
    int RemoveSyncStatus(int types, int line);
};

class CGlobalFWD : public CBaseFWD {
public:
    int ReloadConfig() override;
    int Off(int line, int save) override;
    int ProcessFWDKeyPress() override;
    CFWDData* GetFwdData(int) override { return &m_data; }
    int SaveForwardData(int line) override;
    int SendSyncStatusEx(int types, int from, int to, int force) override;
    // Restores the kinds last saved ("ForwardTypeLastSaved").
    int On();
    void LoadForwardElem(ForwardType kind, CFWDData& data);
    void SaveForwardElem(ForwardType kind, CFWDData& data);

private:
    CFWDData m_data;
};

class CAccountFWD : public CBaseFWD {
public:
    CAccountFWD();
    ~CAccountFWD() override;
    CAccountFWD(const CAccountFWD&) = delete;
    CAccountFWD& operator=(const CAccountFWD&) = delete;
    int ReloadConfig() override;
    int Off(int line, int save) override;
    int ProcessFWDKeyPress() override;
    CFWDData* GetFwdData(int line) override;
    int SaveForwardData(int line) override;
    int SendSyncStatusEx(int types, int from, int to, int force) override;
    static std::string GetFWDKeyName(ForwardType kind, FWD_KEY_TYPE key);
    static std::string GetFWDComKeyName(FWD_KEY_TYPE key);
    void LoadForwardElem(ForwardType kind, CFWDData& data, RIR_RegistryHelper::regSection* ini);
    int SaveForwardElem(ForwardType kind, CFWDData& data, RIR_RegistryHelper::regSection* ini);

private:
    CFWDData* m_pData;
};
