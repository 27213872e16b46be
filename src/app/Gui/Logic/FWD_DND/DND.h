// DND state and its two stores: phone-wide (one state for every account)
// and per account ("/config/user/user.ini" [DNDAccount0..5]).
#pragma once

#include "CommonUnits/FeatureCode.h"
#include "fwd_dnd_lines.h"

class CDNDData {
public:
    // Null codes are kept; 1 when anything changed.
    int SetDNDData(int on, const char* onCode, const char* offCode);
    // The due sends of the types (server sync, feature code, action URL, in
    // that order) for one line; remove clears each sent type from pending.
    int SendSyncStatus(int types, int line, int force, int remove);
    int SendFeatureSync(int line);
    int SendFeatureCode(int line);
    int SendActionURL(int line);
    void AddSyncSendTypes(int types) { m_iPending |= types; }
    void RemoveSyncSendTypes(int types) { m_iPending &= ~types; }

    int m_iOn = 0;
    bool m_bChanged = false;
    CCodeInfo m_codes;
    int m_iPending = 0;
};

class CBaseDND : protected CLineSet {
public:
    CBaseDND() = default;
    virtual ~CBaseDND() = default;
    virtual int ReloadConfig() = 0;
    virtual int Switch(int line, int on, int save) = 0;
    virtual int SendSyncStatus(int types, int line, int force);
    virtual int SyncDNDData(int line, int on);
    virtual int ProcessDNDKeyPress() = 0;
    virtual CDNDData* GetDNDData(int line) = 0;
    virtual int SaveDNDData(int line) = 0;
    virtual int SendSyncStatusEx(int types, int from, int to, int force) = 0;

    int IsDNDOn(int line);
    int Off(int line, int save) { return Switch(line, 0, save); }
    int RemoveSyncStatus(int types, int line);
};

class CGlobalDND : public CBaseDND {
public:
    int ReloadConfig() override;
    int Switch(int line, int on, int save) override;
    int ProcessDNDKeyPress() override;
    CDNDData* GetDNDData(int) override { return &m_data; }
    int SaveDNDData(int line) override;
    int SendSyncStatusEx(int types, int from, int to, int force) override;

private:
    CDNDData m_data;
};

class CAccountDND : public CBaseDND {
public:
    CAccountDND();
    ~CAccountDND() override;
    CAccountDND(const CAccountDND&) = delete;
    CAccountDND& operator=(const CAccountDND&) = delete;
    int ReloadConfig() override;
    int Switch(int line, int on, int save) override;
    int ProcessDNDKeyPress() override;
    CDNDData* GetDNDData(int line) override;
    int SaveDNDData(int line) override;
    int SendSyncStatusEx(int types, int from, int to, int force) override;

private:
    CDNDData* m_pData;
};
