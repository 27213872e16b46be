// What every XSI request queue shares: the user's URL prefix, the port a
// scheme implies, the temporary body names reserved while a request is in
// flight, and the method flags of a network file action. Header only, so a
// queue of its own needs no link to the request layer.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "FileAction.h"
#include "LoadUrl.h"

namespace xsiforms {

// The method numbers of every XSI command: 1 POST, 2 GET, 3 PUT, 4 DELETE.
enum { kPost = 1, kGet = 2, kPut = 3, kDelete = 4 };

inline void CheckAddEndSlash(std::string& text) {
    if (!text.empty() && text.back() != '/') text += '/';
}

// host (one trailing '/' or '\' cut, in place), ":port/", the XSI path and
// the user id as one path segment, with a final '/'.
inline std::string UrlPrefix(std::string& host, unsigned port, const std::string& user) {
    if (!host.empty() && (host.back() == '/' || host.back() == '\\')) host.pop_back();
    char text[16];
    snprintf(text, sizeof text, ":%u/", port);
    std::string prefix = host + text + "com.broadsoft.xsi-actions/v2.0/user/" + NS_TA::UrlEncodePathSegment(user);
    CheckAddEndSlash(prefix);
    return prefix;
}

// A configured port, or without one the scheme's own: 443 for https, 80 else.
inline unsigned PortOf(int configured, const std::string& scheme) {
    if (configured > 0 && configured <= 65535) return static_cast<unsigned>(configured);
    return scheme == "https" ? 443 : 80;
}

// Names 0 to 20 are used in turn; more only while all of those are in flight.
class TmpNames {
public:
    int Reserve(unsigned& counter) {
        for (int tries = 0; tries < kNames; ++tries) {
            const int n = static_cast<int>(counter);
            counter = counter + 1 >= kNames ? 0 : counter + 1;
            if (!m_reserved.count(n)) {
                m_reserved.insert(n);
                return n;
            }
        }
        int n = kNames;
        while (m_reserved.count(n)) ++n;
        m_reserved.insert(n);
        return n;
    }
    void Release(int n) { m_reserved.erase(n); }

private:
    static constexpr int kNames = 21;
    std::set<int> m_reserved;
};

// The flags of a network file action for a method (DELETE for any other).
inline void SetMethodFlags(NS_TA::CNetworkFileAction* action, int method) {
    switch (method) {
        case kPost:
            action->SetDelete(false);
            action->SetRead(false);
            action->SetPut(false);
            break;
        case kGet:
            action->SetDelete(false);
            action->SetRead(true);
            break;
        case kPut:
            action->SetDelete(false);
            action->SetRead(false);
            action->SetPut(true);
            break;
        default:
            action->SetRead(false);
            action->SetDelete(true);
            break;
    }
}

}  // namespace xsiforms
