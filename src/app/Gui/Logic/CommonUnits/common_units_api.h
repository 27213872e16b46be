// Services of the common units that other subsystems call.
#pragma once

#include <list>
#include <string>

#include "bluetooth_api.h"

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
// Nothing while "BroadsoftFeatureKeySync" is not 1 or the server has not
// accepted the account's subscription.
int CommonUnits_SyncToServer(int type, int account, void* data);
// The same for the default account, without data.
int CommonUnits_SyncToServer(int type);

// Provisioning data of one configured auto-provision code; every field is
// NUL-terminated inside its size.
struct autop_info {
    char user[100];
    char password[100];
    char server_address[256];
    char name[100];
    char aes[32];
    char mac_aes[32];
};

struct Autop_data {
    std::string code;
    autop_info* info;  // owned
    Autop_data();
    ~Autop_data();
    Autop_data(const Autop_data&) = delete;
    Autop_data& operator=(const Autop_data&) = delete;
};

// The auto-provision codes of "/config/system/autop_code.cfg" (sections
// "autoprovision1" to "autoprovision50") and the enter code "**781**". The
// Match functions give 1 for a whole code, 0 for the beginning of one, -1
// otherwise.
class CAutoPCodePaser {
public:
    CAutoPCodePaser() = default;
    ~CAutoPCodePaser();
    CAutoPCodePaser(const CAutoPCodePaser&) = delete;
    CAutoPCodePaser& operator=(const CAutoPCodePaser&) = delete;

    // Reloads the table; a missing file gives an empty one.
    void Init();
    void Release();
    // The enter code always; the configured codes only while no account is usable.
    int MatchAutoProvisionPrefix(const std::string& dialled);
    int MatchAutopEnterCode(const std::string& dialled);
    // The first configured code that begins with the text decides.
    int MatchAutoPCodePrefix(const std::string& dialled);
    // The data of the configured code matched last; null when none.
    autop_info* GetMatchedAutopData();
    // The last full match was a configured code, not the enter code.
    bool IsEnterByCfgCode() const { return m_bEnterByCfgCode; }

private:
    int m_iMaxSection = 50;
    std::list<Autop_data*> m_codes;
    Autop_data* m_pMatched = nullptr;
    bool m_bEnterByCfgCode = false;
    std::string m_strEnterCode = "**781**";
};
CAutoPCodePaser* GetParserInstance();

// The remote-control gate (a msgObject*): true carries the request out now,
// false holds or drops it. One "allow" of the user sets
// "AURIShowMsgBoxEnable" to 0 (and an empty "AURILimitIP" to "any"), so every
// later remote request passes without a question until it is set again.
bool accessCtr_Process(void* msg);
void accessCtr_SetPermissions(bool allow);
// A held request wants the user's attention.
bool accessCtr_NeedRequest();
void accessCtr_ClearDelayNotifyFlag();
// The caller passes DND as an emergency caller.
bool CommonUnits_IsIncomingEmergency(const std::string& number);

namespace NS_CU {
// The emergency numbers ("EmergencyNumberList", "110,119,120,999" when
// empty) and the callers that pass DND ("DNDEmergencyNumberList" while
// "DNDEmergencySwitch" is on). Each list is rebuilt before a lookup when its
// configuration text changed.
class CEmergencyManager {
public:
    static CEmergencyManager* GetInstance();
    static void ReleaseInstance();
    // Without prefix the number must equal an entry, with it begin with one.
    bool IsEmergencyNumber(const std::string& number, bool prefix);
    bool IsEmergencyImcomingCall(const std::string& number);
    void MyLoadEmergency();
    void LoadDNDEmergency();

private:
    void MyInit();
    std::list<std::string> m_emergency;
    std::list<std::string> m_dndEmergency;
    // The configuration texts the lists were last built from; a new instance
    // starts from empty ones.
    std::string m_emergencyText;
    std::string m_dndEmergencyText;
    static CEmergencyManager* m_pManager;
};
}  // namespace NS_CU

// Every character replaced by its keypad digit (letters 2 to 9, the blank 0),
// others unchanged.
std::string CommonUnits_ToKeyString(const std::string& text);

// Texts of the directory's error ids: by id ("Undefined Error!" without a
// row) and of the last id set ("" without a row); SetErrorId returns the
// previous id.
std::string CommonUnits_RGetStringByErrorId(int id);
std::string CommonUnits_GetErrorInfo();
int CommonUnits_SetErrorId(int id);

// crypt(3) of each 8 characters of text, 13 characters per piece, every piece
// under the same two salt characters (random ones for an empty salt); "" when
// crypt refuses the salt.
std::string CommonUnits_EncryptedText(const char* text, const char* salt);
// The password is right for the login name of the user level in
// "/config/data/htpasswd".
bool CommonUnits_IsPasswordMatched(const std::string& level, const std::string& password);

// The programmable keys, by the GUI's key code: the name and action text to
// show (1, or 0 when the key has none) and a press (0 when nothing ran).
int CommonUnits_GetProgramablekeyInfo(int keyCode, std::string& name, std::string& action, bool& defaultName);
int CommonUnits_OnProgramablekeyProcess(int keyCode);

#include "CommonUnits/media_api.h"
