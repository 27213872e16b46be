// Script commands of call control:
//   call FUNCTION ARG... [text=] [name=]
//   key CODE
// adds the talkLogic_* entry points of the table below to the call table (a
// session argument may be "focus", the focused session's id).
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VoiceChannel/voice_api.h"
#include "call_table.h"
#include "host/gui_state.h"
#include "host/host.h"
#include "logic_start.h"
#include "script.h"
#include "talklogic_api.h"

namespace hostapp {

namespace {

// Turns script words into call-control calls and their results into reply text. DefineTalkCommands
// hands the rows of Table to the call table and defines the key command itself. A row's function
// converts its number words with Int and Bool before it calls call control, and returns false on a
// bad word, so no call is made with half-read arguments. The key command goes through PressKey
// instead, which picks the target by the focused session. Int takes the word "focus" wherever it
// reads a number, and PressKey shows that an id of -1 means no session has the focus.
bool Int(const std::string& word, int& v) {
    if (word == "focus") {
        v = talkLogic_GetFocusedSessionID();
        return true;
    }
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}

// Builds on Int and then narrows the range: "0" gives false, "1" gives true, and "2" or "yes" is
// refused. On refusal v keeps its old value, so callers must test the result first.
bool Bool(const std::string& word, bool& v) {
    int n;
    if (!Int(word, n) || (n != 0 && n != 1)) return false;
    v = n == 1;
    return true;
}

std::string R(long v) { return std::to_string(v); }

// The map is built on the first call and then kept, so the reference given to AddCallRows stays
// valid after DefineTalkCommands returns. The number after the usage text must cover the highest
// index the row's function reads, since the functions index c.words without a check of their own.
// Rows whose call gives no result leave r untouched.
const std::map<std::string, Row>& Table() {
    static const std::map<std::string, Row> table = {
        {"talkLogic_UIEvent",
         {"SESSION ACTION W L", 4,
          [](const Call& c, std::string& r) {
              int session, action, w, l;
              // The words are read from left to right and the first bad one ends the call. With
              // "focus 3 0 0" the session is looked up at this moment, not when the script was
              // loaded.
              if (!Int(c.words[0], session) || !Int(c.words[1], action) || !Int(c.words[2], w) ||
                  !Int(c.words[3], l))
                  return false;
              // Actions 1 and 2 carry the input text, number actions the number and name.
              std::string input = c.text;
              // This record and the input string live on the stack, so the data pointer is good
              // only until talkLogic_UIEvent returns.
              DataActionNumber number{c.text, c.name};
              void* data = nullptr;
              // For actions 1 and 2 an empty text still gives a pointer to an empty string. A
              // number action with an empty text passes null instead, as do all remaining actions,
              // and then the name is dropped too.
              if (action == 1 || action == 2)
                  data = &input;
              else if ((action == 3 || action == 4 || action == 42 || action == 44) && !c.text.empty())
                  data = &number;
              // W may be written as a negative number: -1 wraps to the largest unsigned value. L
              // keeps its sign.
              r = R(talkLogic_UIEvent(session, (TALK_ACTION_TYPE)action, (unsigned)w, l, data));
              return true;
          }}},
        {"talkLogic_CallOut",
         {"NUMBER NAME ACCOUNT", 3,
          [](const Call& c, std::string& r) {
              int account;
              if (!Int(c.words[2], account)) return false;
              r = R(talkLogic_CallOut(c.words[0], c.words[1], account, nullptr));
              return true;
          }}},
        {"talkLogic_CallOutBySCALine",
         {"ACCOUNT INDEX", 2,
          [](const Call& c, std::string& r) {
              int account, index;
              if (!Int(c.words[0], account) || !Int(c.words[1], index)) return false;
              r = R(talkLogic_CallOutBySCALine(account, index));
              return true;
          }}},
        {"talkLogic_CallReturn",
         {"", 0,
          [](const Call&, std::string&) {
              talkLogic_CallReturn();
              return true;
          }}},
        {"talkLogic_SwitchFocusSession",
         {"FORWARD", 1,
          [](const Call& c, std::string&) {
              bool forward;
              if (!Bool(c.words[0], forward)) return false;
              talkLogic_SwitchFocusSession(forward);
              return true;
          }}},
        {"talkLogic_SetFocusSessionByID",
         {"SESSION", 1,
          [](const Call& c, std::string& r) {
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_SetFocusSessionByID(id));
              return true;
          }}},
        {"talkLogic_GetFocusedSessionID",
         {"", 0,
          [](const Call&, std::string& r) {
              r = R(talkLogic_GetFocusedSessionID());
              return true;
          }}},
        {"talkLogic_GetSessionStateBySessionID",
         {"SESSION", 1,
          [](const Call& c, std::string& r) {
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_GetSessionStateBySessionID(id));
              return true;
          }}},
        {"talkLogic_SessionExist",
         {"IGNORE_REDIAL", 1,
          [](const Call& c, std::string& r) {
              bool ignore;
              if (!Bool(c.words[0], ignore)) return false;
              r = R(talkLogic_SessionExist(ignore));
              return true;
          }}},
        {"talkLogic_ExitSession",
         {"CALLID", 1,
          [](const Call& c, std::string& r) {
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_ExitSession(id));
              return true;
          }}},
        {"talkLogic_ExitFocusSession",
         {"", 0,
          [](const Call&, std::string&) {
              talkLogic_ExitFocusSession();
              return true;
          }}},
        {"talkLogic_HoldSession",
         {"CALLID", 1,
          [](const Call& c, std::string& r) {
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_HoldSession(id));
              return true;
          }}},
        {"talkLogic_UnHoldSession",
         {"CALLID", 1,
          [](const Call& c, std::string& r) {
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_UnHoldSession(id));
              return true;
          }}},
        {"talkLogic_AnswerCall",
         {"CALLID", 1,
          [](const Call& c, std::string& r) {
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_AnswerCall(id));
              return true;
          }}},
        {"talkLogic_AcceptIncomingCall",
         {"", 0,
          [](const Call&, std::string& r) {
              r = R(talkLogic_AcceptIncomingCall());
              return true;
          }}},
        {"talkLogic_IsSessionCallIncoming",
         {"", 0,
          [](const Call&, std::string& r) {
              r = R(talkLogic_IsSessionCallIncoming());
              return true;
          }}},
        {"talkLogic_EnterDialUI",
         {"NUMBER ACCOUNT TYPE", 3,
          [](const Call& c, std::string&) {
              int account, type;
              // The type is tested only after both numbers were read, as || stops at the first
              // failure. The limit to 0 and 1 keeps other values out of the cast to the enum.
              if (!Int(c.words[1], account) || !Int(c.words[2], type) || (type != 0 && type != 1))
                  return false;
              talkLogic_EnterDialUI(c.words[0], account, (TALK_CALLOUT_TYPE)type);
              return true;
          }}},
        {"talkLogic_EnterPredialUI",
         {"KEY", 1,
          [](const Call& c, std::string&) {
              int key;
              if (!Int(c.words[0], key)) return false;
              // The script chooses only the key; the second argument is fixed at -1.
              talkLogic_EnterPredialUI(key, -1);
              return true;
          }}},
        {"talkLogic_EnterRetrieveParkUI",
         {"NUMBER ACCOUNT", 2,
          [](const Call& c, std::string&) {
              int account;
              if (!Int(c.words[1], account)) return false;
              talkLogic_EnterRetrieveParkUI(c.words[0].c_str(), account);
              return true;
          }}},
        {"talkLogic_OnKeyPress",
         {"KEY", 1,
          [](const Call& c, std::string& r) {
              int key;
              if (!Int(c.words[0], key)) return false;
              r = R(talkLogic_OnKeyPress(key));
              return true;
          }}},
        {"talkLogic_IsSessionPlayingRing",
         {"", 0,
          [](const Call&, std::string& r) {
              r = R(talkLogic_IsSessionPlayingRing());
              return true;
          }}},
        {"talkLogic_CallPagingOut",
         {"LABEL ADDRESS", 2,
          [](const Call& c, std::string& r) {
              r = R(talkLogic_CallPagingOut(c.words[0], c.words[1], nullptr));
              return true;
          }}},
        {"talkLogic_RestartWaitPaging",
         {"", 0,
          [](const Call&, std::string& r) {
              r = R(talkLogic_RestartWaitPaging());
              return true;
          }}},
        {"talkLogic_PagingTalkSwitch",
         {"CALLID 0|1", 2,
          [](const Call& c, std::string& r) {
              int id;
              bool start;
              if (!Int(c.words[0], id) || !Bool(c.words[1], start)) return false;
              r = R(talkLogic_PagingTalkSwitch(id, start));
              return true;
          }}},
        {"talkLogic_BlindTransfer",
         {"[CALLID] NUMBER", 1,
          [](const Call& c, std::string& r) {
              // The word count picks the overload. "201" alone is the number and leaves no reply,
              // while "focus 201" reads the first word as the call id and replies with the result.
              // A single word is never passed to Int, so it stays plain text. The 2 at the end of
              // this row goes with the longer form.
              if (c.words.size() == 1) {
                  talkLogic_BlindTransfer(c.words[0]);
                  return true;
              }
              int id;
              if (!Int(c.words[0], id)) return false;
              r = R(talkLogic_BlindTransfer(id, c.words[1].c_str()));
              return true;
          },
          2}},
        {"talkLogic_AttendedTransfer",
         {"NUMBER", 1,
          [](const Call& c, std::string&) {
              talkLogic_AttendedTransfer(c.words[0]);
              return true;
          }}},
    };
    return table;
}

