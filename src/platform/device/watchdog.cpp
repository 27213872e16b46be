/*
 * Records watchdog feeds and closes as device calls while recording is on, and otherwise does
 * nothing.
 */
#include "device/watchdog.h"

#include <string>

#include "host/recorder.h"

void feed_watch_dog(int time) {
    if (!host::RecordingOn()) return;
    host::RecordCall(host::EvKind::Device, "feed_watch_dog", {{"time", std::to_string(time)}});
}

void close_watch_dog() {
    if (!host::RecordingOn()) return;
    host::RecordCall(host::EvKind::Device, "close_watch_dog", {});
}
