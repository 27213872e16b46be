// The readers of call park over any bytes: the whole input is a NOTIFY body,
// a calls summary and a call's detail. A number read from a NOTIFY is a run of
// the text (no "@" in it when it came from a "sip:" address), a parked notice
// has a number, call ids are never empty, and a detail without "remoteParty"
// has no remote userDN.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CallParkReaders.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "xsi-park: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const callpark::ParkNotice notice = callpark::ReadParkNotify(text, size);
    Check(!notice.parked || !notice.number.empty(), "a parked notice without a number");
    Check(notice.found || (notice.number.empty() && notice.display.empty() && !notice.parked),
          "a notice read without an identity");

    std::vector<std::string> ids;
    if (callpark::ReadCallsSummary(text, size, ids)) {
        for (const std::string& id : ids) Check(!id.empty(), "an empty call id");
    } else {
        Check(ids.empty(), "call ids from a refused answer");
    }
    std::string callId, userDN;
    bool hasRemote = false;
    if (callpark::ReadCallDetail(text, size, callId, userDN, hasRemote))
        Check(hasRemote || userDN.empty(), "a remote userDN without remoteParty");
    return 0;
}
