// Every action-URL event reported to its own URL that carries every call
// variable, answered at once by a routed empty 200: tests see the events as
// "http GET" lines and their own scripted downloads keep their answers.
#pragma once

#include <string>
#include <vector>

#include "ActionUrl.h"
#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "host/download.h"
#include "host/host.h"
#include "host_test.h"

namespace autest {

inline const char kVars[] =
    "active_url=$active_url&active_user=$active_user&active_host=$active_host&local=$local"
    "&display_local=$display_local&remote=$remote&display_remote=$display_remote&call_id=$call_id"
    "&duration=$duration&callDirection=$callDirection&callNumber=$callNumber";

inline std::string EventUrl(int event) { return "http://au.test/e" + std::to_string(event) + "?" + kVars; }

// The service is built first, so that its start reports nothing.
inline void RouteEvents() {
    NS_AU::CActionUrl::GetInstance();
    host::download::Reply ok;
    host::download::Route("http://au.test/", ok);
    for (int e = 1; e <= 40; ++e)
        configParser_SetConfigString(NS_AU::CActionUrl::GetEventKey(e), EventUrl(e).c_str());
}

// The GETs under way end, then the pool that runs them goes: the platform's
// reset ends its workers, and a pool kept past it would run nothing more.
inline void EndEvents() {
    host::RunUntilIdle();
    NS_TA::CTaskActionThreadManager::RemoveInstance();
}

// No event URL: for tests of the service itself.
inline void ClearEvents() {
    for (int e = 1; e <= 40; ++e) configParser_SetConfigString(NS_AU::CActionUrl::GetEventKey(e), "");
}

// The pattern of event N's GET; after: the variables from "active_url=" on, a pattern too.
inline std::string Event(int event, const std::string& after = "*") {
    return "http GET url=\"http://au.test/e" + std::to_string(event) + "?" + after + "\" *";
}

// Where a sender starts an event's GET: the hand-over to a worker. The GET
// itself follows once the workers run.
inline const char kStarted[] = "post app_Dalmor->* 0x8000 TM_TASK_ACTION *";

// The GETs matching pattern since mark, once the workers have sent what
// waits (a GET runs on a worker, after the sender's own effects).
inline int Sent(const std::string& pattern, uint64_t mark = 0) {
    host::RunUntilIdle();
    return host::testkit::CountSeen(pattern, mark);
}
// The same for patterns in order.
inline bool SentInOrder(const std::vector<std::string>& patterns, uint64_t mark = 0) {
    host::RunUntilIdle();
    return host::testkit::SeenInOrder(patterns, mark);
}

}  // namespace autest
