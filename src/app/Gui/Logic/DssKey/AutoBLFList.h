// The automatic BLF list: every member of every account's BLF list placed on
// a free key, the key files rewritten to match, and the placement undone.
// Everything runs on "app_Dalmor"; the named mutex "DsskeyFile" is held for
// each load-change-save of a key file.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "BLFListParse.h"
#include "QPList.h"
#include "dsskey_types.h"

class CDssKeyModule;
class CDssKey;
class chMutex;

constexpr int kAutoBlfListLines = 18;

class CAutoBLFList {
public:
    static CAutoBLFList* GetInstance();
    ~CAutoBLFList();

    void Init();
    void AutoSetBLFList(int lineId, CBLFListParse* parser);
    void UpdateBlfListDsskey(int force);
    bool AutoUpdateBLFList(CDssKeyModule* set, int& next);
    BLF_DATE* GetBlfListInfo(int n, int& lineId);
    void UnboundBLFlist(int force);
    void ResetBlflistLineKey(int force);
    void ResetBlflistDssKey(CDssKeyModule* set, int force);
    void Clear(int lineId);
    void Release(int lineId);
    bool IsNumberExist(const std::string& user, int lineId);
    static bool SetAttribute(pugi::xml_node node, const char* name, const char* value);

    bool IsNeedUpdate() const { return m_bUpdateLater != 0; }
    void SetUpdateLaterFlag(int on) { m_bUpdateLater = on ? 1 : 0; }
    bool IsNeedUnbound() const { return m_bUnboundLater != 0; }
    void SetUnboundLaterFlag(int on) { m_bUnboundLater = on ? 1 : 0; }

    // The feature's switch at a configuration change: true when the placed
    // keys are to be freed (the feature is on now, was on at the previous
    // change or placed keys since). Remembers the value for the next change.
    bool TakeEnableChange(bool enabled);
    // How many keys the placement holds the earlier items of (tests).
    size_t RememberedCount() const { return m_mapTaken.size(); }

private:
    CAutoBLFList();
    CAutoBLFList(const CAutoBLFList&) = delete;
    CAutoBLFList& operator=(const CAutoBLFList&) = delete;

    static long long TakenId(const CDssKeyModule* set, int keyIndex);
    bool IsFreeKey(CDssKey* key) const;
    // Frees the type-39 keys of one set; lineKeys picks the line-key rule.
    void ResetSet(CDssKeyModule* set, bool lineKeys, int force);
    bool RestoreTaken(CDssKeyModule* set, int keyIndex, pugi::xml_node item);
    chMutex& FileMutex();

    QPList<BLF_DATE*> m_lists[kAutoBlfListLines];
    int m_bUpdateLater = 0;
    int m_bUnboundLater = 0;
    chMutex* m_pMutex = nullptr;
    // The earlier item of every key the placement took over, by set and
    // index; the unbind gives it back.
    std::map<long long, std::unique_ptr<pugi::xml_document>> m_mapTaken;
    bool m_bLastEnabled = false;
};

void AutoBLFList_Init();
void AutoBLFList_AutoSetBLFList(int lineId, CBLFListParse* parser);
void AutoBLFList_SetUpdateLaterFlag(int on);
bool AutoBLFList_IsNeedUpdate();
void AutoBLFList_Clear(int lineId);
void AutoBLFList_UnboundBLFlist(int force);
void AutoBLFList_UpdateBlfListDsskey(int force);
