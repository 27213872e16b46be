/*
 * Copies a paging record out of raw bytes, then checks its four texts, so a false result can still
 * leave out overwritten.
 */
#include "PagingRecord.h"

#include <cstring>

namespace {
template <size_t N>
bool Terminated(const char (&field)[N]) {
    return memchr(field, '\0', N) != nullptr;
}
}  // namespace

bool ReadPagingRecord(const void* data, int size, PAGING_PARAM_T& out) {
    if (!data || size < (int)sizeof out) return false;
    memcpy(&out, data, sizeof out);
    return Terminated(out.codec) && Terminated(out.localIP) && Terminated(out.multicastIP) &&
           Terminated(out.senderIP);
}
