// The time-zone table "AutoDST.xml": a provisioned file, read from its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NS_SETTING {

// One zone of the table. The daylight-saving texts are the time service's
// and are kept as given.
struct TimeZoneData {
    std::string m_strTime;
    std::string m_strZone;
    std::string m_strStart;
    std::string m_strEnd;
    std::string m_strOffset;
    int m_nType;

    TimeZoneData() { Reset(); }
    void Reset() {
        m_strTime.clear();
        m_strZone.clear();
        m_strStart.clear();
        m_strEnd.clear();
        m_strOffset.clear();
        m_nType = -1;
    }
};

enum TimeZoneTableResult {
    TIME_ZONE_NOT_PARSED = 0,  // not XML
    TIME_ZONE_NO_TABLE = 1,    // XML without "DSTData"
    TIME_ZONE_READ = 2,
};

// Appends the zones of the table in file order: when the first child element
// of "DSTData" is a "DST", it and every following sibling whatever its name;
// an entry without "szTime" or "szZone" is dropped.
TimeZoneTableResult ReadTimeZoneTable(const char* data, size_t size, std::vector<TimeZoneData>& out);

}  // namespace NS_SETTING
