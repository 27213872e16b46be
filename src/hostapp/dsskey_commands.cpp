// Script commands of the DSS keys:
//   blf-status INDEX:BYTE...   the SIP stack's 270-byte remote-status array
//                              (0xA0012), the named bytes set and the others 0
//   blf-list LINE full|partial MEMBER...   a BLF-list NOTIFY (0xA0024) with a
//                              body built from user[:name][:state] members;
//                              file=PATH sends lParam 1 and the path instead
// and rows of the "call" command:
//   call dsskey_OnDssKeyClick TYPE KEY RAVO | dsskey_OnDssKeyLongClick TYPE KEY RAVO
//   call dsskey_LightCtrl KEY LIGHT
//   call dsskey_GetDataForUI TYPE KEY RAVO     (the record's fields as the answer)
//   call dsskey_GetPickupMenuList              (the entries, "; " between them)
//   call dsskey_CancelPickupMenuShow | dsskey_BeNeedShowPickupMenu | dsskey_QueryBlfList
#include <climits>
#include <string>
#include <vector>

#include "DssKey/dsskey_api.h"
#include "call_table.h"
#include "host/host.h"
#include "logic_start.h"
#include "msgdefs/msgdefs.h"
#include "script.h"

namespace hostapp {

namespace {

// Lets a script play the SIP side of BLF and work the DSS keys. The command blf-list sends a
// NOTIFY body, or the path of one, and stores the reply as the script's last reply; blf-status
// posts a byte array and keeps no reply. The call rows click and light keys and read back key data
// and the pickup menu. Numbers are parsed by Int, and rows that name a key share Address, so a
// number out of range is refused before the phone sees anything.
bool Int(const std::string& word, int& v, long long lo = INT_MIN, long long hi = INT_MAX) {
    long long n;
    if (!ParseNumber(word, n, lo, hi)) return false;
    v = (int)n;
    return true;
}

// TYPE KEY RAVO as a key address.
bool Address(const Call& c, DSSKEYINFO& key) {
    int type, index, ravo;
    // KEY stops one below the set size because it is an index from 0, and RAVO may be -1 as well
    // as 0 to 15. TYPE is held only to 0 to 255, so a number without an enumerator passes the cast
    // below. The key is written only when all three words are accepted.
    if (!Int(c.words[0], type, 0, 255) || !Int(c.words[1], index, 0, DSSKEY_MAX_KEYS_PER_SET - 1) ||
        !Int(c.words[2], ravo, -1, 15))
        return false;
    key = DSSKEYINFO((DSSKEY_MODULE_TYPE)type, index, ravo);
    return true;
}

// Click and long click differ only in the function called, so the row captures its pointer. A bad
// address returns false before that function runs.
Row OnKey(bool (*fn)(DSSKEYINFO)) {
    return {"TYPE KEY RAVO", 3, [fn](const Call& c, std::string& r) {
                DSSKEYINFO key;
                if (!Address(c, key)) return false;
                r = std::to_string(fn(key) ? 1 : 0);
                return true;
            }};
}

// A NOTIFY body: the resource list and one dialog part per member with a state.
std::string BlfListBody(bool full, const std::vector<std::string>& members) {
    // Every part opens with a "--blf" line and has an empty line between its header and its XML.
    // Dialog parts are gathered apart from the list, since each member may add to both and the
    // list must be closed before the first dialog part starts.
    std::string list = "--blf\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n"
                       "<list uri=\"sip:list@host\" version=\"1\"";
    list += full ? " fullState=\"true\">" : " fullState=\"false\">";
    std::string dialogs;
    for (const std::string& m : members) {
        size_t c1 = m.find(':');
        // Without a first colon there is no second one to look for, and the "not found" value
        // carries over. "101:Ann:confirmed" has colons at 3 and 7, giving user 101, a name of
        // 7-3-1 = 3 characters, and the state confirmed. "101:Ann" takes the name to the end and
        // has no state; "101::early" has a state but no name.
        size_t c2 = c1 == std::string::npos ? c1 : m.find(':', c1 + 1);
        std::string user = m.substr(0, c1);
        std::string name = c1 == std::string::npos ? "" : m.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1);
        std::string state = c2 == std::string::npos ? "" : m.substr(c2 + 1);
        list += "<resource uri=\"sip:" + user + "@host\">";
        if (!name.empty()) list += "<name>" + name + "</name>";
        list += "</resource>";
        // A member without a state is still listed as a resource but gets no dialog part.
        if (!state.empty())
            dialogs += "--blf\r\nContent-Type: application/dialog-info+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n"
                       "<dialog-info version=\"1\" state=\"full\" entity=\"sip:" + user +
                       "@host\"><dialog id=\"1\"><state>" + state + "</state></dialog></dialog-info>\r\n";
    }
    return list + "</list>\r\n" + dialogs + "--blf--\r\n";
}

}  // namespace

