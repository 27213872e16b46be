// The units the manager and the dsskey_ services call that are not built yet:
// the automatic BLF list (nothing to place) and the pickup menu (nothing to
// show). Each answers "none".
#pragma once

#include <string>

#include "QPList.h"
#include "dsskey_types.h"
#include "rir/rir_types.h"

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
