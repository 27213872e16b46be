// Controls of the test doubles: what they answer. Every call is recorded as a
// "logic" event.
#pragma once

#include <string>

namespace doubles {
// ActionUR_SendUrlAndData / ActionUR_SendUrl answer this (default 1).
void SetActionUrlResult(int result);

// Call state that call control's queries answer (all false by default).
void SetSessionExist(bool exists);
void SetSessionInTalking(bool talking);
void SetAllSessionRinging(bool ringing);
void SetMuteStatus(bool muted);
void SetPlayKeyDTMF(bool plays);
// talkLogic_GetTalkAndColorRingbackStatus's outputs.
void SetTalkAndColorRingback(bool talking, bool colourRingback);

// CommonUnits_Hide2Real turns `from` into `to`; unmapped paths stay unchanged.
void SetHide2Real(const std::string& from, const std::string& to);
// dsskey_EHSCtrl answers this (default 0).
void SetEHSCtrlResult(int result);
}  // namespace doubles
