// Message ids and configuration areas: one vocabulary for the logic and the
// host platform. Ids mean different things on different threads (0x40002 is
// a SIP command on a client thread and a module event on "app_Dalmor").
#pragma once

// The constants of every message id in msgids.def.
#define MSG_ID(scope, name, id) constexpr unsigned int name = id;
#define MSG_NAME(scope, name, id)
#include "msgdefs/msgids.def"
#undef MSG_ID
#undef MSG_NAME

// The range of the SIP stack's messages to "app_Dalmor" (its table ends at PHONE_MSG_LAST).
constexpr unsigned int PHONE_MSG_RANGE_END = 0xA0049;
// The phone requests of outside processes to "app_Dalmor" that call control hears.
constexpr unsigned int PHONE_REQUEST_RANGE_FIRST = 0x30000;
constexpr unsigned int PHONE_REQUEST_RANGE_LAST = 0x3002C;

// Configuration areas: wParam of BROAD_MSG_CONFIG_CHANGE.
enum {
    ST_FORWARD = 1,
    ST_DSSKEY = 2,
    ST_ACCOUNT = 3,
    ST_DIAL_PLAN = 4,
    ST_DIAL_NOW = 6,
    ST_CONTACTS = 8,
    ST_NETWORK = 9,
    ST_DSSKEY_ITEM = 10,
    ST_CALL_WAITING = 11,
    ST_AUTO_ANSWER = 13,
    ST_LANGUAGE = 16,
    ST_AREA_CODE = 18,
    ST_BLOCK_OUT = 19,
    ST_SMS = 24,
    ST_RAVO_KEY = 25,
    ST_FWD_DND_ADVANCED = 28,
    ST_DND = 30,
    ST_SUPERSEARCH = 35,
    ST_FEATURE_SYNC = 37,
    ST_ACD = 39,
    ST_MULTICAST_PAGING = 42,
    ST_MULTI_FORWARD = 43,
    ST_CONTACT_XPORT = 46,
    ST_REMOTE_PHONEBOOK = 47,
    ST_BSFT_PHONEBOOK = 49,
    ST_BLACKLIST_SHOW = 50,
    ST_SUPERSEARCH_2 = 52,
    ST_RING_LIST = 53,
    ST_BSFT_XSI = 54,
    ST_BSFT_PHONEBOOK_2 = 55,
    ST_FAVORITE_CONFIG = 56,
    ST_DISTINCTIVE_RING = 57,
    ST_WALLPAPER = 86,
    ST_PAGE_TIPS = 91,
    ST_AUTO_BLF_LIST = 92,
};
