/*
 * Keeps the list of phone statuses and tells the application when it changes. Network, VPN and
 * phone messages arrive in OnMessage, which turns them into added or removed statuses; the
 * CommonUnits functions at the end are the other way in. Those that change an entry's presence,
 * text or pop-up state post a request when called off the "app_Dalmor" thread, and it comes back
 * through OnMessage to ApplyRequest. MyInit must load the id table first, because an id without a
 * row is never listed. Change notices go out only between TurnOn and TurnOff, but the list is
 * maintained regardless.
 */
#include "StatusManager.h"

#include <cstring>
#include <string>

#include "ActionUR/action_url_api.h"
#include "common_units_log.h"
#include "device/device.h"
#include "gui/app_hooks.h"
#include "gui/idle_screen.h"
#include "gui/ui_manager.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_registry.h"

namespace NS_CU {

namespace {
// id, group, initial pop-up state (1 a notice is due, 3 none).
const int kStatusTable[][3] = {
    {2, 1, 3},   {3, 2, 3},   {4, 3, 3},   {5, 4, 3},   {6, 5, 3},   {7, 6, 3},   {8, 7, 3},   {10, 9, 1},
    {15, 11, 1}, {12, 10, 1}, {13, 12, 1}, {14, 13, 1}, {17, 14, 3}, {18, 15, 3}, {23, 16, 3}, {24, 16, 3},
};
constexpr int kNetworkStatus = 10;
constexpr int kNetworkOkStatus = 11;  // no row: adding it only logs
constexpr int kVpnStatus = 8;
constexpr int kStatus5 = 5;
const char* const kIpConflicted = "IP Conflicted";
const char* const kVpnFile = "/tmp/openvpn_status ";  // the name ends in a blank

// The message ranges the manager handles.
const UINT kMessages[][2] = {
    {BROAD_MSG_NETWORK_CHANGED, BROAD_MSG_IP_CONFLICT},
    {BROAD_MSG_NETWORK_NOTICE, BROAD_MSG_NETWORK_NOTICE},
    {PHONESTATE_STATUS5, PHONESTATE_STATUS5},
    {BROAD_MSG_OPENVPN_STATUS, BROAD_MSG_OPENVPN_STATUS},
    {COMMONUNITS_MSG_STATUS_REQUEST, COMMONUNITS_MSG_STATUS_REQUEST},
};

// While a test is running the lamp event is dropped, not kept for later, so the lamp does not
// catch up by itself when the test ends.
void NetworkLamp(bool on) {
    if (!TestMode_IsTestRunning()) ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_NETWORK, on);
}

// Trouble: the network is down, the first of cable out, IP conflict, not ready.
bool NetworkInTrouble() { return !netIsCableConnected() || netIsIPConflictting() || !netIsNetworkReady(); }

// Status, backlight event 4 and lamp are set together here and cleared together in NetworkBack; a
// change to one function needs its counterpart in the other.
void NetworkDown(const char* text) {
    CStatusManager::GetInstance()->AddStatus(kNetworkStatus, text);
    backlight_RegisterEvent(4, true);
    NetworkLamp(true);
}

void NetworkBack() {
    CStatusManager* m = CStatusManager::GetInstance();
    m->RemoveStatus(kNetworkStatus);
    m->AddStatus(kNetworkOkStatus, "");
    backlight_RegisterEvent(4, false);
    NetworkLamp(false);
}
}  // namespace

// Maps a status id to its idle screen notice. Ids without a case, such as 17 or 23, open nothing,
// and 10 and 11 share the network notice.
void CStatusManagerHelper::PopupStatus(int id) {
    switch (id) {
        case 10:
        case 11:
            IdleScreenUI_PopupNetWorkMessage();
            break;
        case 15:
            IdleScreenUI_PopupCallForward();
            break;
        case 12:
            IdleScreenUI_PopupMissCall();
            break;
        case 13:
            IdleScreenUI_PopupVoiceMailMessageBox();
            break;
        case 14:
            IdleScreenUI_PopupNewMessage();
            break;
        case 18:
            IdleScreenUI_PopupRemoteFailedMissionMes();
            break;
        default:
            break;
    }
}

void CStatusManagerHelper::ClickStatus(int) {}

CStatusManager* CStatusManager::m_pInst = nullptr;

