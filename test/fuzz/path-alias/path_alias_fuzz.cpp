// The media path aliases over any path: the first byte picks the file type
// (its value modulo 6, so 0 and 5 stand for the types never converted), the
// rest is the path. A path made into its alias form comes back unchanged, an
// alias resolves only to a file directly in its folder and back, and other
// types leave every path alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommonUnits/PathHider.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "path-alias: %s\n", what);
    abort();
}

// A real path directly in one of the type's folders, by a name that stays there.
bool InAFolderOfType(const NS_CU::AliasMaps& maps, const std::string& path, int type) {
    std::string digit = "__" + std::string(1, (char)(48 + type));
    for (const auto& row : maps.hide2Real) {
        const std::string& key = row.first;
        const std::string& folder = row.second;
        if (key.size() < digit.size() || key.compare(key.size() - digit.size(), digit.size(), digit) != 0) continue;
        if (path.compare(0, folder.size(), folder) != 0) continue;
        std::string name = path.substr(folder.size());
        if (name.find('/') == std::string::npos && name != "..") return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const NS_CU::AliasMaps maps = [] {
        NS_CU::AliasMaps m;
        NS_CU::FillAliasMaps(m);
        return m;
    }();
    if (size == 0) return 0;
    int type = data[0] % 6;
    std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool converted = type >= 1 && type <= 4;

    std::string hidden = NS_CU::PathToHide(maps, path, type);
    if (hidden != path) {
        Check(converted, "a type outside 1 to 4 was made into an alias");
        Check(hidden.find('/') == std::string::npos, "an alias form holds a folder");
        Check(NS_CU::PathToReal(maps, hidden, type) == path, "the alias form does not come back");
    }
    std::string real = NS_CU::PathToReal(maps, path, type);
    if (real != path) {
        Check(converted, "a type outside 1 to 4 was resolved");
        Check(InAFolderOfType(maps, real, type), "an alias resolved outside its folder");
        Check(NS_CU::PathToHide(maps, real, type) == path, "the real form does not go back");
    }
    return 0;
}
