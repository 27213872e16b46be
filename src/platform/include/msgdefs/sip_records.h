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