// m_pInst is set before MyInit runs, and the order matters: MyInit can come back here through
// CommonUnits_AddStatus and must find this object instead of creating another one.
CStatusManager* CStatusManager::GetInstance() {
    if (!m_pInst) {
        m_pInst = new CStatusManager();
        m_pInst->MyInit();
    }
    return m_pInst;
}

// MyFinal frees the helper and the destructor unregisters the message handlers, so both must run
// before the pointer is nulled for a later GetInstance.
void CStatusManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

CStatusManager::CStatusManager() {
    // Registration and the destructor's unregistration walk the same table, so they stay in step.
    // A new message needs a range in kMessages as well as a case in OnMessage.
    for (const auto& r : kMessages) RirMsgHandler_RegisterMsgHandle(r[0], r[1], &CStatusManager::OnMessage);
}

CStatusManager::~CStatusManager() {
    for (const auto& r : kMessages) RirMsgHandler_UnregisterMsgHandle(r[0], r[1], &CStatusManager::OnMessage);
}

void CStatusManager::MyInit() {
    if (!m_pHelper) m_pHelper = new CStatusManagerHelper();
    // The table has to be loaded before any status is added below, since AddStatus drops ids it
    // cannot find here.
    for (const auto& row : kStatusTable) {
        m_mapConfig[row[0]] = StatusConfigItem{row[1], row[2]};
        // The array is indexed without a check, so each id in kStatusTable must stay below
        // kIdLimit; the highest is now 24 against a limit of 32.
        m_groupOf[row[0]] = row[1];
    }
    // The trouble may have begun before the manager existed, when no handler was registered for
    // its message, so the present state is asked for once. The text stays empty because no message
    // names the cause.
    if (NetworkInTrouble()) {
        AddStatus(kNetworkStatus, "");
        backlight_RegisterEvent(4, true);
        NetworkLamp(true);
    }
    if (m_bOn) Notify();
    // Picks up a VPN link that was already up. The CommonUnits call is used so that the change is
    // posted when this runs on another thread.
    if (rirGetProfileInt(kVpnFile, "link_status", "link", 0) != 0) CommonUnits_AddStatus(kVpnStatus, "");
}

void CStatusManager::MyFinal() {
    delete m_pHelper;
    m_pHelper = nullptr;
}

const CStatusManager::StatusConfigItem* CStatusManager::MyFindCfg(int id) const {
    auto it = m_mapConfig.find(id);
    return it == m_mapConfig.end() ? nullptr : &it->second;
}

CStatusManager::StatusItem* CStatusManager::MyFindItem(int id) {
    if (!MyFindCfg(id)) return nullptr;
    for (StatusItem& item : m_listItems)
        if (item.m_iId == id) return &item;
    return nullptr;
}

// An empty text matches whatever the entry holds; otherwise the text must be equal. The search
// ends at the first entry with the id, which is enough because a group, and so an id, is listed at
// most once.
const CStatusManager::StatusItem* CStatusManager::MyFindItem(int id, const std::string& text) const {
    if (!MyFindCfg(id)) return nullptr;
    for (const StatusItem& item : m_listItems)
        if (item.m_iId == id) return text.empty() || item.m_strText == text ? &item : nullptr;
    return nullptr;
}

// Group 0 means "no group": it is returned for ids outside 0 to 31 and for gaps in the table such
// as 9 or 16, whose array slots stay zero.
int CStatusManager::MySId2GId(int id) const { return id >= 0 && id < kIdLimit ? m_groupOf[id] : 0; }

// Removes by group and not by id. Ids 23 and 24 share group 16, so removing 24 also takes a listed
// 23 away. One erase is enough, because AddStatus clears the group before it inserts.
void CStatusManager::MyRemoveStatus(int id) {
    int group = MySId2GId(id);
    if (group == 0) return;
    for (auto it = m_listItems.begin(); it != m_listItems.end(); ++it)
        if (MySId2GId(it->m_iId) == group) {
            m_listItems.erase(it);
            return;
        }
}

void CStatusManager::Notify() { RirMsgHandler_NotifyApp(false, PHONESTATE_TOP_LIST_CHANGED, 0, 0); }

