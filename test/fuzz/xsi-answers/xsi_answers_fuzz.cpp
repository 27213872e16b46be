// The readers of the BroadWorks service answers and of the Anywhere answers
// over any bytes. A refused answer leaves the state as given (the Anywhere
// results cleared); a read mobility index stays in its table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AnywhereReaders.h"
#include "BWCallControlReaders.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "xsi-answers: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    for (const char* service : {"CallingLineIDDeliveryBlocking", "AnonymousCallRejection"}) {
        bool active = true;
        if (!bwcc::ReadAnonymousAnswer(text, size, service, active)) Check(active, "a refused answer changed the state");
    }
    SRemoteOffice ro;
    ro.strRemoteOfficeNumber = "kept";
    if (!bwcc::ReadRemoteOfficeAnswer(text, size, ro))
        Check(ro.strRemoteOfficeNumber == "kept" && !ro.bActive, "a refused remote office answer changed the state");
    SSimultaneousRing ring;
    ring.vecLocations.resize(1);
    ring.vecLocations[0].strAddress = "kept";
    if (!bwcc::ReadSimRingAnswer(text, size, ring))
        Check(ring.vecLocations.size() == 1 && ring.vecLocations[0].strAddress == "kept",
              "a refused ring answer changed the locations");
    SMobility mobility;
    if (bwcc::ReadMobilityAnswer(text, size, mobility))
        Check(mobility.nPhonesToRing >= 0 && mobility.nPhonesToRing <= 2, "a phones-to-ring index outside its table");
    SGroupNightForward gnf;
    bwcc::ReadGroupNightForwardAnswer(text, size, gnf);

    SAYWLocation location;
    if (!anywhere::ReadLocationAnswer(text, size, location))
        Check(location.strPhoneNumber.empty() && !location.bActive, "a refused location left data");
    SAYWLocationArray list;
    if (!anywhere::ReadLocationListAnswer(text, size, list)) Check(list.size() == 0, "a refused list left locations");
    return 0;
}
