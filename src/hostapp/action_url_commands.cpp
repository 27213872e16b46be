// Script commands of the action URL, rows of the "call" command:
//   call ActionUR_SendUrl EVENT | ActionUR_SendPhoneInfo
#include <climits>
#include <string>

#include "ActionUR/action_url_api.h"
#include "call_table.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

void DefineActionUrlCommands(Script&) {
    AddCallRows({
        {"ActionUR_SendUrl",
         {"EVENT", 1,
          [](const Call& c, std::string& r) {
              long long event;
              if (!ParseNumber(c.words[0], event, INT_MIN, INT_MAX)) return false;
              r = std::to_string(ActionUR_SendUrl((int)event));
              return true;
          }}},
        {"ActionUR_SendPhoneInfo",
         {"", 0,
          [](const Call&, std::string& r) {
              ActionUR_SendPhoneInfo();
              r = "0";
              return true;
          }}},
    });
}

}  // namespace hostapp
