// The paging record's reader over any extra data: it accepts the input only
// when it holds a whole record whose four texts end inside their fields, and
// then gives exactly the record's bytes.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PagingRecord.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "paging-record: %s\n", what);
    abort();
}

bool Ends(const uint8_t* data, size_t offset, size_t length) { return memchr(data + offset, 0, length) != nullptr; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    int n = size > (size_t)INT_MAX ? INT_MAX : (int)size;
    PAGING_PARAM_T page;
    bool ok = ReadPagingRecord(size ? data : nullptr, n, page);
    // Judged on the bytes: codec, local, multicast and sender texts.
    bool shape = size >= sizeof page && Ends(data, offsetof(PAGING_PARAM_T, codec), sizeof page.codec) &&
                 Ends(data, offsetof(PAGING_PARAM_T, localIP), sizeof page.localIP) &&
                 Ends(data, offsetof(PAGING_PARAM_T, multicastIP), sizeof page.multicastIP) &&
                 Ends(data, offsetof(PAGING_PARAM_T, senderIP), sizeof page.senderIP);
    Check(ok == shape, "accepted a record with a text running out of its field, or refused a whole one");
    if (ok) Check(memcmp(&page, data, sizeof page) == 0, "the record read differs from its bytes");
    return 0;
}
