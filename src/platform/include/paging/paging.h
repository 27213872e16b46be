// The multicast paging library: it streams a page to a multicast group and
// listens to groups, telling its user when a page on one of them starts or
// ends. Every function returns 0 on success.
#pragma once

#include "msgdefs/paging_param.h"

// Events handed to the callbacks.
enum PAGING_EVENT { PAGING_EVENT_START = 1, PAGING_EVENT_END = 2 };

// Runs on the library's own thread with the library's record of the page.
typedef void (*PAGING_EVENT_CALLBACK)(const PAGING_PARAM_T* page);

int paging_init();
int paging_set_debug_level(int level);
// One callback per event; a null callback removes it.
int paging_set_event_callback(int event, PAGING_EVENT_CALLBACK callback);
// A listen entry: direction 1, the multicast address and port.
int paging_add_listen(const PAGING_PARAM_T* listen);
int paging_remove_listen(const PAGING_PARAM_T* listen);
// Streams of one page: sent (direction 0) or received (direction 1).
int paging_start(const PAGING_PARAM_T* page);
int paging_stop(const PAGING_PARAM_T* page, STOPPAGE kind);
int paging_exit();
