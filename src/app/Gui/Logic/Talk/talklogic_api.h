// Call-control queries that other subsystems call on "app_Dalmor".
#pragma once

// A visible session exists; with the flag, not when every one is an auto-redial session.
bool talkLogic_SessionExist(bool ignoreAutoRedial);
// The focused call talks (true for a conference or no single focused session).
bool talkLogic_IsSessionInTalking();
bool talkLogic_IsAllSessionRinging();
// Call control's microphone mute.
bool talkLogic_GetMuteStatus();
// The focused dial routine plays a DTMF tone for the key.
bool talkLogic_IsPlayKeyDTMF(int key);
// Whether the focused call talks and whether it has colour ringback; outputs
// no rule names keep the caller's values.
void talkLogic_GetTalkAndColorRingbackStatus(bool& talking, bool& colourRingback);