void CStatusManager::AddStatus(int id, const std::string& text) {
    // A repeated "IP Conflicted" leaves the entry entirely alone, so its place in the list and its
    // pop-up state survive. Other repeats go on and are inserted anew.
    if (id == kNetworkStatus && text == kIpConflicted && MyFindItem(id, text)) {
        CU_INFO("Status manager: skip duplicated ip-conflicated message!\n");
        return;
    }
    CU_INFO("CStatusManager: add %d, %s\n", id, text.c_str());
    const StatusConfigItem* cfg = MyFindCfg(id);
    if (!cfg) return;
    bool notify = true;
    // This check must come before MyRemoveStatus, which erases the entry being looked at. The
    // notice is left out if the same text is already listed in state 1 or 2. With id 12 listed in
    // state 1 as "2", adding "2" again is quiet, while adding "3" notifies; in state 3 even the
    // same text notifies.
    if (const StatusItem* listed = MyFindItem(id))
        if ((listed->m_iPopupStatus == 1 || listed->m_iPopupStatus == 2) && listed->m_strText == text)
            notify = false;
    MyRemoveStatus(id);
    // A repeated status is also moved to the front and takes the initial pop-up state from the
    // table, so id 10 in state 2 or 3 returns to 1.
    m_listItems.push_front(StatusItem{id, text, cfg->m_iPopupStatus});
    if (m_bOn && notify) {
        CU_INFO("CStatusManager: post PHONESTATE_TOP_LIST_CHANGED\n");
        Notify();
    }
}

// Notifies even if nothing was listed for the id, so receivers must cope with a notice that brings
// no change.
void CStatusManager::RemoveStatus(int id) {
    MyRemoveStatus(id);
    if (m_bOn) Notify();
}

// Changes the text in place: the entry keeps its position and pop-up state, an unlisted id is
// ignored, and no change notice is sent.
void CStatusManager::RefreshStatus(int id, const std::string& text) {
    CU_INFO("CStatusManager: Refresh %d, %s\n", id, text.c_str());
    if (StatusItem* item = MyFindItem(id)) item->m_strText = text;
}

bool CStatusManager::GetTopStateList(TopPhoneStateList* out) const {
    if (!out) return false;
    // On entry m_iCount is the number of entries wanted: below 1 it means 5, and above kMaxEntries
    // it is cut to that. It is not written back, and slots beyond the listed statuses keep their
    // contents: with three statuses and a count of 5, only slots 0 to 2 are filled.
    int count = out->m_iCount;
    if (count < 1) count = 5;
    if (count > TopPhoneStateList::kMaxEntries) count = TopPhoneStateList::kMaxEntries;
    int i = 0;
    for (auto it = m_listItems.begin(); it != m_listItems.end() && i < count; ++it, ++i) {
        PhoneStateData& d = out->m_data[i];
        d.m_iId = it->m_iId;
        d.m_strFirst.clear();
        d.m_strText = it->m_strText;
        d.m_iPopupStatus = it->m_iPopupStatus;
    }
    return true;
}

// Returns 0 for a status that is not listed, which cannot be mistaken for a real state because
// those run from 1 to 3. The empty text makes the search accept any text.
int CStatusManager::GetPopupStatus(int id) const {
    const StatusItem* item = MyFindItem(id, "");
    return item ? item->m_iPopupStatus : 0;
}

void CStatusManager::SetPopupStatus(int id, int state) {
    if (state < 1 || state > 3) return;
    CU_INFO("Status manager: SetPopupStatus(%d)->Status(%d)\n", id, state);
    if (StatusItem* item = MyFindItem(id)) item->m_iPopupStatus = state;
}

// State 3 means that no notice is due. The status itself stays in the list, and no change notice
// is sent.
void CStatusManager::ClearPopupFlag(int id) {
    if (StatusItem* item = MyFindItem(id)) item->m_iPopupStatus = 3;
}

// With another window on top nothing happens and the state is kept, so a notice that was due
// remains due. Otherwise state 2 is recorded before the notice opens, and the helper is called
// even if the id is not listed.
void CStatusManager::PopupStatus(int id) {
    if (!LogicUIManager_IsTopWndIdle()) return;
    SetPopupStatus(id, 2);
    if (m_pHelper) m_pHelper->PopupStatus(id);
}

