// Host control of the multicast paging library. ResetPlatform restores the
// defaults: paging_start and paging_stop answer 0, no callback is registered.
#pragma once

#include "msgdefs/paging_param.h"

namespace host {
namespace paging {

// What paging_start and paging_stop return from now on.
void SetStartResult(int result);
void SetStopResult(int result);

// The library's event (1 a page starts, 2 a page ends) with its record, as if
// a page arrived on the network: the registered callback runs on the caller's
// thread, or on a thread of its own in threaded mode (waited for). False when
// no callback is registered for the event.
bool FireEvent(int event, const PAGING_PARAM_T& page);

}  // namespace paging
}  // namespace host
