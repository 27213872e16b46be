// Records between the files' form (paths in their alias form, no keypad key)
// and the model's (real paths, the name's keypad key computed again).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "LocalDirectoryFile.h"

namespace NS_DIRECTORY {

// Real paths of one type, each distinct alias resolved once: files repeat
// the same few rings and photos, so the last alias is tried before the table.
class PathResolver {
public:
    explicit PathResolver(PHFileType type) : m_type(type) {}
    // The real form of alias; an empty path stays empty.
    const std::string& Real(std::string_view alias);

private:
    PHFileType m_type;
    using Path = std::pair<std::string, std::string>;  // alias, real
    std::deque<Path> m_paths;                         // never moved: the table's keys view them
    std::unordered_map<std::string_view, const Path*> m_seen;
    const Path* m_last = nullptr;
};

void ToModelForm(LocalItemData& item);
// A whole file's records, each distinct path resolved once.
void ToModelForm(std::vector<LocalItemData>& items);
// A contact of the file as a new record in the model's form.
std::unique_ptr<LocalItemData> ToModelForm(const LocalItemView& view, PathResolver& rings, PathResolver& photos);
void ToModelForm(LocalGroupData& group);
// Copies for writing: the records keep their real paths.
LocalItemData ToFileForm(const LocalItemData& item);
LocalGroupData ToFileForm(const LocalGroupData& group);

}  // namespace NS_DIRECTORY
