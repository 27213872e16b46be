// Script commands of the DSS keys:
//   blf-status INDEX:BYTE...   the SIP stack's 270-byte remote-status array
//                              (0xA0012), the named bytes set and the others 0
// and rows of the "call" command:
//   call dsskey_OnDssKeyClick TYPE KEY RAVO | dsskey_OnDssKeyLongClick TYPE KEY RAVO
//   call dsskey_LightCtrl KEY LIGHT
//   call dsskey_GetDataForUI TYPE KEY RAVO     (the record's fields as the answer)
#include <climits>
#include <string>

#include "DssKey/dsskey_api.h"
#include "call_table.h"
#include "host/host.h"
#include "logic_start.h"
#include "msgdefs/msgdefs.h"
#include "script.h"

namespace hostapp {

namespace {

bool Int(const std::string& word, int& v, long long lo = INT_MIN, long long hi = INT_MAX) {
    long long n;
    if (!ParseNumber(word, n, lo, hi)) return false;
    v = (int)n;
    return true;
}

// TYPE KEY RAVO as a key address.
bool Address(const Call& c, DSSKEYINFO& key) {
    int type, index, ravo;
    if (!Int(c.words[0], type, 0, 255) || !Int(c.words[1], index, 0, DSSKEY_MAX_KEYS_PER_SET - 1) ||
        !Int(c.words[2], ravo, -1, 15))
        return false;
    key = DSSKEYINFO((DSSKEY_MODULE_TYPE)type, index, ravo);
    return true;
}

Row OnKey(bool (*fn)(DSSKEYINFO)) {
    return {"TYPE KEY RAVO", 3, [fn](const Call& c, std::string& r) {
                DSSKEYINFO key;
                if (!Address(c, key)) return false;
                r = std::to_string(fn(key) ? 1 : 0);
                return true;
            }};
}

}  // namespace

void DefineDsskeyCommands(Script& s) {
    s.Define("blf-status", 270, {}, [](Args& a, std::string& error) {
        std::string array(270, '\0');
        for (const std::string& w : a.words) {
            size_t colon = w.find(':');
            int index, value;
            if (colon == std::string::npos || !Int(w.substr(0, colon), index, 0, 269) ||
                !Int(w.substr(colon + 1), value, 0, 255)) {
                error = "blf-status INDEX:BYTE... (index 0 to 269, byte 0 to 255)";
                return false;
            }
            array[(size_t)index] = (char)value;
        }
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
              bool ok = dsskey_GetDataForUI((DSSKEY_MODULE_TYPE)key.ModuleType(), key.KeyIndex(), d, key.RavoIndex());
              r = "ok=" + std::to_string(ok ? 1 : 0) + " type=" + std::to_string((int)d.type) +
                  " key=" + std::to_string(d.keyIndex) + " label=" + d.label + " value=" + d.value +
                  " line=" + std::to_string(d.line) + " status=" + std::to_string(d.status);
              return true;
          },
          0, true}},
    });
}

}  // namespace hostapp
