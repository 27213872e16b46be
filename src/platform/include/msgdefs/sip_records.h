// Records the SIP stack fixes: their layout is the stack's, so every offset
// is checked at compile time.
#pragma once

#include <cstddef>
#include <cstring>

// One SIP party: three NUL-terminated texts of 100 bytes each.
struct sipua_user_info_t {
    char display_name[100];  // offset 0
    char user_name[100];     // offset 100
    char server[100];        // offset 200
};

static_assert(sizeof(sipua_user_info_t) == 300, "sipua_user_info_t is 300 bytes");
static_assert(offsetof(sipua_user_info_t, display_name) == 0, "display name at byte 0");
static_assert(offsetof(sipua_user_info_t, user_name) == 100, "user name at byte 100");
static_assert(offsetof(sipua_user_info_t, server) == 200, "server at byte 200");

// A zero-filled record with the texts copied in (each cut to 99 bytes).
inline sipua_user_info_t MakeSipUserInfo(const char* display, const char* user, const char* server) {
    sipua_user_info_t info;
    std::memset(&info, 0, sizeof info);
    auto put = [](char* field, const char* text) {
        if (text) std::strncpy(field, text, 99);
    };
    put(info.display_name, display);
    put(info.user_name, user);
    put(info.server, server);
    return info;
}

// The caller's record of an incoming call: a party followed by what the call
// carried. Texts are NUL-terminated within their fields.
struct sipua_ext_user_info_t {
    sipua_user_info_t party;   // offset 0: display name, user, server
    char auto_answer[100];     // offset 300: automatic-answer instruction; "0" marks an intercom call
    char alert_info[40];       // offset 400: Alert-Info value
    char ring_header[60];      // offset 440: header that carried a ring URL ("Alert-Info": download)
    char reserved1;            // offset 500
    char no_forward;           // offset 501: 1 = forward-always does not apply
    char has_picture;          // offset 502: 1 = a caller-picture URL is present
    char reserved2[97];        // offset 503
    char ring_extra[40];       // offset 600: extra information for the ring download
    char ring_url[260];        // offset 640: ring URL, then (Alert-Info) the picture URL after its NUL
    char forwarded_by_name[100];    // offset 900
    char forwarded_by_number[100];  // offset 1000
};

static_assert(sizeof(sipua_ext_user_info_t) == 1100, "sipua_ext_user_info_t is 1100 bytes");
static_assert(offsetof(sipua_ext_user_info_t, auto_answer) == 300, "layout");
static_assert(offsetof(sipua_ext_user_info_t, alert_info) == 400, "layout");
static_assert(offsetof(sipua_ext_user_info_t, ring_header) == 440, "layout");
static_assert(offsetof(sipua_ext_user_info_t, no_forward) == 501, "layout");
static_assert(offsetof(sipua_ext_user_info_t, has_picture) == 502, "layout");
static_assert(offsetof(sipua_ext_user_info_t, ring_extra) == 600, "layout");
static_assert(offsetof(sipua_ext_user_info_t, ring_url) == 640, "layout");
static_assert(offsetof(sipua_ext_user_info_t, forwarded_by_name) == 900, "layout");
static_assert(offsetof(sipua_ext_user_info_t, forwarded_by_number) == 1000, "layout");
