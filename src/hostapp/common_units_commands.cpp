// Script commands of the common units:
//   call CommonUnits_TurnOnStatusMgr | CommonUnits_TurnOffStatusMgr
//   call CommonUnits_AddStatus ID [text=] | CommonUnits_RemoveStatus ID
//   call CommonUnits_PopupStatus ID | CommonUnits_ClearPopupFlag ID
//   status-list      the list as the GUI reads it, on one stimulus line
//   call CommonUnits_GetRingFileByIndex N | CommonUnits_GetWallpaperByIndex N
//   call CommonUnits_AddRing text= | CommonUnits_RemoveRing text=
//   call CommonUnits_RemoveWallpaper text= | CommonUnits_RemovePhoto text=
//   call CommonUnits_Hide2Real TYPE text= | CommonUnits_Real2Hide TYPE text=
//   call CommonUnits_GetThemePathByIndex N
//   call accessCtr_SetPermissions 0|1 | accessCtr_NeedRequest
//   call CommonUnits_SyncToServer TYPE LINE [KIND]
//   call CommonUnits_IsPasswordMatched LEVEL text=PASSWORD
//   call CommonUnits_ToKeyString text=TEXT
//   call CommonUnits_OnProgramablekeyProcess CODE
//   call CommonUnits_GetProgramablekeyInfo CODE   (a line "stimulus programkey
//        CODE name="…" action="…" default=0|1" before the answer)
// and the GUI's routing of SIP call messages and timers into the
// feature-code sender.
#include <climits>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "call_table.h"
#include "feature_code_hook.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {

bool Id(const std::string& word, int& v) {
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}

Row OnId(void (*fn)(int)) {
    return {"ID", 1, [fn](const Call& c, std::string&) {
                int id;
                if (!Id(c.words[0], id)) return false;
                fn(id);
                return true;
            }};
}

Row Plain(void (*fn)()) {
    return {"", 0, [fn](const Call&, std::string&) {
                fn();
                return true;
            }};
}

// "ID "TEXT" popup=STATE" per entry, newest first, joined by " | ".
std::string StatusLine() {
    TopPhoneStateList list;
    list.m_iCount = TopPhoneStateList::kMaxEntries;
    CommonUnits_GetTopStateList(&list);
    std::string line;
    for (const PhoneStateData& d : list.m_data) {
        if (d.m_iId == 0) break;
        if (!line.empty()) line += " | ";
        line += std::to_string(d.m_iId) + " " + host::Quote(d.m_strText) +
                " popup=" + std::to_string(d.m_iPopupStatus);
    }
    return line.empty() ? "none" : line;
}

// A path at an index of a list.
Row PathAt(std::string (*fn)(int)) {
    return {"N", 1, [fn](const Call& c, std::string& r) {
                int n;
                if (!Id(c.words[0], n)) return false;
                r = fn(n);
                return true;
            }, 0, true};
}

// An answer to the path given as text=.
Row OnPath(int (*fn)(const std::string&)) {
    return {"text=", 0, [fn](const Call& c, std::string& r) {
                r = std::to_string(fn(c.text));
                return true;
            }};
}

// A path converted for a file type.
Row Alias(std::string (*fn)(std::string&, PHFileType)) {
    return {"TYPE text=", 1, [fn](const Call& c, std::string& r) {
                int type;
                if (!Id(c.words[0], type)) return false;
                std::string path = c.text;
                r = fn(path, (PHFileType)type);
                return true;
            }, 0, true};
}

}  // namespace

