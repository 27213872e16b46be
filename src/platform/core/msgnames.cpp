// Names of message ids for transcripts, by the thread that receives them.
#include <cstring>
#include <string>
#include <vector>

#include "host/recorder.h"

namespace host {

namespace {

struct Name {
    const char* scope;  // thread name, a prefix ending in '*', or "" for any
    UINT id;
    const char* name;
};

const char* const kSipNames[] = {
    "FIRST", "REPORT_LINE_STATE", "MAKE_CALL", "CALL_ESTABLISHED_PREVIEW", "CALL_TRYING", "CALL_RINGBACK",
    "CALL_ESTABLISHED", "CALL_SESSION_PROGRESS", "CALL_REMOTE_HOLD", "CALL_FAIL", "CALL_FORWARDED",
    "CALL_BE_TRANSFERED", "CALL_REPLACED", "CALL_INCOME", "CALL_FINISHED", "NEW_VOICE_MESSAGE",
    "INSTANCE_MESSAGE", "INCOME_RINGTYPE_MESSAGE", "BLF_STATUS_UPDATE", "SMS_RESULT", "COLOR_PICTURE",
    "CALLEE_ID", "IP_TV", "CLICK_TO_DIAL", "VIDEO_REQUEST", "VIDEO_RESPONSE", "I_FRAME_SYNC_REQUEST",
    "GET_RAVO52SN", "BLA_SEIZE_LINE", "TRANSFER_RESULT", "BLA_STATUS_UPDATE",
    "CALL_COMPLETION_SUBSCRIBE_RESULT", "CALL_COMPLETION_STATUS_UPDATE", "XML_SIP_NOTIFY",
    "FEATURE_KEY_SUBSCRIBE_RESULT", "FEATURE_KEY_STATUS_UPDATE", "BLF_LIST_UPDATE", "CALL_CONFERENCE_STATUS",
    "ACD_STATUS_UPDATE", "VOICE_MAIL_CALL", "PBXNSIP_BUTTON_MESSAGE", "LAST"};

const Name kNames[] = {
    {"", 0x8000, "TM_TASK_ACTION"},
    {"", 0x8001, "TM_INIT"},
    {"", 0x8002, "TM_QUIT"},
    {"", 0x8113, "TM_TIMER"},
    {"", 0x8121, "TM_IDLE"},
    {"", 0x2001, "BROAD_MSG_NETWORK_CHANGED"},
    {"", 0x2002, "BROAD_MSG_IP_CHANGED"},
    {"", 0x2003, "BROAD_MSG_CABLE_CONNECTED"},
    {"", 0x2004, "BROAD_MSG_CABLE_DISCONNECTED"},
    {"", 0x2005, "BROAD_MSG_IP_CONFLICT"},
    {"", 0x10006, "BROAD_MSG_LINE_STATE"},
    {"", 0x10007, "BROAD_MSG_CONFIG_CHANGE"},
    {"", 0x1000B, "BROAD_MSG_UPDATE"},
    {"", 0x1000C, "BROAD_MSG_NETWORK_EXCEPTION"},
    {"", 0x10201, "BROAD_MSG_AUTOP_RESULT"},
    {"app_Dalmor", 0x30005, "PHONE_MSG_WRITE_ACCOUNT_STATE"},
    {"app_Dalmor", 0x30006, "PHONE_MSG_GET_ACCOUNT_STATE"},
    {"app_Dalmor", 0xA002C, "PHONE_MSG_SIP_SERVER_CHANGE"},
    {"app_Dalmor", 0xA0040, "PHONE_MSG_REMOTE_CALL_OUT"},
    {"app_Dalmor", 0xA0046, "PHONE_MSG_CALL_INFORMATION_UPDATE"},
    {"app_Dalmor", 0x848, "ACCOUNT_DEFAULT_CHANGED"},
    {"app_Dalmor", 0x849, "ACCOUNT_STATUS_CHANGED"},
    {"app_Dalmor", 0x84A, "ACCOUNT_VOICE_MAIL_CHANGED"},
    {"app_sip*", 0x40002, "SIP_MSG_REFRESH_REGISTER"},
    {"app_sip*", 0x40003, "SIP_MSG_INVITE"},
    {"app_sip*", 0x40004, "SIP_MSG_HANGUP"},
    {"app_sip*", 0x40005, "SIP_MSG_DTMF"},
    {"app_sip*", 0x40006, "SIP_MSG_HOLD"},
    {"app_sip*", 0x40007, "SIP_MSG_ACCEPT"},
    {"app_sip*", 0x40008, "SIP_MSG_REFUSE"},
    {"app_sip*", 0x40009, "SIP_MSG_FORWARD"},
    {"app_sip*", 0x4000A, "SIP_MSG_TRANSFER"},
    {"app_sip*", 0x4000B, "SIP_MSG_TEXT_MESSAGE"},
    {"app_sip*", 0x4000D, "SIP_MSG_VIDEO_TYPE"},
    {"app_sip*", 0x4000E, "SIP_MSG_QUERY_BLF"},
    {"app_sip*", 0x4000F, "SIP_MSG_NETWORK_CONF"},
    {"app_sip*", 0x40010, "SIP_MSG_ADD_TO_CONF"},
    {"app_sip*", 0x40011, "SIP_MSG_CONTROL_AD"},
    {"app_sip*", 0x40014, "SIP_MSG_OEM_FLASH"},
    {"app_sip*", 0x40015, "SIP_MSG_RAVO_COUNT"},
    {"app_sip*", 0x40016, "SIP_MSG_SCA_SEIZE"},
    {"app_sip*", 0x40017, "SIP_MSG_BLA_PUBLIC_HOLD"},
    {"app_sip*", 0x40018, "SIP_MSG_BLA_PRIVATE_HOLD"},
    {"app_sip*", 0x4001B, "SIP_MSG_RECORD"},
    {"app_sip*", 0x4001C, "SIP_MSG_CSTA_SYNC"},
    {"app_sip*", 0x40021, "SIP_MSG_INFO"},
    {"app_PSTN", 0x40003, "SIP_MSG_INVITE"},
    {"app_PSTN", 0x40004, "SIP_MSG_HANGUP"},
    {"app_PSTN", 0x40005, "SIP_MSG_DTMF"},
    {"app_PSTN", 0x40006, "SIP_MSG_HOLD"},
    {"app_PSTN", 0x40007, "SIP_MSG_ACCEPT"},
    {"app_PSTN", 0x40008, "SIP_MSG_REFUSE"},
    {"app_PSTN", 0x40009, "SIP_MSG_FORWARD"},
    {"app_PSTN", 0x4000A, "SIP_MSG_TRANSFER"},
    {"vaServer", 0x70001, "VPM_MSG_TALK"},
    {"vaServer", 0x70002, "VPM_MSG_MUTE"},
    {"vaServer", 0x70003, "VPM_MSG_HOLD"},
    {"vaServer", 0x70004, "VPM_MSG_CONFERENCE"},
    {"vaServer", 0x70005, "VPM_MSG_REMOTE_DTMF"},
    {"vaServer", 0x70006, "VPM_MSG_KEY_TONE"},
    {"vaServer", 0x70007, "VPM_MSG_TONE"},
    {"vaServer", 0x70008, "VPM_MSG_RING"},
    {"vaServer", 0x7000C, "VPM_MSG_HANDSET"},
    {"vaServer", 0x7000D, "VPM_MSG_HANDFREE"},
    {"vaServer", 0x7000E, "VPM_MSG_HEADSET"},
    {"vaServer", 0x7000F, "VPM_MSG_ECHO_TEST"},
    {"vaServer", 0x70011, "VPM_MSG_GROUP"},
    {"vaServer", 0x70014, "VPM_MSG_VOLUME"},
    {"vaServer", 0x70015, "VPM_MSG_CHANNEL7"},
    {"vaServer", 0x70016, "VPM_MSG_NETWORK_PARAM"},
    {"vaServer", 0x70017, "VPM_MSG_BT_HEADSET"},
    {"autoServer", 0xB0001, "AUTOP_MSG_START"},
    {"autoServer", 0xB000A, "AUTOP_MSG_START_REDIRECT"},
    {"autoServer", 0xA0002, "AUTOP_MSG_APPLY_CONFIG"},
};

bool ScopeMatches(const char* scope, const std::string& thread) {
    if (!*scope) return true;
    size_t n = strlen(scope);
    if (scope[n - 1] == '*') return thread.compare(0, n - 1, scope, n - 1) == 0;
    return thread == scope;
}

}  // namespace

const char* MessageName(const std::string& thread, UINT id) {
    for (const Name& n : kNames)
        if (n.id == id && ScopeMatches(n.scope, thread)) return n.name;
    // The SIP stack's events on the GUI thread (broadcasts too).
    if ((thread == "app_Dalmor" || thread == "*") && id >= 0xA0000 && id <= 0xA0029) {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> v;
            for (const char* n : kSipNames) v.push_back(std::string("PHONE_MSG_") + n);
            return v;
        }();
        return names[id - 0xA0000].c_str();
    }
    return "";
}

}  // namespace host
