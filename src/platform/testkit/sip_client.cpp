/*
 * Plays the SIP side of a call through a reaction installed on a peer thread. An invite arms a
 * timer, its expiry sends ringback and arms the next, and that one sends call established with a
 * default media block. The map of due timers belongs to the client and links a timer message back
 * to its call; a hang-up clears both entries.
 */
#include "sip_client.h"

#include <map>
#include <memory>

#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "records.h"
#include "rir/rir_timer.h"

namespace host {
namespace testkit {

namespace {

// Timer ids of the client's own thread: two per call.
UINT_PTR RingbackTimer(WPARAM call) { return 0x51000000u + (UINT_PTR)call * 2; }
// Call 3 gets ids 0x51000006 and 0x51000007; the even and odd pair keeps calls apart.
UINT_PTR EstablishTimer(WPARAM call) { return RingbackTimer(call) + 1; }

struct Client {
    SipAnswer answer;
    std::map<UINT_PTR, WPARAM> due;  // timer id -> call id
};

void Arm(Client& c, UINT_PTR timer, WPARAM call, int ms) {
    if (ms < 0) return;
    c.due[timer] = call;
    timerSetThreadTimer(timer, ms);
}

void React(Client& c, msgObject& m) {
    if (m.message == SIP_MSG_INVITE) {
        Arm(c, RingbackTimer(m.wParam), m.wParam, c.answer.ringbackAfterMs);
        // Without ringback the established delay runs from the invite; otherwise it runs from the
        // ringback, so the defaults establish at 1100 ms.
        if (c.answer.ringbackAfterMs < 0) Arm(c, EstablishTimer(m.wParam), m.wParam, c.answer.establishedAfterMs);
    } else if (m.message == SIP_MSG_HANGUP) {
        for (UINT_PTR t : {RingbackTimer(m.wParam), EstablishTimer(m.wParam)}) {
            timerKillThreadTimer(t);
            c.due.erase(t);
        }
    } else if (m.message == TM_TIMER) {
        auto it = c.due.find(m.wParam);
        // A timer that is not in the map, such as one already cancelled, is ignored.
        if (it == c.due.end()) return;
        WPARAM call = it->second;
        UINT_PTR timer = it->first;
        // Call and timer id are copied first, since erase invalidates the iterator.
        c.due.erase(it);
        timerKillThreadTimer(timer);
        if (timer == RingbackTimer(call)) {
            Send("app_Dalmor", PHONE_MSG_CALL_RINGBACK, call, 0, nullptr, 0, "sip");
            Arm(c, EstablishTimer(call), call, c.answer.establishedAfterMs);
        } else {
            VOICE_PARAM media = MediaBlock();
            Send("app_Dalmor", PHONE_MSG_CALL_ESTABLISHED, call, 0, &media, (int)sizeof media, "sip");
        }
    }
}

}  // namespace

void AnswerInvites(const std::string& thread, const SipAnswer& answer) {
    auto client = std::make_shared<Client>();
    client->answer = answer;
    // The lambda shares ownership, so the client outlives this function for as long as the
    // reaction is kept.
    SetPeerReaction(thread, [client](msgObject& m) { React(*client, m); });
}

void StopAnswering(const std::string& thread) { SetPeerReaction(thread, nullptr); }

}  // namespace testkit
}  // namespace host
