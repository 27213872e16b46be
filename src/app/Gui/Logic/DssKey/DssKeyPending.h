// The units the manager and the dsskey_ services call that are not built yet:
// the expansion-module driver (no module attached), the automatic BLF list
// and the BLF-list handler (nothing to place), and the pickup menu (nothing to
// show). Each answers "none".
#pragma once

#include <string>

#include "QPList.h"
#include "dsskey_types.h"
#include "rir/rir_types.h"

class CRavoHelper {
public:
    static void InitRavo() {}
    static DSSKEY_MODULE_TYPE GetCurrentRavoType() { return DMT_NON; }
    static int GetRavoModuleNum() { return 0; }
    static bool OnTimer(UINT_PTR) { return false; }
    static void OnRavoInsert(WPARAM, LPARAM) {}
    static void OnRavoRemove(WPARAM, LPARAM) {}
    static void On_RavoKeyPress(int) {}
    static bool On_RavoKeyRelease(DSSKEYINFO) { return false; }
};

inline void AutoBLFList_Init() {}
inline bool AutoBLFList_IsNeedUpdate() { return false; }
inline void AutoBLFList_SetUpdateLaterFlag(bool) {}
inline void AutoBLFList_UnboundBLFlist(int) {}
inline void AutoBLFList_Clear(int) {}
inline void AutoBLFList_UpdateBlfListDsskey(int) {}

class CAutoBLFList {
public:
    static bool IsNeedUnbound() { return false; }
    static void UnboundBLFlist(int) {}
    static void SetUnboundLaterFlag(bool) {}
    static void UpdateBlfListDsskey(int) {}
    static void Clear(int) {}
};

inline void BLFList_RegisterMSGHandler() {}

struct key_status;
class CPickupMenu {
public:
    static CPickupMenu* GetInstance() {
        static CPickupMenu menu;
        return &menu;
    }
    void Init() {}
    bool GetKeyStatusByIndex(key_status*, int) { return false; }
    bool CancelPickupMenuShow() { return false; }
    bool BeNeedShowPickupMenu() { return false; }
    bool GetMenuList(QPList<std::string>&) { return false; }
};