// A key press as the GUI routes it: a channel key to the voice channel first;
// then the focused session's key action with the input text, else the key
// seen outside the talk screen.
int PressKey(int key) {
    // A channel key is not used up here: it goes on to the session or to talkLogic_OnKeyPress as
    // well. The focus is read afterwards, so a change made by the voice channel already counts.
    if (voice_IsChannelKey(key)) voice_OnChannelKeyPress(key);
    int focused = talkLogic_GetFocusedSessionID();
    // Without a focused session the reply is brought down to 1 or 0; with one, the result of
    // talkLogic_UIEvent is returned as it is.
    if (focused == -1) return talkLogic_OnKeyPress(key) ? 1 : 0;
    // A copy is passed, so the text behind the pointer stays put even if the key action changes
    // the GUI's own input.
    std::string input = host::gui::state().input;
    return talkLogic_UIEvent(focused, TALK_ACTION_KEYPRESS, (unsigned)key, 0, &input);
}

}  // namespace

// The key command keeps a reference to the script for its reply, so the script must outlive the
// commands defined on it.
void DefineTalkCommands(Script& s) {
    s.Define("key", 1, {}, [&s](Args& a, std::string& error) {
        long long key;
        // The range check makes the later cast to int lossless. The code is parsed directly and
        // not through Int, so "focus" is an error here.
        if (a.words.size() != 1 || !ParseNumber(a.words[0], key, INT_MIN, INT_MAX)) {
            error = "key CODE";
            return false;
        }
        int result = PressKey((int)key);
        // The result is part of the line, so the note can only follow the press; whatever the
        // press itself notes on the way stands before it.
        Note("key " + a.words[0] + " -> " + R(result));
        s.SetLastReply(true, result);
        // The host runs until idle before the command ends, so the next script line meets the
        // state after the key's follow-up work.
        host::RunUntilIdle();
        return true;
    });
    AddCallRows(Table());
}

}  // namespace hostapp
