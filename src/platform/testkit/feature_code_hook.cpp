/*
 * Routes messages from the GUI sink to the CFeatureCode singleton: phone messages, up to and
 * including offset 0x49, to ProcessSIPMsg and timer messages to OnTimer, ignoring others.
 */
#include "feature_code_hook.h"

#include "FeatureCode.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"

namespace host {
namespace gui {

void InstallFeatureCodeSink() {
    host::SetGuiSink([](msgObject& msg) {
        if (msg.message >= PHONE_MSG_FIRST && msg.message <= PHONE_MSG_FIRST + 0x49)
            CFeatureCode::GetInstance()->ProcessSIPMsg(msg);
        else if (msg.message == TM_TIMER)
            CFeatureCode::GetInstance()->OnTimer((UINT_PTR)msg.wParam);
    });
}

}  // namespace gui
}  // namespace host
