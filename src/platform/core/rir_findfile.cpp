/*
 * Lists one folder, without descending into subfolders, and appends the joined path of each
 * non-directory entry whose name matches a shell wildcard pattern.
 */
#include "rir/rir_findfile.h"

#include <fnmatch.h>

#include <string>
#include <vector>

#include "_chList.h"
#include "_chString.h"
#include "plat/plat_fs.h"

bool rirFindFile(const char* folder, const char* pattern,
                 RIR_ListHelper::chObjList_dynamic<RIR_StringHelper::chReferenceStringT<char>, 16>& out) {
    if (!folder || !*folder || !pattern) return false;
    std::vector<std::string> names;
    if (!plat_fs::ListDir(folder, names)) return false;
    std::string prefix(folder);
    // Folders "/data" and "/data/" both give "/data/x.wav".
    if (prefix.back() != '/') prefix += '/';
    bool found = false;
    for (const std::string& name : names) {
        if (fnmatch(pattern, name.c_str(), 0) != 0) continue;
        const std::string path = prefix + name;
        if (plat_fs::IsDir(path.c_str())) continue;
        out.push_back(RIR_StringHelper::chReferenceStringT<char>(path.c_str()));
        found = true;
    }
    // False covers bad arguments, an unlistable folder and no match alike; earlier contents of out
    // stay.
    return found;
}
