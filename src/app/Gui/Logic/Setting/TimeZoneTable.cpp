/*
 * Reads the time-zone table from XML bytes in one pass and appends its usable entries to the
 * caller's vector, which is not cleared first. A table that starts with another element still
 * counts as read but adds nothing.
 */
#include "TimeZoneTable.h"

#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

namespace NS_SETTING {

TimeZoneTableResult ReadTimeZoneTable(const char* data, size_t size, std::vector<TimeZoneData>& out) {
    pugi::xml_document doc;
    if (data == nullptr || size == 0 || !doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto))
        return TIME_ZONE_NOT_PARSED;
    pugi::xml_node table = doc.child("DSTData");
    if (!table) return TIME_ZONE_NO_TABLE;
    // The entries start at the first child only when it is a "DST".
    pugi::xml_node first = table.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (!first || strcmp(first.name(), "DST") != 0) return TIME_ZONE_READ;
    for (pugi::xml_node e = first; e; e = e.next_sibling()) {
        TimeZoneData zone;
        std::string time = e.attribute("szTime").value();
        std::string name = e.attribute("szZone").value();
        // This also drops text nodes between the elements, as they have no attributes.
        if (time.empty() || name.empty()) continue;
        zone.m_strTime = time;
        zone.m_strZone = name;
        const char* type = e.attribute("iType").value();
        // Without a type the -1 from Reset stays; a type that is not a number becomes 0 through
        // atoi.
        if (*type != 0) zone.m_nType = atoi(type);
        zone.m_strStart = e.attribute("szStart").value();
        zone.m_strEnd = e.attribute("szEnd").value();
        zone.m_strOffset = e.attribute("szOffset").value();
        out.push_back(zone);
    }
    return TIME_ZONE_READ;
}

}  // namespace NS_SETTING
