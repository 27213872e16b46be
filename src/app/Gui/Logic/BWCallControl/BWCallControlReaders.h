// The answers and bodies of the BroadWorks services over bytes: each reader
// takes the whole answer and fills the state it owns, touching nothing else.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "BWCallControlTypes.h"

namespace bwcc {

// Each reader: false for an answer that is refused (the state is then as given).
bool ReadAnonymousAnswer(const char* data, size_t size, const std::string& service, bool& active);
bool ReadRemoteOfficeAnswer(const char* data, size_t size, SRemoteOffice& out);
// Locations are rebuilt when "simRingLocations" is there, else kept.
bool ReadSimRingAnswer(const char* data, size_t size, SSimultaneousRing& out);
// Children that are missing leave their fields as given.
bool ReadMobilityAnswer(const char* data, size_t size, SMobility& out);
bool ReadGroupNightForwardAnswer(const char* data, size_t size, SGroupNightForward& out);

void WriteAnonymousBody(pugi::xml_document& doc, const char* charset, const std::string& service, bool active);
void WriteRemoteOfficeBody(pugi::xml_document& doc, const char* charset, const SRemoteOffice& value);
// The ring as sent: locations without an address left out, "active" only
// with a location sent; returns that value.
SSimultaneousRing WriteSimRingBody(pugi::xml_document& doc, const char* charset, const SSimultaneousRing& ring);
// false for an index outside 0 to 2.
bool WriteMobilityBody(pugi::xml_document& doc, const char* charset, const SMobility& value);

}  // namespace bwcc
