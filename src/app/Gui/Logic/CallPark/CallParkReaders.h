// Readers of the park service's XML: the NOTIFY body and the "Calls" answers.
// Bytes in, values out; nothing is posted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace callpark {

struct ParkNotice {
    std::string number;
    std::string display;
    bool parked = false;
    bool found = false;  // an "identity" was there
};
ParkNotice ReadParkNotify(const char* data, size_t size);

// The call ids of a summary, in document order, empty ones skipped; false
// when the answer does not parse or has no "Calls".
bool ReadCallsSummary(const char* data, size_t size, std::vector<std::string>& callIds);
// One call's detail; hasRemote tells whether "remoteParty" was there.
bool ReadCallDetail(const char* data, size_t size, std::string& callId, std::string& userDN, bool& hasRemote);

}  // namespace callpark
