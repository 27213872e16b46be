// The appearance states of one shared-line account, applied from its
// call-info texts.
#pragma once

#include "DssKey/dsskey_types.h"
#include "RIRLib.h"

class CDssKeyLine;
class CSingleSession;

namespace sca {

struct SCA_Info {
    int index = 0;
    RIR_StringHelper::chReferenceStringT<char> display;
    RIR_StringHelper::chReferenceStringT<char> uri;
    BLF_STATUS_CODE status = CN_BLA_STATUS_UNKOWN;
};

// Caller data kept for an appearance.
struct SCA_CallIn_Info {
    int index = 0;
    RIR_StringHelper::chReferenceStringT<char> display;
    RIR_StringHelper::chReferenceStringT<char> uri;
};

// Priority of a status (lower wins) and the light type of its lamp; a
// held-private appearance gets the light type of a call of this phone.
int SCAStatusPriority(int status);
int SCAStatusLightType(int status);

class CSCAStatusManager {
public:
    CSCAStatusManager() = default;
    ~CSCAStatusManager();
    CSCAStatusManager(const CSCAStatusManager&) = delete;
    CSCAStatusManager& operator=(const CSCAStatusManager&) = delete;

    void InitBSSCAManager(int account);
    // Replaces the states by those of the text (size bytes, ended at its
    // first NUL), then the lamps and an open status menu of the account
    // follow; false for an empty text.
    bool ParseSCANotify(const char* text, size_t size);
    BLF_STATUS_CODE GetStatusByIndex(int index) const;
    int GetFirstFreeIndex();
    void SetFreeIndex(int index);
    void SetStatus2Array(int index, BLF_STATUS_CODE status);
    BLF_STATUS_CODE GetHighSCAStatus() const;
    bool BeShowSharedCalls() const;
    const SCA_Info* GetScaInfoByIndex(int index) const;
    const SCA_Info* GetFirstInfoByStatus(BLF_STATUS_CODE status) const;

    // The status of this phone's calls on the account that wins the lamp.
    BLF_STATUS_CODE GetHighSCAStatusInPhone() const;
    // The light type of a status; a held-private appearance not held by a
    // call of this phone (inPhone false) takes the light of the phone's calls.
    int GetLightTypeByStatus(bool inPhone, BLF_STATUS_CODE status) const;
    void LightCtrlSCADsskey(CDssKeyLine* key, BLF_STATUS_CODE status) const;
    void UpDateLightInfo();
    CSingleSession* GetSessionBySCAStatus(BLF_STATUS_CODE status) const;
    bool IsSessionExistBySCAAccount() const;
    void ProcessCallParkNotif(bool parked) const;

    // Caller data per appearance.
    void AddCallInInfo(int index, const RIR_StringHelper::chReferenceStringT<char>& display,
                       const RIR_StringHelper::chReferenceStringT<char>& uri);
    // With remove the entry leaves the list and the caller owns it.
    SCA_CallIn_Info* GetCallInInfoByIndex(int index, bool remove);
    // Keeps the caller data of the listed appearances only.
    void UpDateCallInList();

    int Account() const { return m_iAccount; }
    int AppearanceNum() const { return m_iAppearanceNum; }
    const RIR_ListHelper::chObjList_dynamic<SCA_Info*, 16>& Listed() const { return m_listScaInfo; }
    BLF_STATUS_CODE CurrentStatus() const { return m_eCurrentStatus; }
    void SetCurrentStatus(BLF_STATUS_CODE status) { m_eCurrentStatus = status; }

private:
    void ClearListed();
    void ClearCallIn();
    void Grow();
    CSingleSession* SessionAt(int index) const;

    int m_iAccount = -1;
    int m_iAppearanceNum = 0;
    BLF_STATUS_CODE* m_peAppearanceStatus = nullptr;
    RIR_ListHelper::chObjList_dynamic<SCA_Info*, 16> m_listScaInfo;
    RIR_ListHelper::chObjList_dynamic<SCA_CallIn_Info*, 16>* m_pCallInList = nullptr;
    BLF_STATUS_CODE m_eCurrentStatus = CN_BLA_STATUS_UNKOWN;
};

}  // namespace sca
