// Benchmarks over the host platform: a fresh root and platform per run, and
// each figure printed beside the baseline it is judged against.
#pragma once

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

namespace bench {

// A new root under the build tree (the previous one removed), a reset
// platform, and recording as asked. Call it before the timing loop: a
// benchmark function runs several times while its iteration count is tuned.
void FreshPlatform(bool recording = false);

// The baseline of configuration reads: a bare hash map holding the given
// values among about as many entries as the key table has rows.
std::unordered_map<std::string, std::string> BareStore(
    std::initializer_list<std::pair<const std::string, std::string>> values);

// Declares that benchmark `name` is read against benchmark `baseline`; the
// summary after the run prints both figures and their ratio.
struct Beside {
    Beside(const char* name, const char* baseline);
};

}  // namespace bench
