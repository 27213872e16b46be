// Time and sleeps as the logic reads them: virtual on the host.
#pragma once

#include <ctime>
#include <sys/time.h>

namespace plat_time {
time_t Time(time_t* out);
int GetTimeOfDay(struct timeval* tv);
// Broken-down local time, in the settable time zone.
struct tm* LocalTime(const time_t* t, struct tm* out);
int USleep(unsigned usec);
// Waits ms of real time, never the virtual clock: a plain thread's back-off.
void RealTimeWait(unsigned ms);
}  // namespace plat_time
