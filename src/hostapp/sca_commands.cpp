// Rows of the "call" command for shared call appearance:
//   call bsSCA_GetFirstFreeIndex ACCOUNT
//   call bsSCA_BeNeedToSeizeLine ACCOUNT INDEX
//   call bsSCA_ShowSCAStatus ACCOUNT
#include <climits>
#include <string>

#include "BroadSoftSCA/sca_api.h"
#include "call_table.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {
bool Int(const std::string& word, int& v) {
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}
}  // namespace

void DefineScaCommands(Script&) {
    AddCallRows({
        {"bsSCA_GetFirstFreeIndex",
         {"ACCOUNT", 1,
          [](const Call& c, std::string& r) {
              int account;
              if (!Int(c.words[0], account)) return false;
              r = std::to_string(bsSCA_GetFirstFreeIndex(account));
              return true;
          }}},
        {"bsSCA_BeNeedToSeizeLine",
         {"ACCOUNT INDEX", 2,
          [](const Call& c, std::string& r) {
              int account, index;
              if (!Int(c.words[0], account) || !Int(c.words[1], index)) return false;
              r = bsSCA_BeNeedToSeizeLine(account, index) ? "1" : "0";
              return true;
          }}},
        {"bsSCA_ShowSCAStatus",
         {"ACCOUNT", 1,
          [](const Call& c, std::string& r) {
              int account;
              if (!Int(c.words[0], account)) return false;
              r = bsSCA_ShowSCAStatus(account) ? "1" : "0";
              return true;
          }}},
    });
}

}  // namespace hostapp
