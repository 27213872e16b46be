// Controls of the DSS-key doubles: dsskey_EHSCtrl, recorded as a "logic"
// event.
#pragma once

namespace doubles {
// dsskey_EHSCtrl answers this (default 0).
void SetEHSCtrlResult(int result);
}  // namespace doubles
