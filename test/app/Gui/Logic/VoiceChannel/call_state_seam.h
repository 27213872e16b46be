// The call state the voice channel asks call control about, set by its tests.
// Linked into the voice channel's test program only: the program's own
// definitions of these four queries come before talk-logic's, so the tests can
// put the calls in states whose routines have not landed yet (a dial screen
// playing DTMF) or that a real call would reach only through the voice module
// they test. The mute and the talk/colour-ringback queries are call control's.
#pragma once

namespace callstate {
// What the queries answer (all false by default, again after a platform reset).
void SetAllSessionRinging(bool ringing);
void SetPlayKeyDTMF(bool plays);
}  // namespace callstate
