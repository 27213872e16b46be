// The fake expansion-module device "/dev/ravo0": a chain of modules, the
// driver's answers to the count and kind queries, a recorded command log and
// an event queue behind the blocking read.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "device/backlight.h"
#include "device/ravo_dev.h"
#include "host/device_state.h"
#include "host/host.h"
#include "host/recorder.h"

namespace host {
namespace device {
namespace {

const char kPath[] = "/dev/ravo0";

// One mutex guards all of this, and one condition variable serves the readers, the event feeder
// and the reset. That is why wake-ups use notify_all and each waiter checks its own condition
// again.
struct RavoState {
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;               // what command 49 answers
    std::map<int, int> kinds;    // driver kind by module index
    int opens = 0;               // open descriptors: a reader runs behind them
    std::map<int, int> results;  // by command nr
    std::deque<ravo_dev::Event> queue;
    int failNext = 0;  // 1 error, 2 short read
    // Counts readers from entry to exit, while waiting counts just the blocked ones. ResetRavo
    // needs the first number and FeedRavoEvent the second.
    int inRead = 0;    // readers inside Read
    int waiting = 0;   // readers blocked on an empty queue
    // Grows on each reset and is never set back, so a reader can tell that a reset happened while
    // it was blocked.
    unsigned epoch = 0;
    std::map<int, int> light;
};

RavoState& R() {
    // The state is never destroyed, so a reader thread still running at process exit does not meet
    // a dead mutex.
    static RavoState* s = new RavoState();
    return *s;
}

std::string Num(long long v) { return std::to_string(v); }

class Ravo : public FakeDevice {
public:
    bool Open(int) override {
        std::lock_guard<std::mutex> lk(R().mu);
        ++R().opens;
        return true;
    }
    void Close() override {
        std::lock_guard<std::mutex> lk(R().mu);
        // A reset zeroes the count while descriptors may still be open, so a late Close must not
        // take it below zero.
        if (R().opens > 0) --R().opens;
    }
    ssize_t Read(void* buf, size_t n) override {
        RavoState& s = R();
        std::unique_lock<std::mutex> lk(s.mu);
        // Remembered at entry and compared after every wake-up: a reader that began before a reset
        // leaves with EBADF, one that begins afterwards blocks as usual.
        unsigned epoch = s.epoch;
        ++s.inRead;
        ssize_t rc = -1;
        int err = 0;
        for (;;) {
            if (s.epoch != epoch) {
                err = EBADF;  // the platform was reset: the descriptor is gone
                break;
            }
            // A planned failure goes before queued events and is used up by one read. The event
            // stays queued for the next read.
            if (s.failNext) {
                int f = s.failNext;
                s.failNext = 0;
                if (f == 1) {
                    err = EIO;
                } else {
                    // The short read hands back at most 10 zero bytes, fewer if the caller's
                    // buffer is smaller.
                    rc = (ssize_t)std::min(n, (size_t)10);
                    std::memset(buf, 0, (size_t)rc);
                }
                break;
            }
            if (!s.queue.empty()) {
                ravo_dev::Event e = s.queue.front();
                s.queue.pop_front();
                rc = (ssize_t)std::min(n, sizeof e);
                std::memcpy(buf, &e, (size_t)rc);
                break;
            }
            // The count goes up before the notify, so a FeedRavoEvent waiting for the reader's
            // return sees it. The wait then gives up the mutex, and the loop checks epoch, failure
            // and queue again.
            ++s.waiting;
            s.cv.notify_all();
            s.cv.wait(lk);
            --s.waiting;
        }
        --s.inRead;
        s.cv.notify_all();
        if (rc < 0) errno = err;
        return rc;
    }

