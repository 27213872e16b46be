// Records between the files' form (paths in their alias form, no keypad key)
// and the model's (real paths, the name's keypad key computed again).
#pragma once

#include "LocalDirectoryFile.h"

namespace NS_DIRECTORY {

void ToModelForm(LocalItemData& item);
void ToModelForm(LocalGroupData& group);
// Copies for writing: the records keep their real paths.
LocalItemData ToFileForm(const LocalItemData& item);
LocalGroupData ToFileForm(const LocalGroupData& group);

}  // namespace NS_DIRECTORY
