// The time-zone table's reader over any bytes (the whole input is the file):
// every zone it returns has a time and a zone text, and nothing is returned
// for input that does not read as a table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "TimeZoneTable.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "time-zones: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    std::vector<NS_SETTING::TimeZoneData> zones;
    NS_SETTING::TimeZoneTableResult r =
        NS_SETTING::ReadTimeZoneTable(size ? reinterpret_cast<const char*>(data) : nullptr, size, zones);
    Check(r == NS_SETTING::TIME_ZONE_READ || zones.empty(), "zones out of a file that is no table");
    for (const NS_SETTING::TimeZoneData& z : zones) {
        Check(!z.m_strTime.empty(), "a zone without time");
        Check(!z.m_strZone.empty(), "a zone without name");
    }
    return 0;
}
