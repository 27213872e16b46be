/*
 * Selects recorded events by their fields and describes the selection for failure messages. A
 * factory fixes the event kind and the main filter, chained setters narrow it, and Matches tests
 * one event against all of them. Find and FoundInOrder run Matches over the recorder's events from
 * a given point on. A filter that was not set accepts anything.
 */
#include "event_match.h"

namespace host {
namespace testkit {

// Empty `to` or `name` means no filter on that field, so a factory passes "" for what it does not
// restrict.
EventMatch::EventMatch(EvKind kind, const std::string& to, const std::string& name, std::optional<UINT> id)
    : kind_(kind), to_(to), name_(name), id_(id) {}

EventMatch EventMatch::PostedTo(const std::string& thread, UINT id) { return {EvKind::Post, thread, "", id}; }
EventMatch EventMatch::SentTo(const std::string& thread, UINT id) { return {EvKind::Send, thread, "", id}; }
EventMatch EventMatch::Broadcasted(UINT id) { return {EvKind::Broadcast, "", "", id}; }
EventMatch EventMatch::Notified(UINT id) { return {EvKind::Notify, "", "", id}; }
EventMatch EventMatch::Replied(UINT id) { return {EvKind::Reply, "", "", id}; }
EventMatch EventMatch::GuiCalled(const std::string& name) { return {EvKind::Gui, "", name, std::nullopt}; }
EventMatch EventMatch::DeviceCalled(const std::string& name) { return {EvKind::Device, "", name, std::nullopt}; }
EventMatch EventMatch::LogicCalled(const std::string& name) { return {EvKind::Logic, "", name, std::nullopt}; }
EventMatch EventMatch::HttpCalled(const std::string& name) { return {EvKind::Http, "", name, std::nullopt}; }
EventMatch EventMatch::LdapCalled(const std::string& name) { return {EvKind::Ldap, "", name, std::nullopt}; }
// GUI and device queries share one kind; the target "gui" or "device" tells them apart.
EventMatch EventMatch::GuiQueried(const std::string& name) { return {EvKind::Query, "gui", name, std::nullopt}; }
EventMatch EventMatch::DeviceQueried(const std::string& name) {
    return {EvKind::Query, "device", name, std::nullopt};
}

// The setters return the object itself for chaining, as in DeviceCalled("paging_stop").Arg("ret",
// "0"). Calling one again replaces its value, except Arg, which adds a further condition.
EventMatch& EventMatch::From(const std::string& thread) {
    from_ = thread;
    return *this;
}
EventMatch& EventMatch::W(intptr_t w) {
    w_ = w;
    return *this;
}
EventMatch& EventMatch::L(intptr_t l) {
    l_ = l;
    return *this;
}
EventMatch& EventMatch::Flag(int flag) {
    flag_ = flag;
    return *this;
}
EventMatch& EventMatch::Value(int value) {
    value_ = value;
    return *this;
}
EventMatch& EventMatch::Extra(const void* data, size_t size) {
    // Built with an explicit size, so NUL bytes inside the data are kept and compared.
    extra_ = std::string((const char*)data, size);
    return *this;
}
EventMatch& EventMatch::Extra(const std::string& bytes) {
    extra_ = bytes;
    return *this;
}
EventMatch& EventMatch::ExtraText(const std::string& text) {
    // "ab" thus matches exactly three bytes: a, b and NUL.
    extra_ = text + std::string(1, '\0');
    return *this;
}
EventMatch& EventMatch::NoExtra() {
    // An empty string is a set filter that demands no extra data, unlike an unset one, which
    // ignores it.
    extra_ = std::string();
    return *this;
}
EventMatch& EventMatch::Arg(const std::string& key, const std::string& value) {
    args_.push_back({key, value});
    return *this;
}
EventMatch& EventMatch::Arg(const std::string& key, long long value) { return Arg(key, std::to_string(value)); }
EventMatch& EventMatch::Args(std::initializer_list<std::string> values) {
    positional_ = std::vector<std::string>(values);
    return *this;
}

bool EventMatch::Matches(const Event& e) const {
    if (e.kind != kind_) return false;
    if (!to_.empty() && e.to != to_) return false;
    if (!from_.empty() && e.from != from_) return false;
    if (!name_.empty() && e.name != name_) return false;
    if (id_ && e.id != *id_) return false;
    if (w_ && (intptr_t)e.w != *w_) return false;
    if (l_ && e.l != *l_) return false;
    if (flag_ && e.flag != *flag_) return false;
    // An event without a value fails even if its value field happens to equal the wanted number.
    if (value_ && (!e.hasValue || e.value != *value_)) return false;
    if (extra_ && std::string(e.extra.begin(), e.extra.end()) != *extra_) return false;
    for (const auto& a : args_)
        if (e.Arg(a.first) != a.second) return false;
    if (positional_) {
        // Compares a leading part: Args({"1"}) also accepts an event with arguments 1 and 2, but
        // asking for more than the event has fails.
        if (positional_->size() > e.args.size()) return false;
        for (size_t i = 0; i < positional_->size(); ++i)
            if (e.args[i].second != (*positional_)[i]) return false;
    }
    return true;
}

// Renders a blank event with "*" for open names, so the text looks like a transcript line. An
// unset id is rendered as 0.
std::string EventMatch::Describe() const {
    Event e;
    e.kind = kind_;
    e.to = to_.empty() ? "*" : to_;
    e.from = from_.empty() ? "*" : from_;
    e.name = name_;
    e.id = id_.value_or(0);
    std::string s = e.Render();
    // Cuts off the blank event's own w and what follows; the filters really set are added below.
    // Without " w=" in the text, find returns npos and the whole text stays.
    s = s.substr(0, s.find(" w="));
    if (w_) s += " w=" + std::to_string(*w_);
    if (l_) s += " l=" + std::to_string(*l_);
    if (flag_) s += " flag=" + std::to_string(*flag_);
    if (value_) s += " value=" + std::to_string(*value_);
    if (extra_)
        s += " " + (extra_->empty() ? std::string("no extra")
                                    : host::ExtraText(std::vector<unsigned char>(extra_->begin(), extra_->end())));
    for (const auto& a : args_) s += " " + a.first + "=" + a.second;
    if (positional_)
        for (const auto& v : *positional_) s += " " + v;
    if (kind_ == EvKind::Query && !QueriesShown()) s += "  (queries are left out: HostTest::ShowQueries)";
    // Masking comes last because the added arguments and extra data may contain secrets too.
    return ScrubRendered(s);
}

std::vector<Event> Find(const EventMatch& m, uint64_t since) {
    std::vector<Event> out;
    for (const Event& e : EventsSince(since))
        if (m.Matches(e)) out.push_back(e);
    return out;
}

// One pass with one index: each event can satisfy at most one match, and other events may lie
// between. Events A, X, B satisfy {A, B} but not {B, A}; an empty list is true.
bool FoundInOrder(const std::vector<EventMatch>& ms, uint64_t since) {
    size_t i = 0;
    for (const Event& e : EventsSince(since))
        if (i < ms.size() && ms[i].Matches(e)) ++i;
    return i == ms.size();
}

}  // namespace testkit
}  // namespace host
