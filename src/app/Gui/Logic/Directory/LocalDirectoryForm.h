// Records between the files' form (paths in their alias form, no keypad key)
// and the model's (real paths, the name's keypad key computed again).
#pragma once

#include <vector>

#include "LocalDirectoryFile.h"

namespace NS_DIRECTORY {

void ToModelForm(LocalItemData& item);
// A whole file's records: each distinct path is resolved once, as files
// repeat the same few rings and photos.
void ToModelForm(std::vector<LocalItemData>& items);
void ToModelForm(LocalGroupData& group);
// Copies for writing: the records keep their real paths.
LocalItemData ToFileForm(const LocalItemData& item);
LocalGroupData ToFileForm(const LocalGroupData& group);

}  // namespace NS_DIRECTORY
