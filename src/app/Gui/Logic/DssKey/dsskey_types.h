// Key addresses, key types and key records: the values every part of the key
// subsystem, the GUI application and the neighbouring libraries exchange.
#pragma once

#include <string>

#include "QPList.h"

enum DSSKEY_MODULE_TYPE : int {
    DMT_LINEKEY_MODULE = 0,
    DMT_MEMKEY_MODULE = 1,
    DMT_RAVO38_MODULE = 38,
    DMT_RAVO39_MODULE = 39,
    DMT_RAVO40_MODULE = 40,
    DMT_NON = 255,
};

// A key set holds at most this many keys: the key index has six bits.
constexpr int DSSKEY_MAX_KEYS_PER_SET = 64;

// The packed key address: module type in bits 24 to 31, expansion-module
// index in bits 6 to 23 (only 6 to 9 read back), key index in bits 0 to 5.
class DSSKEYINFO {
public:
    DSSKEYINFO() : m_iValue((int)0xFF000000u) {}
    DSSKEYINFO(DSSKEY_MODULE_TYPE type, int keyIndex, int ravoIndex)
        : m_iValue((int)((((unsigned)type << 24) | (((unsigned)ravoIndex << 6) & 0xFFFFFFu)) + (unsigned)keyIndex)) {}
    DSSKEYINFO(int raw) : m_iValue(raw) {}
    DSSKEYINFO& operator=(int raw) {
        m_iValue = raw;
        return *this;
    }
    DSSKEYINFO(const DSSKEYINFO&) = default;
    DSSKEYINFO& operator=(const DSSKEYINFO&) = default;

    operator int() const { return m_iValue; }
    int KeyIndex() const { return (int)((unsigned)m_iValue & 0x3Fu); }
    int ModuleType() const { return (int)((unsigned)m_iValue >> 24); }
    int RavoIndex() const {
        int type = ModuleType();
        if (type == DMT_LINEKEY_MODULE || type == DMT_MEMKEY_MODULE || type == DMT_NON) return -1;
        return (int)(((unsigned)m_iValue >> 6) & 0xFu);
    }
    bool valid() const { return ModuleType() != DMT_NON; }
    int GetAbsoluteIndex() const {
        int type = ModuleType();
        if (type == DMT_LINEKEY_MODULE || type == DMT_MEMKEY_MODULE) return KeyIndex();
        if (IsRavoModule((DSSKEY_MODULE_TYPE)type)) return 30 + 40 * RavoIndex() + KeyIndex();
        return 0;
    }
    static bool IsRavoModule(DSSKEY_MODULE_TYPE type) {
        return type == DMT_RAVO38_MODULE || type == DMT_RAVO39_MODULE || type == DMT_RAVO40_MODULE;
    }

private:
    int m_iValue;
};

// The function of a key. Ids 0 to 65 are accepted in key files; 66 ends the
// name table.
enum DssKey_Type : int {
    DT_NA = 0,
    DT_CONF = 1,
    DT_FWD = 2,
    DT_TRAN = 3,
    DT_HOLD = 4,
    DT_DND = 5,
    DT_REDIAL = 6,
    DT_CALLRETURN = 7,
    DT_SMS = 8,
    DT_PICKUP = 9,
    DT_CALLPARK = 10,
    DT_DTMF = 11,
    DT_VOICEMAIL = 12,
    DT_SPEEDDIAL = 13,
    DT_INTERCOM = 14,
    DT_LINE = 15,
    DT_BLF = 16,
    DT_URL = 17,
    DT_GROUPLISTEN = 18,
    DT_PUBLICHOLD = 19,
    DT_PRIVATEHOLD = 20,
    DT_SHARELINE = 21,
    DT_XMLGROUP = 22,
    DT_GROUPPICKUP = 23,
    DT_PAGING = 24,
    DT_RECORD = 25,
    DT_XMLBROWSER = 27,
    DT_HOTDESKING = 34,
    DT_URLRECORD = 35,
    DT_LDAP = 38,
    DT_BLFLIST = 39,
    DT_PREFIX = 40,
    DT_ZERO_TOUCH = 41,
    DT_ACD = 42,
    DT_LOCALGROUP = 45,
    DT_BSGROUP = 46,
    DT_KEYGUARD = 50,
    DT_MEET_ME = 55,
    DT_RETRIEVE_PARK = 56,
    DT_HOTELING = 57,
    DT_ACD_TRACE = 58,
    DT_DISPCODE = 59,
    DT_ESCALATE = 60,
    DT_FAVORITES = 61,
    DT_LAST = 66,
};

// Statuses of the key UI record; 39 to 47 are the talk statuses of bound keys.
enum Dsskey_Status : int {
    DS_SESSION_FIRST = 39,
    DS_SESSION_NORMAL_USING = 40,
    DS_SESSION_HOLD = 42,
    DS_SESSION_CALL_IN = 43,
    DS_SESSION_CALL_Out = 44,
    DS_SESSION_TALK = 45,
    DS_SESSION_DIAL = 46,
    DS_SESSION_END = 47,
};

// The remote state of what a key watches (bits 0 to 4 of a status byte).
enum BLF_STATUS_CODE : int {
    CN_BLF_STATUS_IDLE = 0,
    CN_BLF_STATUS_RINGING = 1,
    CN_BLF_STATUS_TALKING = 2,
    CN_BLF_STATUS_UNKOWN = 3,
    CN_BLA_STATUS_IDLE = 4,
    CN_BLA_STATUS_SEIZED = 5,
    CN_BLA_STATUS_PROGRESSING = 6,
    CN_BLA_STATUS_ALERTING = 7,
    CN_BLA_STATUS_ACTIVE = 8,
    CN_BLA_STATUS_HELD = 9,
    CN_BLA_STATUS_HELD_PRIVATE = 10,
    CN_BLA_STATUS_BRIDGE_ACTIVE = 11,
    CN_BLA_STATUS_BRIDGE_HELD = 12,
    CN_BLA_STATUS_UNKOWN = 13,
    CN_BLF_STATUS_HOLD = 19,
    CN_BLF_STATUS_CALLOUT = 20,
    CN_BLF_STATUS_PARKED = 21,
};

// The record of one key. The GUI application reads it as laid out here.
struct DssKeyLogicData {
    int lockType = 0;
    DssKey_Type type = (DssKey_Type)-1;
    int labelFlag = -1;
    std::string label;
    std::string value;
    std::string extension;
    DSSKEY_MODULE_TYPE moduleType = DMT_NON;
    int status = -1;
    QPList<int> lineStatuses;
    int ravoIndex = -1;
    int keyIndex = -1;
    int line = -1;
    int selectedIndex = -1;
    DSSKEYINFO keyInfo;

    void clear() { *this = DssKeyLogicData(); }
};
