// The GUI application's routing into the feature-code sender: the SIP stack's
// call messages (0xA0000 to 0xA0049, call id in wParam) go to
// CFeatureCode::ProcessSIPMsg and TM_TIMER to CFeatureCode::OnTimer.
// Installed as the GUI sink by the tests and phone-host after each platform
// reset (plat_gui itself never links the logic).
#pragma once

namespace host {
namespace gui {
void InstallFeatureCodeSink();
}  // namespace gui
}  // namespace host
