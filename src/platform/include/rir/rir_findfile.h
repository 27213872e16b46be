// File search of the RIR base library.
#pragma once

namespace RIR_StringHelper {
template <class T>
class chReferenceStringT;
}
namespace RIR_ListHelper {
template <class T, int nBlock>
class chObjList_dynamic;
}

// Appends the logical full paths of the files in folder (a logical path such
// as "/config/user/voip/") whose names match the glob pattern, sorted by name.
// False when the folder cannot be read or nothing matches.
bool rirFindFile(const char* folder, const char* pattern,
                 RIR_ListHelper::chObjList_dynamic<RIR_StringHelper::chReferenceStringT<char>, 16>& out);
