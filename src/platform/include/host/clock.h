// The virtual clock that tests advance.
#pragma once

#include <cstdint>
#include <ctime>

namespace host {

// Milliseconds since the platform started.
int64_t Now();
// Walks the due timer expiries in time order, pumping after each.
void Advance(int64_t ms);
// Moves the clock without dispatching; due expiries are queued (a blocked thread).
void SleepClock(int64_t ms);

// Wall clock: SetWallTime sets the time now; WallTime moves on with the virtual clock.
void SetWallTime(time_t epoch);
time_t WallTime();
// Offset of local time from UTC, in seconds.
void SetTimeZoneOffset(long seconds);
long TimeZoneOffset();

}  // namespace host
