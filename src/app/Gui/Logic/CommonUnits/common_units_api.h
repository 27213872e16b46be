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
// Adds or updates an entry of the status list (17: headset icon).
void CommonUnits_AddStatus(int statusId, const std::string& text);
void CommonUnits_RemoveStatus(int statusId);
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
