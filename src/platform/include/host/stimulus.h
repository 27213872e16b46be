// The stimulus epoch: one process-wide counter that moves on every outside
// stimulus (a post, send or broadcast from outside, each step of Advance, a
// file written through the wrappers, the test kit or a script, a write
// through the INI module or the configuration store). Caches of file content
// check their files again once per epoch instead of once per read.
#pragma once

#include <cstdint>

namespace host {

void NoteStimulus();
uint64_t StimulusEpoch();

}  // namespace host
