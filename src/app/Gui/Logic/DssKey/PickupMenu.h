// The BLF pickup menu: the ringing parties of the BLF lists, each with its
// caller, fed by PHONE_MSG_KEY_STATUS_UPDATE; a short tone for a new ringing
// party, and the talk UI's pickup menu opened, refreshed or closed. Runs on
// "app_Dalmor".
#pragma once

#include <string>

#include "KeyStatusRecords.h"
#include "QPList.h"
#include "rir/rir_msg.h"

class CPickupMenu {
public:
    static CPickupMenu* GetInstance();
    ~CPickupMenu();

    void Init();
    bool OnPickupUpdateMsg(msgObject& msg);
    bool ProcessMsgData(msgObject& msg);
    bool PopupPickupMenu();
    bool BeNeedShowPickupMenu();
    bool CancelPickupMenuShow();
    bool GetMenuList(QPList<std::string>& lines);
    bool GetKeyStatusByIndex(key_status& out, int index);
    void PlayTone();

    void ClearList();
    bool AddToKeyStatusList(const key_status* record, QPList<key_status*>& list);
    bool RemoveFromKeyStatusList(const key_status& record);
    bool RemoveLineStatusExceptKept(int key, int line, QPList<key_status*>& kept);
    static bool IsExistInList(const key_status& record, const QPList<key_status*>& list);
    static bool BeKeyDataEqual(const key_status& a, const key_status& b);
    static bool IsNoneData(const key_status& record);
    static std::string GetDisplayName(const std::string& text);
    static std::string GetListenedNumber(const key_status& record);
    static std::string GetShowContent(const key_status& record);
    static void PrintKeyStatusData(const key_status& record);

private:
    CPickupMenu();
    CPickupMenu(const CPickupMenu&) = delete;
    CPickupMenu& operator=(const CPickupMenu&) = delete;
    static void DeleteAll(QPList<key_status*>& list);

    QPList<key_status*> m_listEntries;
    int m_bCancelled = 0;
};
