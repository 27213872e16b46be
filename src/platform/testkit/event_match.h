// Typed queries over the recorder: the same events as the line patterns,
// matched by field (exact bytes of extra data, arguments by name or place).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "host/recorder.h"

namespace host {
namespace testkit {

class EventMatch {
public:
    static EventMatch PostedTo(const std::string& thread, UINT id);
    static EventMatch SentTo(const std::string& thread, UINT id);
    static EventMatch Broadcasted(UINT id);
    static EventMatch Notified(UINT id);
    static EventMatch Replied(UINT id);
    static EventMatch GuiCalled(const std::string& name);
    static EventMatch DeviceCalled(const std::string& name);
    static EventMatch LogicCalled(const std::string& name);
    // Calls of the download library ("option" for dl_set_option) and of the LDAP client.
    static EventMatch HttpCalled(const std::string& name);
    static EventMatch LdapCalled(const std::string& name);
    // Calls that only ask (EvKind::Query); found only while queries are shown.
    static EventMatch GuiQueried(const std::string& name);
    static EventMatch DeviceQueried(const std::string& name);

    EventMatch& From(const std::string& thread);
    EventMatch& W(intptr_t w);
    EventMatch& L(intptr_t l);
    EventMatch& Flag(int flag);
    EventMatch& Value(int value);  // a reply's value
    // Extra data exactly these bytes; ExtraText adds the terminating NUL.
    EventMatch& Extra(const void* data, size_t size);
    EventMatch& Extra(const std::string& bytes);
    EventMatch& ExtraText(const std::string& text);
    EventMatch& NoExtra();
    // A named argument of a GUI, device or logic call (its rendered value).
    EventMatch& Arg(const std::string& key, const std::string& value);
    EventMatch& Arg(const std::string& key, long long value);
    // The arguments in order, by their rendered values.
    EventMatch& Args(std::initializer_list<std::string> values);

    bool Matches(const Event& e) const;
    // The match in transcript form, secrets masked (for failure messages).
    std::string Describe() const;

private:
    EventMatch(EvKind kind, const std::string& to, const std::string& name, std::optional<UINT> id);
    EvKind kind_ = EvKind::Post;
    std::string to_, from_, name_;
    std::optional<UINT> id_;
    std::optional<intptr_t> w_, l_;
    std::optional<int> flag_, value_;
    std::optional<std::string> extra_;
    std::vector<std::pair<std::string, std::string>> args_;
    std::optional<std::vector<std::string>> positional_;
};

// The events since `since` that match.
std::vector<Event> Find(const EventMatch& m, uint64_t since = 0);
// True when the matches come in this order (a subsequence of the events).
bool FoundInOrder(const std::vector<EventMatch>& ms, uint64_t since = 0);

}  // namespace testkit
}  // namespace host

#define EXPECT_EVENT(m)                                                                                 \
    do {                                                                                               \
        const ::host::testkit::EventMatch m_ = (m);                                                                        \
        EXPECT_FALSE(::host::testkit::Find(m_).empty()) << "no event: " << m_.Describe() << "\n"       \
                                                        << ::host::testkit::Transcript();              \
    } while (0)
#define EXPECT_NO_EVENT(m)                                                                              \
    do {                                                                                               \
        const ::host::testkit::EventMatch m_ = (m);                                                                        \
        EXPECT_TRUE(::host::testkit::Find(m_).empty()) << "unexpected event: " << m_.Describe() << "\n" \
                                                       << ::host::testkit::Transcript();               \
    } while (0)
