// Services of the common units that other subsystems call.
#pragma once

#include <string>

// Kinds of path whose alias CommonUnits_Hide2Real resolves.
enum PHFileType {
    PHFILE_CONTACT_IMAGE = 1,
    PHFILE_PHOTO = 2,
    PHFILE_RING = 3,
    PHFILE_WALLPAPER = 4,
};

// Replaces a path alias ("Resource:...") by the real folder, in place, and
// returns the result; other types leave the path unchanged.
std::string CommonUnits_Hide2Real(std::string& path, PHFileType type);
// The other way: a file directly in a folder of its type becomes the alias
// form, in place; other paths and types stay unchanged.
std::string CommonUnits_Real2Hide(std::string& path, PHFileType type);

// Start-up and end of the library, called once by the GUI application on
// "app_Dalmor".
void CommonUnits_Init();
void CommonUnits_Final();

// Default icons by kind, stored by the GUI application; kind 0 is the default
// contact image.
enum ECommonUnitsDefaultIconType {
    CU_DEFAULT_ICON_CONTACT = 0,
};
std::string CommonUnits_GetDefaultIcon(ECommonUnitsDefaultIconType kind);
void CommonUnits_SetDefaultIcon(ECommonUnitsDefaultIconType kind, const std::string& path);
void CommonUnits_ForbidServerDndFwd();

// One status as the GUI shows it.
struct PhoneStateData {
    int m_iId;
    std::string m_strFirst;
    std::string m_strText;
    int m_iPopupStatus;

    PhoneStateData() { Reset(); }
    void Reset() {
        m_iId = 0;
        m_strFirst.clear();
        m_strText.clear();
        m_iPopupStatus = 0;
    }
};

// The GUI's copy of the status list: entries up to the first id 0, at most
// the requested count (below 1: 5, above 20: 20).
struct TopPhoneStateList {
    enum { kMaxEntries = 20 };
    PhoneStateData m_data[kMaxEntries];
    int m_iCount;

    TopPhoneStateList() { Reset(); }
    void Reset() {
        for (PhoneStateData& d : m_data) d.Reset();
        m_iCount = 0;
    }
};

// The status icon list (2 DND, 4 forward, 10 network, 17 headset, 23/24
// Bluetooth, ...). The changing calls may come from any thread: off
// "app_Dalmor" they are queued there and applied in order. The getters run
// on "app_Dalmor".
void CommonUnits_AddStatus(int statusId, const std::string& text);
void CommonUnits_RemoveStatus(int statusId);
void CommonUnits_RefreshStatus(int statusId, const std::string& text);
bool CommonUnits_GetTopStateList(TopPhoneStateList* list);
int CommonUnits_GetPopupStatus(int statusId);
void CommonUnits_SetPopupStatus(int statusId, int state);
void CommonUnits_ClearPopupFlag(int statusId);
void CommonUnits_PopupStatus(int statusId);
void CommonUnits_ClickStatus(int statusId);
void CommonUnits_TurnOnStatusMgr();
void CommonUnits_TurnOffStatusMgr();
void CommonUnits_RefreshNetStatus();
// Tells the server a feature state by a CSTA request: type 1 DND, 5 forward
// (data points to the kind as an unsigned int); account -1 the default one.
// 1 when a request was handed to the account.
int CommonUnits_SyncToServer(int type, int account, void* data);
// The connected Bluetooth headset rings in band, or stops.
void Bluetooth_HSPlayRing();
void Bluetooth_HSStopRing();
// Tells the Bluetooth headset manager that a call ended; always 1.
int Bluetooth_EndCall();

// The auto-provisioning codes: Init reloads them; Match gives 1 for a whole
// code, 0 for the beginning of one, -1 otherwise.
class CAutoPCodePaser {
public:
    void Init();
    int MatchAutoProvisionPrefix(const std::string& text);
};
CAutoPCodePaser* GetParserInstance();

// The remote-control gate: true carries the request out now.
bool accessCtr_Process(void* msg);
// The DND emergency exception holds the caller's number.
bool CommonUnits_IsIncomingEmergency(const std::string& number);
void Bluetooth_Callout(const char* target);
void Bluetooth_CallIn(const char* number);
void Bluetooth_AnswerCall();

namespace NS_CU {
class CEmergencyManager {
public:
    static CEmergencyManager* GetInstance();
    bool IsEmergencyNumber(const std::string& number, bool prefix);
};
}  // namespace NS_CU

#include "CommonUnits/media_api.h"