void DefineCommonUnitsCommands(Script& s) {
    host::gui::InstallFeatureCodeSink();
    AddCallRows({
        {"CommonUnits_TurnOnStatusMgr", Plain(CommonUnits_TurnOnStatusMgr)},
        {"CommonUnits_TurnOffStatusMgr", Plain(CommonUnits_TurnOffStatusMgr)},
        {"CommonUnits_AddStatus",
         {"ID [text=]", 1,
          [](const Call& c, std::string&) {
              int id;
              if (!Id(c.words[0], id)) return false;
              CommonUnits_AddStatus(id, c.text);
              return true;
          }}},
        {"CommonUnits_RemoveStatus", OnId(CommonUnits_RemoveStatus)},
        {"CommonUnits_PopupStatus", OnId(CommonUnits_PopupStatus)},
        {"CommonUnits_ClearPopupFlag", OnId(CommonUnits_ClearPopupFlag)},
    });
    AddCallRows({
        {"CommonUnits_GetRingFileByIndex", PathAt(CommonUnits_GetRingFileByIndex)},
        {"CommonUnits_AddRing", OnPath(CommonUnits_AddRing)},
        {"CommonUnits_RemoveRing", OnPath(CommonUnits_RemoveRing)},
        {"CommonUnits_GetWallpaperByIndex", PathAt(CommonUnits_GetWallpaperByIndex)},
        {"CommonUnits_RemoveWallpaper", OnPath(CommonUnits_RemoveWallpaper)},
        {"CommonUnits_RemovePhoto", OnPath(CommonUnits_RemovePhoto)},
        {"CommonUnits_Hide2Real", Alias(CommonUnits_Hide2Real)},
        {"CommonUnits_Real2Hide", Alias(CommonUnits_Real2Hide)},
        {"CommonUnits_GetThemePathByIndex", PathAt(CommonUnits_GetThemePathByIndex)},
        {"accessCtr_SetPermissions",
         {"0|1", 1,
          [](const Call& c, std::string&) {
              int allow;
              if (!Id(c.words[0], allow) || (allow != 0 && allow != 1)) return false;
              accessCtr_SetPermissions(allow == 1);
              return true;
          }}},
        {"accessCtr_NeedRequest",
         {"", 0,
          [](const Call&, std::string& r) {
              r = accessCtr_NeedRequest() ? "1" : "0";
              return true;
          }}},
        // Forward kinds go as the unsigned int the stores hand over.
        {"CommonUnits_SyncToServer",
         {"TYPE LINE [KIND]", 2,
          [](const Call& c, std::string& r) {
              int type, line, kind = 0;
              if (!Id(c.words[0], type) || !Id(c.words[1], line)) return false;
              if (c.words.size() > 2 && !Id(c.words[2], kind)) return false;
              unsigned k = (unsigned)kind;
              r = std::to_string(CommonUnits_SyncToServer(type, line, c.words.size() > 2 ? &k : nullptr));
              return true;
          },
          3}},
        {"CommonUnits_IsPasswordMatched",
         {"LEVEL text=PASSWORD", 1,
          [](const Call& c, std::string& r) {
              host::AddSecret(c.text);
              r = CommonUnits_IsPasswordMatched(c.words[0], c.text) ? "1" : "0";
              return true;
          }}},
        {"CommonUnits_ToKeyString",
         {"text=TEXT", 0,
          [](const Call& c, std::string& r) {
              r = CommonUnits_ToKeyString(c.text);
              return true;
          },
          0, true}},
    });
    AddCallRows({
        {"CommonUnits_OnProgramablekeyProcess",
         {"CODE", 1,
          [](const Call& c, std::string& r) {
              int code;
              if (!Id(c.words[0], code)) return false;
              r = std::to_string(CommonUnits_OnProgramablekeyProcess(code));
              return true;
          }}},
        {"CommonUnits_GetProgramablekeyInfo",
         {"CODE", 1,
          [](const Call& c, std::string& r) {
              int code;
              if (!Id(c.words[0], code)) return false;
              std::string name, action;
              bool defaultName = false;
              r = std::to_string(CommonUnits_GetProgramablekeyInfo(code, name, action, defaultName));
              Note("programkey " + c.words[0] + " name=" + host::Quote(name) + " action=" + host::Quote(action) +
                   " default=" + (defaultName ? "1" : "0"));
              return true;
          }}},
    });
    s.Define("status-list", 0, {}, [](Args&, std::string&) {
        Note("status-list -> " + StatusLine());
        return true;
    });
}

}  // namespace hostapp
