// Rows of the "call" command for the BroadWorks services and the Anywhere
// locations:
//   call CLID_SetAnonymousCallState ON LINE, call CLID_QueryAnonymousCallState LINE
//   call RO_SetRemoteOffice ON LINE text=NUMBER, call RO_QueryRemoteOffice LINE
//   call SRP_QuerySimultaneousRing LINE
//   call BWCallControl_SetAccountXSIPassword ACCOUNT text=PW   (the password a secret)
//   call AnyWhere_SetLineID N, call AnyWhere_RequestAllLocationList
#include <string>

#include "AnyWhere/AnyWhere.h"
#include "BWCallControl/BWCallControl.h"
#include "call_table.h"
#include "host/recorder.h"
#include "logic_start.h"

namespace hostapp {

namespace {

std::string Bool(bool v) { return v ? "1" : "0"; }

// Rows of one line argument.
Row LineRow(bool (*fn)(int)) {
    return {"LINE", 1, [fn](const Call& c, std::string& r) {
                int line;
                if (!IntArg(c.words[0], line)) return false;
                r = Bool(fn(line));
                return true;
            }};
}

}  // namespace

void DefineBWCallControlCommands(Script&) {
    AddCallRows({
        {"CLID_SetAnonymousCallState",
         {"ON LINE", 2,
          [](const Call& c, std::string& r) {
              int on, line;
              if (!IntArg(c.words[0], on) || !IntArg(c.words[1], line)) return false;
              r = Bool(CLID_SetAnonymousCallState(on != 0, line));
              return true;
          }}},
        {"CLID_QueryAnonymousCallState", LineRow(&CLID_QueryAnonymousCallState)},
        {"RO_SetRemoteOffice",
         {"ON LINE text=NUMBER", 2,
          [](const Call& c, std::string& r) {
              int on, line;
              if (!IntArg(c.words[0], on) || !IntArg(c.words[1], line)) return false;
              r = Bool(RO_SetRemoteOffice(on != 0, c.text.c_str(), line));
              return true;
          }}},
        {"RO_QueryRemoteOffice", LineRow(&RO_QueryRemoteOffice)},
        {"SRP_QuerySimultaneousRing", LineRow(&SRP_QuerySimultaneousRing)},
        {"BWCallControl_SetAccountXSIPassword",
         {"ACCOUNT text=PW", 1,
          [](const Call& c, std::string& r) {
              int account;
              if (!IntArg(c.words[0], account)) return false;
              if (!c.text.empty()) host::AddSecret(c.text);
              r = std::to_string(BWCallControl_SetAccountXSIPassword(c.text.c_str(), account));
              return true;
          }}},
        {"AnyWhere_SetLineID",
         {"N", 1,
          [](const Call& c, std::string&) {
              int line;
              if (!IntArg(c.words[0], line)) return false;
              AnyWhere_SetLineID(line);
              return true;
          }}},
        {"AnyWhere_RequestAllLocationList",
         {"", 0,
          [](const Call&, std::string& r) {
              r = Bool(AnyWhere_RequestAllLocationList());
              return true;
          }}},
    });
}

}  // namespace hostapp
