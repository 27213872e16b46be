// The status icon list: which statuses the status bar shows, newest first,
// one per group, with their texts and pop-up states.
#pragma once

#include <list>
#include <map>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "rir/rir_msg.h"

namespace NS_CU {

// The idle screen's notices of the statuses that have one.
class CStatusManagerHelper {
public:
    void PopupStatus(int id);
    void ClickStatus(int id);
};

class CStatusManager {
public:
    struct StatusConfigItem {
        int m_iGroup;
        int m_iPopupStatus;
        void Reset() { m_iGroup = m_iPopupStatus = 0; }
    };
    struct StatusItem {
        int m_iId = 0;
        std::string m_strText;
        int m_iPopupStatus = 0;
        void Reset() {
            m_iId = 0;
            m_strText.clear();
            m_iPopupStatus = 0;
        }
    };

    static CStatusManager* GetInstance();
    static void ReleaseInstance();
    // The manager when it exists, without creating it.
    static CStatusManager* Existing() { return m_pInst; }

    void AddStatus(int id, const std::string& text);
    void RemoveStatus(int id);
    void RefreshStatus(int id, const std::string& text);
    bool GetTopStateList(TopPhoneStateList* out) const;
    int GetPopupStatus(int id) const;
    void SetPopupStatus(int id, int state);
    void ClearPopupFlag(int id);
    void PopupStatus(int id);
    void ClickStatus(int id);
    void TurnOn();
    void TurnOff();
    void RefreshNetStatus();

private:
    CStatusManager();
    ~CStatusManager();
    void MyInit();
    void MyFinal();
    const StatusConfigItem* MyFindCfg(int id) const;
    StatusItem* MyFindItem(int id);
    const StatusItem* MyFindItem(int id, const std::string& text) const;
    int MySId2GId(int id) const;
    void MyRemoveStatus(int id);
    void Notify();

    static int OnMessage(msgObject& msg);

    std::map<int, StatusConfigItem> m_mapConfig;
    // The group of each id below kIdLimit, read on every walk of the list.
    static constexpr int kIdLimit = 32;
    int m_groupOf[kIdLimit] = {};
    std::list<StatusItem> m_listItems;  // newest first
    bool m_bOn = false;
    CStatusManagerHelper* m_pHelper = nullptr;

    static CStatusManager* m_pInst;
};

}  // namespace NS_CU
