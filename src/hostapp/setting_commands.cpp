// Script commands of the settings:
//   call Setting_GetUserDisplayName text= | Setting_SetUserMode N
//   call Setting_ShouldMenuShow text= | Setting_CallLogTime2String T
//   call CStatusController::GetPhoneStatusData    the five identity texts
//   call CResetAndRebootController::RebootNow N
//   call CAutoProvisionController::BeginAutoProvision
#include <climits>
#include <string>

#include "ProvisionControllers.h"
#include "Setting/setting_api.h"
#include "StatusController.h"
#include "call_table.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {

bool Number(const std::string& word, long long& v) { return ParseNumber(word, v, LONG_MIN, LONG_MAX); }

std::string Bool(bool b) { return b ? "1" : "0"; }

}  // namespace

void DefineSettingCommands(Script&) {
    AddCallRows({
        {"Setting_GetUserDisplayName",
         {"text=", 0, [](const Call& c, std::string& r) {
              r = Setting_GetUserDisplayName(c.text);
              return true;
          }, 0, true}},
        {"Setting_SetUserMode",
         {"N", 1,
          [](const Call& c, std::string&) {
              long long n;
              if (!Number(c.words[0], n) || n < INT_MIN || n > INT_MAX) return false;
              Setting_SetUserMode((UserMode)n);
              return true;
          }}},
        {"Setting_ShouldMenuShow",
         {"text=", 0, [](const Call& c, std::string& r) {
              r = Bool(Setting_ShouldMenuShow(c.text));
              return true;
          }}},
        {"Setting_CallLogTime2String",
         {"T", 1, [](const Call& c, std::string& r) {
              long long t;
              if (!Number(c.words[0], t)) return false;
              r = Setting_CallLogTime2String((long)t, "");
              return true;
          }, 0, true}},
        {"CStatusController::GetPhoneStatusData",
         {"", 0, [](const Call&, std::string& r) {
              PhoneStatusData d;
              if (!NS_SETTING::CStatusController::GetInstance()->GetPhoneStatusData(&d)) return false;
              r = "model=" + d.m_strModel + " hardware=" + d.m_strHardware + " firmware=" + d.m_strFirmware +
                  " productid=" + d.m_strProductId + " mac=" + d.m_strMac;
              return true;
          }, 0, true}},
        {"CResetAndRebootController::RebootNow",
         {"N", 1, [](const Call& c, std::string& r) {
              long long n;
              if (!Number(c.words[0], n) || n < INT_MIN || n > INT_MAX) return false;
              r = Bool(NS_SETTING::CResetAndRebootController::GetInstance()->RebootNow((int)n));
              return true;
          }}},
        {"CAutoProvisionController::BeginAutoProvision",
         {"", 0, [](const Call&, std::string& r) {
              r = Bool(NS_SETTING::CAutoProvisionController::GetInstance()->BeginAutoProvision());
              return true;
          }}},
    });
}

}  // namespace hostapp