void DefineDsskeyCommands(Script& s) {
    // The command keeps a reference to the script to store the reply, so the script must outlive
    // it.
    s.Define("blf-list", 200, {"file"}, [&s](Args& a, std::string& error) {
        int line;
        // The size test comes first because it guards the reads of the first two words.
        if (a.words.size() < 2 || !Int(a.words[0], line, 0, 17) || (a.words[1] != "full" && a.words[1] != "partial")) {
            error = "blf-list LINE full|partial MEMBER... (user[:name][:state]) or blf-list LINE full file=PATH";
            return false;
        }
        std::string data;
        int lParam = 0;
        // With file= the text is a path, which lParam 1 tells the receiver, and members on the
        // command line are ignored.
        if (a.Has("file")) {
            data = a.Field("file");
            lParam = 1;
        } else {
            data = BlfListBody(a.words[1] == "full", std::vector<std::string>(a.words.begin() + 2, a.words.end()));
        }
        // The length counts the closing NUL that c_str() supplies, so a path of 5 characters is
        // sent as 6 bytes.
        host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_BLF_LIST_UPDATE, (WPARAM)line, lParam, data.c_str(),
                                        (int)data.size() + 1, "sip");
        // A send without an answer is no error of the command; the script learns of it from the
        // last reply.
        s.SetLastReply(r.answered, r.value);
        return true;
    });
    s.Define("blf-status", 270, {}, [](Args& a, std::string& error) {
        // Bytes that are not named go out as 0. If an index is given twice, the later word wins.
        std::string array(270, '\0');
        for (const std::string& w : a.words) {
            size_t colon = w.find(':');
            int index, value;
            // The colon is tested first, as the two substrings depend on it. One bad word ends the
            // command before the post, so no partly filled array is sent.
            if (colon == std::string::npos || !Int(w.substr(0, colon), index, 0, 269) ||
                !Int(w.substr(colon + 1), value, 0, 255)) {
                error = "blf-status INDEX:BYTE... (index 0 to 269, byte 0 to 255)";
                return false;
            }
            array[(size_t)index] = (char)value;
        }
        // The array is binary and may be full of zero bytes, so exactly 270 bytes are passed and
        // no terminator is counted.
        host::Post("app_Dalmor", PHONE_MSG_BLF_STATUS_UPDATE, 0, 0, array.data(), (int)array.size(), "sip");
        return true;
    });
    AddCallRows({
        {"dsskey_OnDssKeyClick", OnKey(dsskey_OnDssKeyClick)},
        {"dsskey_OnDssKeyLongClick", OnKey(dsskey_OnDssKeyLongClick)},
        {"dsskey_LightCtrl",
         {"KEY LIGHT", 2,
          [](const Call& c, std::string&) {
              int key, light;
              // Unlike the rows with a key address, these numbers are held only to the range of an
              // int.
              if (!Int(c.words[0], key) || !Int(c.words[1], light)) return false;
              dsskey_LightCtrl(key, light);
              return true;
          }}},
        {"dsskey_GetDataForUI",
         {"TYPE KEY RAVO", 3,
          [](const Call& c, std::string& r) {
              DSSKEYINFO key;
              if (!Address(c, key)) return false;
              DssKeyLogicData d;
              // The address is built for its range checks, then taken apart again because this
              // function wants the parts separately.
              bool ok = dsskey_GetDataForUI((DSSKEY_MODULE_TYPE)key.ModuleType(), key.KeyIndex(), d, key.RavoIndex());
              // The fields are printed even when the call fails, so ok=0 must be read before
              // trusting the rest.
              r = "ok=" + std::to_string(ok ? 1 : 0) + " type=" + std::to_string((int)d.type) +
                  " key=" + std::to_string(d.keyIndex) + " label=" + d.label + " value=" + d.value +
                  " line=" + std::to_string(d.line) + " status=" + std::to_string(d.status);
              return true;
          },
          0, true}},
        {"dsskey_GetPickupMenuList",
         {"", 0,
          [](const Call&, std::string& r) {
              QPList<std::string> lines;
              dsskey_GetPickupMenuList(lines);
              // The separator goes in front of an entry once the answer holds text, so two entries
              // read "A; B" and an empty menu leaves the answer as it was.
              for (auto* n = lines.begin(); n != lines.end(); n = n->next) r += (r.empty() ? "" : "; ") + n->value;
              return true;
          },
          0, true}},
        {"dsskey_CancelPickupMenuShow",
         {"", 0, [](const Call&, std::string& r) {
              r = std::to_string(dsskey_CancelPickupMenuShow(0) ? 1 : 0);
              return true;
          }}},
        {"dsskey_BeNeedShowPickupMenu",
         {"", 0, [](const Call&, std::string& r) {
              r = std::to_string(dsskey_BeNeedShowPickupMenu() ? 1 : 0);
              return true;
          }}},
        {"dsskey_QueryBlfList", {"", 0, [](const Call&, std::string& r) {
                                     r = std::to_string(dsskey_QueryBlfList());
                                     return true;
                                 }}},
    });
}

}  // namespace hostapp
