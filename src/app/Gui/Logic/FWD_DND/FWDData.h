// The three forward kinds of one scope (the phone, or one account), what
// changed since the last reload and which sends are due.
#pragma once

#include <string>

#include "fwd_dnd_api.h"

// Codes handed to SetForwardElem while loading.
struct Code_Info_s {
    std::string onCode, offCode;
};

// Names of the per-account INI keys of one kind.
enum FWD_KEY_TYPE { FWD_KEY_ENABLE = 0, FWD_KEY_TARGET = 1, FWD_KEY_ON_CODE = 2, FWD_KEY_OFF_CODE = 3, FWD_KEY_TIMEOUT = 4 };

class CFWDData {
public:
    virtual ~CFWDData() = default;
    // Null target, codes or delay are kept; 1 when anything changed.
    int SetForwardElem(ForwardType kind, int on, const char* target, Code_Info_s* codes, const int* delay);
    FWDElem* GetForwardElem(ForwardType kind);
    int GetForwardType() const;
    static int IsValidFWDType(int kind) { return kind == 1 || kind == 2 || kind == 4; }
    int GetChangedType() const { return m_iChangedType; }
    int RemainFwdType();
    void AddSyncSendTypes(int types) { m_iPending |= types; }
    void RemoveSyncSendTypes(int types) { m_iPending &= ~types; }
    int SendSyncStatus(int types, int line, int force, int remove);
    int SendFeatureSync(int line);
    int SendFeatureCode(int line);
    int SendActionURL(int line);

    int m_iChangedType = 0;
    int m_iPrevType = 0;
    int m_iPending = 0;
    FWDElem m_always, m_busy, m_noAnswer;
};

// Multi-forward holder: never available, so forwarding always uses the stores.
class CMultiFWD {
public:
    int IsAvailable() const { return 0; }
    int IsEnabled() const { return IsAvailable() && m_iEnabled; }
    int On(int, const char*) { return 0; }
    int Update(int, const char*) { return 0; }
    void Off() {
        m_iEnabled = 0;
        m_strTarget.clear();
    }
    std::string GetForwardTarget() const { return m_strTarget; }

private:
    int m_iEnabled = 0;
    std::string m_strTarget;
    int m_iKeyIndex = -1;
};
