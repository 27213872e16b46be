// The shortcut file's reader over any bytes (the whole input is the file):
// nothing out of what is no shortcut list; the shortcuts in priority order,
// every one that is not enabled hidden; the same bytes read the same again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DirectoryShortcutReader.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "directory-shortcuts: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    const char* text = size ? reinterpret_cast<const char*>(data) : nullptr;
    std::vector<NS_DIRECTORY::ShortcutRecord> out;
    const bool read = NS_DIRECTORY::ReadDirectoryShortcuts(text, size, out);
    Check(read || out.empty(), "shortcuts out of a text that is no shortcut list");
    for (size_t i = 0; i < out.size(); ++i) {
        Check(out[i].enabled || out[i].priority == NS_DIRECTORY::kShortcutHidden, "a shortcut not enabled but shown");
        Check(i == 0 || out[i - 1].priority <= out[i].priority, "shortcuts out of priority order");
    }
    std::vector<NS_DIRECTORY::ShortcutRecord> again;
    Check(NS_DIRECTORY::ReadDirectoryShortcuts(text, size, again) == read && again.size() == out.size(),
          "the same bytes read differently");
    for (size_t i = 0; i < out.size(); ++i)
        Check(again[i].idName == out[i].idName && again[i].priority == out[i].priority, "an unstable order");
    return 0;
}