void CStatusManager::ClickStatus(int id) {
    if (m_pHelper) m_pHelper->ClickStatus(id);
}

// The single notice makes receivers fetch whatever was added while the manager was off. Calling it
// again while on sends nothing.
void CStatusManager::TurnOn() {
    if (m_bOn) return;
    m_bOn = true;
    Notify();
}

// Only the notices stop; statuses are still added and removed, and the next TurnOn announces the
// result.
void CStatusManager::TurnOff() { m_bOn = false; }

// Can only switch the lamp on. Switching it off is left to NetworkBack, when a message reports
// that the network has recovered.
void CStatusManager::RefreshNetStatus() {
    if (NetworkInTrouble()) NetworkLamp(true);
}

namespace {
// A change asked for on another thread, applied on "app_Dalmor":
// wParam = operation | state << 8, lParam = id, extra data = the text.
enum Request { kAdd = 1, kRemove, kRefresh, kSetPopup, kClearPopup };

// A thread without a message thread object counts as not being the GUI thread, so its changes are
// posted.
bool OnGuiThread() {
    RIR_MsgQueueHelper::chThreadLocal* t = msgGetCurrentThreadObject();
    return t && std::strcmp(t->GetThreadName(), "app_Dalmor") == 0;
}

// False on "app_Dalmor", where the caller applies the change itself; else
// the change is posted there (never sent: the GUI thread may be waiting on
// the caller).
bool PostedToGui(Request op, int id, const std::string& text = "", int state = 0) {
    if (OnGuiThread()) return false;
    // The operation takes the low 8 bits of wParam and the state the next 8: kSetPopup (4) with
    // state 3 becomes 0x304. The size passed is that of the text without a terminating zero.
    msgPostMsgToThreadEx(msgGetThreadByName("app_Dalmor"), COMMONUNITS_MSG_STATUS_REQUEST,
                         (WPARAM)(op | (state << 8)), (LPARAM)id, (int)text.size(), text.data());
    return true;
}

void ApplyRequest(const msgObject& msg) {
    // Undoes the packing of PostedToGui: 0x304 gives operation 4 and state 3. The two masks must
    // change together with the shift there.
    int op = (int)(msg.wParam & 0xff), state = (int)((msg.wParam >> 8) & 0xff), id = (int)msg.lParam;
    // The string is built from the transmitted size, because the sender does not include a
    // terminating zero.
    std::string text((const char*)msg.GetExtraData() ? (const char*)msg.GetExtraData() : "",
                     (size_t)msg.GetExtraSize());
    CStatusManager* m = CStatusManager::GetInstance();
    switch (op) {
        case kAdd:
            m->AddStatus(id, text);
            break;
        case kRemove:
            m->RemoveStatus(id);
            break;
        case kRefresh:
            m->RefreshStatus(id, text);
            break;
        case kSetPopup:
            m->SetPopupStatus(id, state);
            break;
        case kClearPopup:
            m->ClearPopupFlag(id);
            break;
        default:
            CU_WARN("CStatusManager: unknown request %d\n", op);
            break;
    }
}
}  // namespace

