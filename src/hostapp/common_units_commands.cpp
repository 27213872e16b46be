// "call" rows of the common units' media lists and path aliases:
//   call CommonUnits_GetRingFileByIndex N          call CommonUnits_RemoveRing text=PATH
//   call CommonUnits_AddRing text=PATH             call CommonUnits_GetWallpaperByIndex N
//   call CommonUnits_RemoveWallpaper text=PATH     call CommonUnits_RemovePhoto text=PATH
//   call CommonUnits_Hide2Real TYPE text=PATH      call CommonUnits_Real2Hide TYPE text=PATH
//   call CommonUnits_GetThemePathByIndex N
// recorded as "stimulus call FUNCTION [N] [text=…] -> RESULT", a path result
// quoted, a number kept for expect-reply.
#include <climits>
#include <functional>
#include <map>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "host/host.h"
#include "host/recorder.h"
#include "logic_start.h"

namespace hostapp {

namespace {

struct Row {
    bool number;  // takes N or TYPE
    // An int answer, or a text answer (returned quoted).
    std::function<std::string(int n, const std::string& text)> run;
};

std::string Text(const std::string& s) { return host::Quote(s); }

const std::map<std::string, Row>& Table() {
    static const std::map<std::string, Row> table = {
        {"CommonUnits_GetRingFileByIndex", {true, [](int n, const std::string&) {
             return Text(CommonUnits_GetRingFileByIndex(n)); }}},
        {"CommonUnits_RemoveRing", {false, [](int, const std::string& t) {
             return std::to_string(CommonUnits_RemoveRing(t)); }}},
        {"CommonUnits_AddRing", {false, [](int, const std::string& t) {
             return std::to_string(CommonUnits_AddRing(t)); }}},
        {"CommonUnits_GetWallpaperByIndex", {true, [](int n, const std::string&) {
             return Text(CommonUnits_GetWallpaperByIndex(n)); }}},
        {"CommonUnits_RemoveWallpaper", {false, [](int, const std::string& t) {
             return std::to_string(CommonUnits_RemoveWallpaper(t)); }}},
        {"CommonUnits_RemovePhoto", {false, [](int, const std::string& t) {
             return std::to_string(CommonUnits_RemovePhoto(t)); }}},
        {"CommonUnits_Hide2Real", {true, [](int n, const std::string& t) {
             std::string path = t;
             return Text(CommonUnits_Hide2Real(path, (PHFileType)n)); }}},
        {"CommonUnits_Real2Hide", {true, [](int n, const std::string& t) {
             std::string path = t;
             return Text(CommonUnits_Real2Hide(path, (PHFileType)n)); }}},
        {"CommonUnits_GetThemePathByIndex", {true, [](int n, const std::string&) {
             return Text(CommonUnits_GetThemePathByIndex(n)); }}},
    };
    return table;
}

}  // namespace

int RunCommonUnitsCall(Script& s, const Args& a, std::string& error) {
    auto it = a.words.empty() ? Table().end() : Table().find(a.words[0]);
    if (it == Table().end()) return -1;
    const Row& row = it->second;
    long long n = 0;
    size_t words = row.number ? 2 : 1;
    if (a.words.size() != words || (row.number && !ParseNumber(a.words[1], n, INT_MIN, INT_MAX)) ||
        a.Has("name") || (!row.number && !a.Has("text"))) {
        error = "call " + it->first + (row.number ? " N" : "") + (row.number ? " [text=]" : " text=");
        return 0;
    }
    std::string result = row.run((int)n, a.Field("text"));
    std::string line = "call " + it->first + (row.number ? " " + a.words[1] : "");
    if (a.Has("text")) line += " text=" + host::Quote(a.Field("text"));
    Note(line + " -> " + result);
    if (result[0] != '"') s.SetLastReply(true, std::stoi(result));
    host::RunUntilIdle();
    return 1;
}

}  // namespace hostapp
