// Script commands of zero-touch provisioning:
//   call zero_Enter 0|1
//   call zero_EnterNextStage PAGE ACTION
//   call zero_SetRedirectData USER PASSWORD
//   call zero_Exit
#include <string>

#include "AutopControl.h"
#include "ZeroController.h"
#include "call_table.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "script.h"
#include "zero_api.h"

namespace hostapp {

// Makes the zero-touch entry points callable from scripts as call rows, and provides StopZero to
// shut provisioning down. Each row passes its words on and returns true once the call is made.
void DefineZeroCommands(Script&) {
    AddCallRows({
        {"zero_Enter",
         {"0|1", 1,
          [](const Call& c, std::string&) {
              // Only the exact words are accepted: "2" or "01" returns false and nothing is
              // entered.
              if (c.words[0] != "0" && c.words[0] != "1") return false;
              zero_Enter(c.words[0] == "1");
              return true;
          }}},
        {"zero_EnterNextStage",
         {"PAGE ACTION", 2,
          [](const Call& c, std::string&) {
              zero_EnterNextStage(c.words[0], c.words[1]);
              return true;
          }}},
        {"zero_SetRedirectData",
         {"USER PASSWORD", 2,
          [](const Call& c, std::string&) {
              // Registered before the call, so the password is already known as a secret while
              // zero_SetRedirectData runs.
              host::AddSecret(c.words[1]);
              zero_SetRedirectData(c.words[0], c.words[1]);
              return true;
          }}},
        {"zero_Exit",
         {"", 0,
          [](const Call&, std::string&) {
              zero_Exit();
              return true;
          }}},
    });
}

// Autop is exited before the controller is released, and the release happens only if an instance
// exists.
void StopZero() {
    ExitAutop();
    if (CZeroController::Existing()) CZeroController::ReleaseInstance();
}

}  // namespace hostapp