    int Ioctl(unsigned long req, void* arg) override {
        if (req == ravo_dev::kRawPageRequest) {
            RecordCall(EvKind::Device, "ravo_raw", {{"req", Num((long long)req)}, {"value", Num((long long)(intptr_t)arg)}});
            return 0;
        }
        // The low byte is the command number and all higher bits must match: 0x40045A31 passes and
        // gives nr 49. A null argument is refused here because the block is read below.
        if ((req & ~0xFFul) != 0x40045A00ul || !arg) {
            errno = ENOTTY;
            return -1;
        }
        int nr = (int)(req & 0xFF);
        ravo_dev::CmdBlock* b = static_cast<ravo_dev::CmdBlock*>(arg);
        int rc = 0;
        {
            std::lock_guard<std::mutex> lk(R().mu);
            auto it = R().results.find(nr);
            // A scripted result replaces the default 0. When it is negative the block is left as
            // the caller filled it and the call ends in EIO.
            if (it != R().results.end()) rc = it->second;
            if (rc >= 0 && nr == ravo_dev::CMD_COUNT) b->value = (uint32_t)R().count;
            if (rc >= 0 && nr == ravo_dev::CMD_KIND) {
                auto k = R().kinds.find(b->module);
                b->value = k != R().kinds.end() ? (uint32_t)k->second : 0xFFu;
            }
        }
        std::vector<std::pair<std::string, std::string>> args = {
            {"nr", Num(nr)},         {"module", Num(b->module)}, {"flags", Hex(b->flags)},
            {"page", Num(b->page)},  {"row", Num(b->row)},       {"col", Num(b->column)},
            {"len", Num(b->length)}, {"value", Num(b->value)},   {"ret", Num(rc)}};
        // The text's address does not survive the call: its bytes are copied now.
        if (nr == ravo_dev::CMD_LCD && b->text)
            args.push_back({"text", Quote(std::string(b->text, std::min<size_t>(b->length, ravo_dev::kMaxText)))});
        // Recorded after the state lock is released, with the value field already holding the
        // answer.
        RecordCall(EvKind::Device, "ravo_ioctl", std::move(args));
        if (rc < 0) errno = EIO;
        return rc;
    }
};

void ResetRavo() {
    RavoState& s = R();
    std::unique_lock<std::mutex> lk(s.mu);
    // The new epoch must come before the notify, otherwise the woken readers would find nothing
    // changed and block again.
    ++s.epoch;
    s.cv.notify_all();
    // No reader outlives the platform inside the fake.
    s.cv.wait_for(lk, std::chrono::seconds(5), [&] { return s.inRead == 0; });
    // The waiting count is not cleared here, since each reader takes itself off it on the way out.
    s.kinds.clear();
    s.count = 0;
    s.opens = 0;
    s.results.clear();
    s.queue.clear();
    s.failNext = 0;
    s.light.clear();
}

struct RavoRegistrar {
    RavoRegistrar() { AddResetHook(ResetRavo); }
} registrar;

}  // namespace

void AttachRavo(const std::vector<int>& kinds, int ehsPort) {
    {
        std::lock_guard<std::mutex> lk(R().mu);
        // With kinds {3, 4} and ehsPort 6 the count is 2, while the kinds map holds entries 0, 1
        // and 6. The extra port does not raise the count, and it overrides the kind if its index
        // is already in the list.
        R().count = (int)kinds.size();
        R().kinds.clear();
        for (size_t i = 0; i < kinds.size(); ++i) R().kinds[(int)i] = kinds[i];
        if (ehsPort >= 0) R().kinds[ehsPort] = 2;
    }
    RegisterFake(kPath, std::make_shared<Ravo>());
}

void SetRavoKind(int module, int kind) {
    std::lock_guard<std::mutex> lk(R().mu);
    R().kinds[module] = kind;
}

void SetRavoCommandResult(int nr, int result) {
    std::lock_guard<std::mutex> lk(R().mu);
    // Stays in force for every later call of this command until a reset.
    R().results[nr] = result;
}

void FeedRavoEvent(int module, int event, int row, int column) {
    RavoState& s = R();
    std::unique_lock<std::mutex> lk(s.mu);
    ravo_dev::Event e{};
    e.module = (uint16_t)module;
    e.event = (uint16_t)event;
    e.row = (uint16_t)row;
    e.column = (uint16_t)column;
    s.queue.push_back(e);
    s.cv.notify_all();
    // Without an open descriptor nobody would take the event, and the wait below would run its
    // full five seconds. The event stays queued for a later reader.
    if (s.opens == 0) return;
    // Taken and the reader back in its next read: what it posted is queued.
    s.cv.wait_for(lk, std::chrono::seconds(5), [&] { return s.queue.empty() && s.waiting > 0; });
}

void FailNextRavoRead(bool shortRead) {
    std::lock_guard<std::mutex> lk(R().mu);
    // A second call before the next read replaces the first. The notify lets an already blocked
    // reader fail at once.
    R().failNext = shortRead ? 2 : 1;
    R().cv.notify_all();
}

void SetRavoLightValue(int level, int value) {
    std::lock_guard<std::mutex> lk(R().mu);
    R().light[level] = value;
}

}  // namespace device
}  // namespace host

int BackLightManager::GetRavoLightValueByLevel(int level) {
    // Ten per level unless SetRavoLightValue stored another value: level 7 gives 70.
    int v = level * 10;
    {
        std::lock_guard<std::mutex> lk(host::device::R().mu);
        auto it = host::device::R().light.find(level);
        if (it != host::device::R().light.end()) v = it->second;
    }
    host::RecordQuery(host::EvKind::Device, "BackLightManager::GetRavoLightValueByLevel",
                      {{"level", std::to_string(level)}, {"ret", std::to_string(v)}});
    return v;
}
