// Script commands of forward and DND, rows of the "call" command:
//   call dnd_OnDssKeyPress KEY | dnd_On LINE | dnd_Off LINE | dnd_IsDNDOn LINE
//   call fwd_OnDssKeyPress KEY [text=] | fwd_IsForwardOn LINE KIND
//   call fwd_SetPhoneCfg text= | fwd_GetFwdInfo LINE   (the report as the answer)
#include <climits>
#include <string>

#include "FWD_DND/fwd_dnd_api.h"
#include "call_table.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {

// Puts forward and DND functions within reach of scripts: a row parses its words, calls one
// function and writes the result as text. Rows with one number and an int result share OnInt; the
// others need a text, a second number or a string answer. A word that is no int makes the row
// return false before the function runs, while a failure reported by the function itself is just
// its answer.
bool Int(const std::string& word, int& v) {
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}

// The parameter is a plain function pointer, so a lambda given here must not capture; dnd_IsDNDOn
// uses one to turn its bool into 1 or 0.
Row OnInt(const char* usage, int (*fn)(int)) {
    return {usage, 1, [fn](const Call& c, std::string& r) {
                int v;
                if (!Int(c.words[0], v)) return false;
                r = std::to_string(fn(v));
                return true;
            }};
}

}  // namespace

void DefineForwardDndCommands(Script&) {
    AddCallRows({
        {"dnd_OnDssKeyPress", OnInt("KEY", dnd_OnDssKeyPress)},
        {"dnd_On", OnInt("LINE", dnd_On)},
        {"dnd_Off", OnInt("LINE", dnd_Off)},
        {"dnd_IsDNDOn", OnInt("LINE", [](int line) { return dnd_IsDNDOn(line) ? 1 : 0; })},
        {"fwd_OnDssKeyPress",
         {"KEY [text=]", 1,
          [](const Call& c, std::string& r) {
              int key;
              if (!Int(c.words[0], key)) return false;
              // A missing text= and an empty one look alike here, and both reach the function as a
              // null pointer.
              r = std::to_string(fwd_OnDssKeyPress(key, c.text.empty() ? nullptr : c.text.c_str()));
              return true;
          }}},
        {"fwd_IsForwardOn",
         {"LINE KIND", 2,
          [](const Call& c, std::string& r) {
              int line, kind;
              if (!Int(c.words[0], line) || !Int(c.words[1], kind)) return false;
              r = std::to_string(fwd_IsForwardOn(line, kind) ? 1 : 0);
              return true;
          }}},
        {"fwd_SetPhoneCfg",
         {"text=", 0,
          [](const Call& c, std::string& r) {
              r = std::to_string(fwd_SetPhoneCfg(c.text.c_str()));
              return true;
          }}},
        {"fwd_GetFwdInfo",
         {"LINE", 1,
          [](const Call& c, std::string& r) {
              int line;
              if (!Int(c.words[0], line)) return false;
              RIR_StringHelper::chReferenceStringT<char> text;
              fwd_GetFwdInfo(text, line);
              // The characters are copied into the answer before the reference string goes out of
              // scope.
              r = (const char*)text;
              return true;
          },
          0, true}},
    });
}

}  // namespace hostapp
