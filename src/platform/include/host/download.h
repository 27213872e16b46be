// Host control of the download library: a scripted backend for unit tests.
#pragma once

#include <string>

namespace host {
namespace download {

// One scripted answer. ret is the call's result, code and text the error
// record; body is what a successful transfer delivers; location goes into the
// redirect buffer.
struct Reply {
    int ret = 0;
    int code = 0;
    std::string text;
    std::string body;
    std::string location;
};

// Scripted: every transfer takes the next answer and opens no socket (none
// left: -3, "no scripted answer"). Off again after a platform reset.
void UseScripted(bool on);
void Push(const Reply& reply);
int Pending();
// A standing answer for every transfer whose URL begins with urlPrefix,
// scripted or not, taken before the queue (first matching route wins).
// Cleared by a platform reset.
void Route(const std::string& urlPrefix, const Reply& reply);
// A transfer that takes the answer of a route beginning with urlPrefix waits
// on its own thread until the prefix is released (or the platform reset), so
// tests can keep many transfers in flight at once. Held() counts the waiting.
void Hold(const std::string& urlPrefix);
void Release(const std::string& urlPrefix);
int Held();

// The bounds of every real transfer: it fails as a stall when it moves fewer
// than minBytes within any stallMs, and after totalMs in all (redirects
// included). Tests shorten them; back to these defaults after a platform reset.
struct Limits {
    long minBytes = 1000;
    int stallMs = 15000;
    int totalMs = 300000;
};
void SetLimits(const Limits& limits);

}  // namespace download
}  // namespace host
