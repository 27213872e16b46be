// The shared call appearance of every account: the per-account states, the
// messages that feed them, seizing and the status menu.
#pragma once

#include <map>

#include "RIRLib.h"
#include "SCAStatusManager.h"
#include "rir/rir_msg.h"

class CAccount;

namespace sca {

// What the status menu is given. The appearances are copies, so the GUI
// never reads a record the manager has freed.
struct ScaMenuData {
    RIR_ListHelper::chObjList_dynamic<SCA_Info, 16> list;
    CAccount* account = nullptr;
    int showTime = 10000;  // milliseconds
};

class CSCAManager {
public:
    static CSCAManager* GetInstance();
    ~CSCAManager();
    CSCAManager(const CSCAManager&) = delete;
    CSCAManager& operator=(const CSCAManager&) = delete;

    void Init();
    CSCAStatusManager* GetManagerByAccount(int account);

    static int OnAccountChange(msgObject& msg);
    static int OnStatusInfo(msgObject& msg);

    void SeizeLine(void* callInfo, bool seize);
    BLF_STATUS_CODE GetCurrentSCAStatus(int account);
    BLF_STATUS_CODE GetStatusByIndex(int index, int account);
    CSingleSession* GetSessionBySCAStatus(BLF_STATUS_CODE status, int account);

    bool ShowSCAStatus(int account);
    // Shows an open status menu of the account again, or closes it when it
    // has nothing left to show.
    void FlashShowMenu(int account);
    const ScaMenuData& MenuData() const { return m_tMenuData; }

private:
    CSCAManager() = default;
    void ClearManagers();
    void ClearMenu();

    std::map<int, CSCAStatusManager*> m_mapManager;
    ScaMenuData m_tMenuData;
};

}  // namespace sca
