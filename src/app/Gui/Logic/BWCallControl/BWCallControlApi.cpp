// The C entry points of the services and the account's XSI settings.
#include <cstring>
#include <string>

#include "BWCallControl.h"
#include "BWCallControlManagers.h"
#include "config/config_parser.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace {

// Looks a setting up in two steps: the key and account index give the account's own setting name,
// and that name gives the value.
std::string AccountString(const char* key, int account) {
    return configParser_GetConfigString(configParser_GetAccountConfigName(key, account).c_str());
}

}  // namespace

// The CLID, RO and SRP entries forward to one manager per service. Query and Set return whether
// the request was started, not its outcome; Get reads the manager's cache and sends nothing.
bool CLID_QueryAnonymousCallState(int line) { return CCLIDManager::GetInstance().QueryAnonymousCallState(line); }
bool CLID_SetAnonymousCallState(bool on, int line) { return CCLIDManager::GetInstance().SetAnonymousCallState(on, line); }
bool CLID_GetAnonymousCallState(int line) { return CCLIDManager::GetInstance().GetAnonymousCallState(line); }
bool CLID_QueryAnonymousCallRejectionState(int line) {
    return CCLIDManager::GetInstance().QueryAnonymousCallRejectionState(line);
}
bool CLID_SetAnonymousCallRejectonState(bool on, int line) {
    return CCLIDManager::GetInstance().SetAnonymousCallRejectionState(on, line);
}
bool CLID_GetAnonymousCallRejectionState(int line) {
    return CCLIDManager::GetInstance().GetAnonymousCallRejectionState(line);
}
void CLID_CancelRequest() { CCLIDManager::GetInstance().CancelRequest(); }

bool RO_QueryRemoteOffice(int line) { return CRemoteOfficeManager::GetInstance().QueryRemoteOffice(line); }
bool RO_SetRemoteOffice(bool active, const char* number, int line) {
    return CRemoteOfficeManager::GetInstance().SetRemoteOffice(active, number, line);
}
// The result is 1 even for a line that has no cached state; out then holds the defaults, inactive
// with an empty number.
int RO_GetRemoteOfficeInfo(SRemoteOffice& out, int line) {
    return CRemoteOfficeManager::GetInstance().GetRemoteOfficeInfo(out, line);
}
void RO_CancelRequest() { CRemoteOfficeManager::GetInstance().CancelRequest(); }

bool SRP_QuerySimultaneousRing(int line) { return CSimultaneousRingManager::GetInstance().QuerySimultaneousRing(line); }
bool SRP_SetSimultaneousRing(const SSimultaneousRing& ring, int line) {
    return CSimultaneousRingManager::GetInstance().SetSimultaneousRing(ring, line);
}
// A line of -1 means the manager's current line; false comes back only when there is none.
bool SRP_GetSimultaneousRingInfo(SSimultaneousRing& out, int line) {
    return CSimultaneousRingManager::GetInstance().GetSimultaneousRingInfo(out, line);
}
bool SRP_CheckNumberExit(const char* number) { return CSimultaneousRingManager::GetInstance().CheckNumberExit(number); }
void SRP_CancelRequest() { CSimultaneousRingManager::GetInstance().CancelRequest(); }

// Returns 1 when stored, 0 for a null password or a negative account. An empty password is
// accepted and stored.
int BWCallControl_SetAccountXSIPassword(const char* password, int account) {
    if (!password || account < 0) return 0;
    configParser_SetConfigString(configParser_GetAccountConfigName("AccountBroadsoftXSIPassword", account).c_str(),
                                 password);
    // Sent after the store, so a handler that reads the setting on this message finds the new
    // password.
    RirMsgHandler_NotifyApp(false, BROAD_MSG_CONFIG_CHANGE, ST_BSFT_XSI, 0);
    return 1;
}

// An account counts as enabled once both user ID and host address are set; the password is not
// looked at. The index is tested first, so a negative one causes no lookup.
bool BWCallControl_IsAccountXSIEnable(int account) {
    return account >= 0 && !AccountString("AccountBroadsoftXSIUserID", account).empty() &&
           !AccountString("AccountBroadsoftXSIHostAddr", account).empty();
}

bool BWCallControl_CheckPhoneNumberValid(const char* number, int maxLength) {
    // A negative maxLength has to be refused before the cast, since -1 as size_t would be a huge
    // limit that lets any length pass.
    if (!number || !*number || maxLength < 0 || strlen(number) > static_cast<size_t>(maxLength)) return false;
    for (const char* p = number; *p; ++p) {
        const char c = *p;
        // A plus is accepted only as the first character. "+1 555-0100" has 11 characters and
        // passes with maxLength 11 but not 10, while "1+5" fails at its second character.
        if ((c >= '0' && c <= '9') || c == '-' || c == ' ' || (c == '+' && p == number)) continue;
        return false;
    }
    return true;
}
