// A canned SIP client: the thread of an account answers each invite with
// ringback and then call established, on the virtual clock. Off unless a
// test or script turns it on.
#pragma once

#include <string>

namespace host {
namespace testkit {

struct SipAnswer {
    int ringbackAfterMs = 100;      // 0xA0005 (w = call id, l = 0) to "app_Dalmor"; < 0: none
    int establishedAfterMs = 1000;  // then 0xA0006 (w = call id) with a media block; < 0: none
};

// thread: "app_sipClient<N>" or "app_PSTN". A hang-up (0x40004) of a call
// stops what is still due for it.
void AnswerInvites(const std::string& thread, const SipAnswer& answer = SipAnswer());
// Back to a client that only records.
void StopAnswering(const std::string& thread);

}  // namespace testkit
}  // namespace host
