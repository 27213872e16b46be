// The call-info reader over any bytes: every appearance it returns has an
// index within the bound, a status of the table, and display and URI within
// their bounds that are either "Unknown" or text of the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SCACallInfo.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "sca-call-info: %s\n", what);
    abort();
}

bool WithinInput(const std::string& s, const uint8_t* data, size_t size) {
    if (s.empty() || s == "Unknown") return true;
    return size >= s.size() && memmem(data, size, s.data(), s.size()) != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    const char* text = size ? reinterpret_cast<const char*>(data) : nullptr;
    const std::vector<sca::CallInfoAppearance> got = sca::ReadCallInfo(text, size);
    const void* nul = size ? memchr(data, 0, size) : nullptr;
    const size_t length = nul ? (size_t)((const uint8_t*)nul - data) : size;
    size_t commas = 0;
    for (size_t i = 0; i < length; ++i) commas += data[i] == ',';
    Check(got.size() <= commas + 1, "more appearances than the text has");
    for (const sca::CallInfoAppearance& a : got) {
        Check(a.index >= 1 && a.index <= sca::kMaxAppearanceIndex, "index out of its bound");
        Check(a.status >= CN_BLA_STATUS_IDLE && a.status <= CN_BLA_STATUS_UNKOWN, "status outside the table");
        Check(a.display.size() <= sca::kMaxDisplay, "display past its bound");
        Check(a.uri.size() <= sca::kMaxUri, "URI past its bound");
        Check(WithinInput(a.display, data, length), "display is no text of the input");
        Check(WithinInput(a.uri, data, length), "URI is no text of the input");
    }
    // The reader logs what it skips; the recorder must not grow run over run.
    host::ClearEvents();
    return 0;
}
