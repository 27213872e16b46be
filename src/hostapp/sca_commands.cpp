// Rows of the "call" command for shared call appearance:
//   call bsSCA_GetFirstFreeIndex ACCOUNT
//   call bsSCA_BeNeedToSeizeLine ACCOUNT INDEX
//   call bsSCA_ShowSCAStatus ACCOUNT
#include <string>

#include "BroadSoftSCA/sca_api.h"
#include "call_table.h"
#include "logic_start.h"

namespace hostapp {

namespace {
template <class R>
Row OnAccount(R (*fn)(int)) {
    return {"ACCOUNT", 1, [fn](const Call& c, std::string& r) {
                int account;
                if (!IntArg(c.words[0], account)) return false;
                r = std::to_string((int)fn(account));
                return true;
            }};
}
}  // namespace

void DefineScaCommands(Script&) {
    AddCallRows({
        {"bsSCA_GetFirstFreeIndex", OnAccount(bsSCA_GetFirstFreeIndex)},
        {"bsSCA_ShowSCAStatus", OnAccount(bsSCA_ShowSCAStatus)},
        {"bsSCA_BeNeedToSeizeLine",
         {"ACCOUNT INDEX", 2,
          [](const Call& c, std::string& r) {
              int account, index;
              if (!IntArg(c.words[0], account) || !IntArg(c.words[1], index)) return false;
              r = bsSCA_BeNeedToSeizeLine(account, index) ? "1" : "0";
              return true;
          }}},
    });
}

}  // namespace hostapp
