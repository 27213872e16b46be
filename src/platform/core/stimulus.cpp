#include "host/stimulus.h"

#include <atomic>

namespace host {

namespace {
// Starts at 1 so that a cache entry stamped 0 is never current.
std::atomic<uint64_t> g_epoch{1};
}  // namespace

void NoteStimulus() { g_epoch.fetch_add(1, std::memory_order_acq_rel); }

uint64_t StimulusEpoch() { return g_epoch.load(std::memory_order_acquire); }

}  // namespace host
