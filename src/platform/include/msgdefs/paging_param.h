// The paging library's record of one multicast page (180 bytes), exchanged
// with the library and carried as extra data of the listen message. It holds
// no pointer, so its layout is the same on the target and on the host.
#pragma once

#include <cstddef>
#include <cstdint>

// How a page's media stops, as the paging layer takes it.
enum STOPPAGE { STOPPAGE_0 = 0, STOPPAGE_1 = 1, STOPPAGE_2 = 2 };

struct PAGING_PARAM_T {
    int32_t direction;  // 1 received or a listen entry, 0 sent
    int32_t payload;
    char codec[16];
    char localIP[48];
    int32_t localPort;
    char multicastIP[48];
    int32_t multicastPort;
    char senderIP[48];
    int32_t secondLocalPort;
};

static_assert(sizeof(PAGING_PARAM_T) == 180, "paging record size");
static_assert(offsetof(PAGING_PARAM_T, payload) == 4, "layout");
static_assert(offsetof(PAGING_PARAM_T, codec) == 8, "layout");
static_assert(offsetof(PAGING_PARAM_T, localIP) == 24, "layout");
static_assert(offsetof(PAGING_PARAM_T, localPort) == 72, "layout");
static_assert(offsetof(PAGING_PARAM_T, multicastIP) == 76, "layout");
static_assert(offsetof(PAGING_PARAM_T, multicastPort) == 124, "layout");
static_assert(offsetof(PAGING_PARAM_T, senderIP) == 128, "layout");
static_assert(offsetof(PAGING_PARAM_T, secondLocalPort) == 176, "layout");
