// The call state the voice channel asks call control about, set by its tests.
// Linked into the voice channel's test program only: the program's own
// definitions of these six queries come before talk-logic's, so the tests can
// put the calls in states whose routines have not landed yet (every session
// ringing, a dial screen playing DTMF). It goes when they land.
#pragma once

namespace callstate {
// What the queries answer (all false by default, again after a platform reset).
void SetSessionExist(bool exists);
void SetSessionInTalking(bool talking);
void SetAllSessionRinging(bool ringing);
void SetMuteStatus(bool muted);
void SetPlayKeyDTMF(bool plays);
// talkLogic_GetTalkAndColorRingbackStatus's outputs.
void SetTalkAndColorRingback(bool talking, bool colourRingback);
}  // namespace callstate
