// The device seam on the host: descriptors that lead to registered fake devices.
#include "device/devio.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "device_internal.h"
#include "host/device_state.h"
#include "host/host.h"
#include "host/recorder.h"

namespace host {
namespace device {

// Routes devio calls to fake devices registered by path and records opens, ioctls and closes. An
// open descriptor shares ownership of its device, so removing or replacing the registration leaves
// descriptors already open working. The mutex in Seam guards both tables and StateMu guards the
// handset state, while the devices' own methods are called with the Seam lock released. A static
// object installs the standard keypad at startup and hooks the same reset for later.
FakeDevice::~FakeDevice() = default;
bool FakeDevice::Open(int) { return true; }
// The defaults for reading and ioctl refuse with an errno, so a fake overrides just what it
// supports.
ssize_t FakeDevice::Read(void*, size_t) {
    errno = EINVAL;
    return -1;
}
int FakeDevice::Ioctl(unsigned long, void*) {
    errno = ENOTTY;
    return -1;
}
void FakeDevice::Close() {}

namespace {

struct OpenFile {
    std::string path;
    std::shared_ptr<FakeDevice> dev;
};

struct Seam {
    std::mutex mu;
    std::map<std::string, std::shared_ptr<FakeDevice>> fakes;
    std::map<int, OpenFile> open;
    int nextFd = 1000;  // far from the host's own descriptors, never reused
};

Seam& S() {
    static Seam s;
    return s;
}

// Keys held down, as the input layer reports them (EVIOCGKEY).
class Keypad : public FakeDevice {
public:
    int Ioctl(unsigned long req, void* arg) override {
        // Type, number and direction must match, but not the size: that part of the request
        // carries the caller's buffer length.
        if (_IOC_TYPE(req) != 'E' || _IOC_NR(req) != _IOC_NR(EVIOCGKEY(0)) || _IOC_DIR(req) != _IOC_READ) {
            errno = ENOTTY;
            return -1;
        }
        if (!arg) {
            errno = EFAULT;
            return -1;
        }
        unsigned char map[(KEY_MAX + 1) / 8] = {};
        {
            std::lock_guard<std::mutex> lock(StateMu());
            // One bit per key, at bit key % 8 of byte key / 8, so key 35 would be bit 3 of byte 4.
            // The hook key counts as held down while the handset is not lifted.
            if (!handsetLifted) map[kHandsetHookKey / 8] |= (unsigned char)(1u << (kHandsetHookKey % 8));
        }
        // Like the kernel: at most the map, at most what the caller asked for.
        size_t n = std::min((size_t)_IOC_SIZE(req), sizeof map);
        std::memcpy(arg, map, n);
        return (int)n;
    }
    static bool handsetLifted;  // under StateMu()
};
bool Keypad::handsetLifted = false;

void Rec(const char* name, std::vector<std::pair<std::string, std::string>> args) {
    RecordCall(EvKind::Device, name, std::move(args));
}

// Returns a shared pointer, so the device outlives a close on another thread while the caller
// still uses it.
std::shared_ptr<FakeDevice> Lookup(int fd, std::string* path) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().open.find(fd);
    if (it == S().open.end()) return nullptr;
    if (path) *path = it->second.path;
    return it->second.dev;
}

}  // namespace

void SetHandsetLifted(bool lifted) {
    std::lock_guard<std::mutex> lock(StateMu());
    Keypad::handsetLifted = lifted;
}

void RegisterFake(const std::string& path, std::shared_ptr<FakeDevice> device) {
    std::lock_guard<std::mutex> lock(S().mu);
    // A null device removes the path, which is how RemoveFake works.
    if (device)
        S().fakes[path] = std::move(device);
    else
        S().fakes.erase(path);
}

void RemoveFake(const std::string& path) { RegisterFake(path, nullptr); }

void ResetDevices() {
    std::map<int, OpenFile> open;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        // The open files are swapped out under the lock and closed after it is released, so a
        // device's Close may use the seam without deadlock.
        open.swap(S().open);
        S().fakes.clear();
        S().fakes["/dev/keypad0"] = std::make_shared<Keypad>();
    }
    for (auto& o : open) o.second.dev->Close();
    {
        std::lock_guard<std::mutex> lock(StateMu());
        Net() = NetState{};
        Keypad::handsetLifted = false;
    }
}

namespace {
struct ResetRegistrar {
    // Runs during static initialisation; S(), StateMu() and Net() are function-local statics, so
    // they are built on first use whatever the order of the source files.
    ResetRegistrar() {
        ResetDevices();
        AddResetHook(ResetDevices);
    }
} registrar;
}  // namespace

}  // namespace device
}  // namespace host

using host::device::S;

int devio_open(const char* path, int flags) {
    std::string p = path ? path : "";
    std::shared_ptr<host::device::FakeDevice> dev;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto it = S().fakes.find(p);
        if (it != S().fakes.end()) dev = it->second;
    }
    int fd = -1, err = ENOENT;
    if (dev) {
        // Called without the lock, and a descriptor number is taken only once the device accepts.
        // An unknown path ends as ENOENT, a refusal as EACCES.
        if (dev->Open(flags)) {
            std::lock_guard<std::mutex> lock(S().mu);
            fd = S().nextFd++;
            S().open[fd] = host::device::OpenFile{p, dev};
        } else {
            err = EACCES;
        }
    }
    host::device::Rec(
        "devio_open",
        {{"path", host::Quote(p)}, {"flags", host::Hex((unsigned)flags)}, {"ret", std::to_string(fd)}});
    // Set last, because the recording above may change errno.
    if (fd < 0) errno = err;
    return fd;
}

ssize_t devio_read(int fd, void* buf, size_t n) {
    auto dev = host::device::Lookup(fd, nullptr);
    if (!dev) {
        errno = EBADF;
        return -1;
    }
    return dev->Read(buf, n);
}

int devio_ioctl(int fd, unsigned long req, void* arg) {
    std::string path;
    auto dev = host::device::Lookup(fd, &path);
    int rc = -1, err = EBADF;
    if (dev) {
        // Cleared first, so that a device which fails without setting errno does not pass on a
        // stale value from earlier.
        errno = 0;
        rc = dev->Ioctl(req, arg);
        err = errno;
    }
    // A call on an unknown descriptor is recorded too, with an empty path and -1.
    std::vector<std::pair<std::string, std::string>> args = {
        {"path", host::Quote(path)}, {"req", host::Hex((unsigned)req)}, {"ret", std::to_string(rc)}};
    // A request that only reads (the keys held down) asks; any other may change the device.
    if (_IOC_DIR(req) == _IOC_READ)
        host::RecordQuery(host::EvKind::Device, "devio_ioctl", std::move(args));
    else
        host::device::Rec("devio_ioctl", std::move(args));
    if (rc < 0) errno = err;
    return rc;
}

int devio_close(int fd) {
    std::shared_ptr<host::device::FakeDevice> dev;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto it = S().open.find(fd);
        if (it != S().open.end()) {
            dev = it->second.dev;
            path = it->second.path;
            // Erased under the lock, so of two closes of one descriptor only the first finds the
            // device and closes it; the other gets EBADF.
            S().open.erase(it);
        }
    }
    if (!dev) {
        errno = EBADF;
        return -1;
    }
    dev->Close();
    host::device::Rec("devio_close", {{"path", host::Quote(path)}});
    return 0;
}