int CStatusManager::OnMessage(msgObject& msg) {
    CStatusManager* m = GetInstance();
    switch (msg.message) {
        case BROAD_MSG_NETWORK_CHANGED:
        case BROAD_MSG_IP_CHANGED:
            CU_INFO("StatusManager: Receive MSG=[%d] IPV4Status=[%d] IPV6Status=[%d]\n", (int)msg.message,
                    netGetNetworkSta(), netGetIPv6Status());
            // The present network state decides, not the message, so both messages can bring
            // either result.
            if (netIsNetworkReady()) {
                NetworkBack();
                // The action URL is sent for an address change only, and only while the network is
                // ready.
                if (msg.message == BROAD_MSG_IP_CHANGED) {
                    CU_INFO("StatusManager: SendURL ACTION_URL_IP_CHANGED\n");
                    ActionUR_SendUrl(38);
                }
            } else {
                // Id 11 has no group, so nothing is erased here, but RemoveStatus still sends its
                // notice when the manager is on.
                m->RemoveStatus(kNetworkOkStatus);
                NetworkDown("Network Unavailable");
            }
            return 0;
        case BROAD_MSG_CABLE_CONNECTED:
        case BROAD_MSG_CABLE_DISCONNECTED:
            // Only a missing cable is acted on. After plugging in, the status stays until a
            // network or IP change message finds the network ready, or a conflict message with
            // wParam 0 arrives.
            if (!netIsCableConnected()) NetworkDown("Cable Disconnect");
            return 0;
        case BROAD_MSG_IP_CONFLICT:
            if (msg.wParam == 0) {
                // The end of a conflict does not count as recovery while the cable is out, so the
                // cable status stays listed.
                if (netIsCableConnected()) NetworkBack();
            } else if ((msg.wParam == 1 || msg.wParam == 2) && msg.lParam == 0) {
                m->RemoveStatus(kNetworkOkStatus);
                NetworkDown("IP conflict");
            } else if ((msg.wParam == 1 || msg.wParam == 2) && msg.lParam == 1) {
                // With lParam 1 only the status is added; backlight and lamp are left alone,
                // unlike the lParam 0 case above. AddStatus recognizes this exact text and skips
                // repeats.
                m->AddStatus(kNetworkStatus, kIpConflicted);
            } else {
                CU_WARN("StatusManager: IP conflict message with w=%ld l=%ld ignored\n", (long)msg.wParam,
                        (long)msg.lParam);
            }
            return 0;
        case PHONESTATE_STATUS5:
            if (msg.wParam == 1)
                m->AddStatus(kStatus5, "");
            else
                m->RemoveStatus(kStatus5);
            return 0;
        case BROAD_MSG_OPENVPN_STATUS:
            app_log(2, CU_LOG_INFO, "VPN OnMessageProcess: BROAD_MSG_OPENVPN_STATUS (wParam = %d)\n",
                    (int)msg.wParam);
            if (msg.wParam == 1)
                CommonUnits_AddStatus(kVpnStatus, "");
            else
                CommonUnits_RemoveStatus(kVpnStatus);
            return 1;
        case COMMONUNITS_MSG_STATUS_REQUEST:
            ApplyRequest(msg);
            return 1;
        default:
            return 0;
    }
}

}  // namespace NS_CU

using NS_CU::CStatusManager;

void CommonUnits_AddStatus(int id, const std::string& text) {
    if (!NS_CU::PostedToGui(NS_CU::kAdd, id, text)) CStatusManager::GetInstance()->AddStatus(id, text);
}
void CommonUnits_RemoveStatus(int id) {
    if (!NS_CU::PostedToGui(NS_CU::kRemove, id)) CStatusManager::GetInstance()->RemoveStatus(id);
}
void CommonUnits_RefreshStatus(int id, const std::string& text) {
    if (!NS_CU::PostedToGui(NS_CU::kRefresh, id, text))
        CStatusManager::GetInstance()->RefreshStatus(id, text);
}
bool CommonUnits_GetTopStateList(TopPhoneStateList* list) {
    return CStatusManager::GetInstance()->GetTopStateList(list);
}
int CommonUnits_GetPopupStatus(int id) { return CStatusManager::GetInstance()->GetPopupStatus(id); }
void CommonUnits_SetPopupStatus(int id, int state) {
    // The range must be checked before posting, because only 8 bits of the state are carried. A
    // state of 257 would arrive as 1 and pass the check in SetPopupStatus.
    if (state < 1 || state > 3) return;
    if (!NS_CU::PostedToGui(NS_CU::kSetPopup, id, "", state))
        CStatusManager::GetInstance()->SetPopupStatus(id, state);
}
void CommonUnits_ClearPopupFlag(int id) {
    if (!NS_CU::PostedToGui(NS_CU::kClearPopup, id)) CStatusManager::GetInstance()->ClearPopupFlag(id);
}
// Not passed through PostedToGui: the notice is opened on the calling thread.
void CommonUnits_PopupStatus(int id) { CStatusManager::GetInstance()->PopupStatus(id); }
void CommonUnits_ClickStatus(int id) { CStatusManager::GetInstance()->ClickStatus(id); }
void CommonUnits_TurnOnStatusMgr() { CStatusManager::GetInstance()->TurnOn(); }
void CommonUnits_TurnOffStatusMgr() { CStatusManager::GetInstance()->TurnOff(); }
void CommonUnits_RefreshNetStatus() { CStatusManager::GetInstance()->RefreshNetStatus(); }
