// The park notice's reader over any extra data: it accepts exactly the
// records the writer makes (two texts of at most 255 bytes, each ended by
// its NUL, nothing after), and what it reads writes back to the same bytes.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/log.h"
#include "talklogic_api.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "park-notice: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    int n = size > (size_t)INT_MAX ? INT_MAX : (int)size;
    DataParkNotify notice;
    bool ok = DecodeParkNotify(size ? data : nullptr, n, notice);
    // The shape the writer makes, judged independently.
    size_t nuls = 0;
    for (size_t i = 0; i < size; ++i) nuls += data[i] == 0;
    const void* first = size ? memchr(data, 0, size) : nullptr;
    size_t numberLength = first ? (size_t)((const uint8_t*)first - data) : 0;
    bool shape = size >= 2 && nuls == 2 && data[size - 1] == 0 && numberLength <= 255 &&
                 size - numberLength - 2 <= 255;
    Check(ok == shape, "accepted a record the writer cannot make, or refused one it makes");
    if (!ok) return 0;
    std::string again = EncodeParkNotify(notice.strNumber, notice.strDisplay);
    Check(again.size() == size && memcmp(again.data(), data, size) == 0, "the texts do not write back to the input");
    return 0;
}
