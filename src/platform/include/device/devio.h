// Device seam: the logic reaches device files ("/dev/...") only through these.
// On the phone they are open/read/ioctl/close; on the host they reach the fake
// devices registered in host/device_state.h, and opening a path without a fake fails.
#pragma once

#include <sys/types.h>

#include <cstddef>

int devio_open(const char* path, int flags);
ssize_t devio_read(int fd, void* buf, size_t n);
int devio_ioctl(int fd, unsigned long req, void* arg);
int devio_close(int fd);
