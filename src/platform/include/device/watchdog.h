// The hardware watchdog of the device library. On the host neither call
// touches a device (a watchdog device of the machine could reset it): each
// is a recorded device event.
#pragma once

// Feeds the watchdog; time is the count the watchdog runs on (0 to 15).
void feed_watch_dog(int time);
void close_watch_dog();
