// Doubles of the call park that call control calls.
#include <string>

#include "CallPark/callpark_api.h"
#include "host/host.h"
#include "host/recorder.h"

// Returns nothing, so the event is the only trace a test can check. The cast picks the string
// class's conversion to const char*, which is what host::Quote is given here and in the two
// functions below.
void callPark_RetrieveCallPark(const RIR_StringHelper::chReferenceStringT<char>& extension, int accountId) {
    host::RecordCall(
        host::EvKind::Logic, "callPark_RetrieveCallPark",
        {{"extension", host::Quote((const char*)extension)}, {"account", std::to_string(accountId)}});
}

// Target and remote number are recorded under separate names, so a test can tell where the call is
// parked from who is on it.
void callPark_CallPark(int localCallId, const RIR_StringHelper::chReferenceStringT<char>& target,
                       const RIR_StringHelper::chReferenceStringT<char>& remoteNumber, int accountId) {
    host::RecordCall(host::EvKind::Logic, "callPark_CallPark",
                     {{"call", std::to_string(localCallId)},
                      {"target", host::Quote((const char*)target)},
                      {"remote", host::Quote((const char*)remoteNumber)},
                      {"account", std::to_string(accountId)}});
}
// Takes no target, so its event carries just the call, the remote number and the account.
void callPark_GroupCallPark(int localCallId, const RIR_StringHelper::chReferenceStringT<char>& remoteNumber,
                            int accountId) {
    host::RecordCall(host::EvKind::Logic, "callPark_GroupCallPark",
                     {{"call", std::to_string(localCallId)},
                      {"remote", host::Quote((const char*)remoteNumber)},
                      {"account", std::to_string(accountId)}});
}
