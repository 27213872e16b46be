// The one call-state answer the voice channel's tests still set themselves:
// whether the dial screen plays a key's tone. Linked into the voice channel's
// test program only, its definition comes before talk-logic's; it goes when
// the dial routine lands. Every other query is answered by real sessions
// (talk_sessions.h).
#pragma once

namespace callstate {
// What the query answers (false by default, again after a platform reset).
void SetPlayKeyDTMF(bool plays);
}  // namespace callstate
