// The LDAP client on libldap. A handle is a slot of a small connection table:
// the 32-bit handle cannot hold a pointer on the host.
#define LDAP_DEPRECATED 0
#include <ldap.h>

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/config_parser.h"
#include "host/host.h"
#include "host/ldap_client.h"
#include "host/recorder.h"
#include "ldapclient/tavrion_ldap.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

#if __SIZEOF_POINTER__ == 4
// Checked only where pointers have 4 bytes: there the next pointer at offset 132 ends the record
// at 136. With 8-byte pointers the link is wider, so size and offset differ and the check would
// fail.
static_assert(sizeof(tavrion_ldap_result_t) == 136 && offsetof(tavrion_ldap_result_t, number) == 100 &&
                  offsetof(tavrion_ldap_result_t, next) == 132,
              "LDAP result record");
#endif

namespace {

const int kLogModule = 0;
// Also the highest handle: valid ones run from 1 to 16, so 0 can mean "not bound".
const int kSlots = 16;
// Each stage has its own budget of this length: the whole bind, then the reading of a search's
// answer. A lookup made of several calls can therefore take longer than this in total.
const int kTimeoutSeconds = 5;
// The most entries a search asks for, and the most the client reads.
const int kSizeLimit = 15;

struct Slot {
    bool used = false;
    LDAP* ld = nullptr;  // null for a scripted connection
    // The attribute names as configured at bind time. Search and result use these copies, so both
    // ask for and read the same attributes even if the configuration changes in between.
    std::string nameAttr, numberAttr;
};

// Everything here is guarded by mu. libldap calls are made after releasing it, with the LDAP
// pointer copied out first, so a slow server does not block other users of the table.
struct State {
    std::mutex mu;
    std::array<Slot, kSlots + 1> slots;  // slot 0 is "not bound"
    bool scripted = false;
    host::ldap::Script script;
    host::ldap::Counts counts;
    std::string lastFilter;
};

void Reset();

// The state is built on first use, which also registers the reset hook exactly once. It is not
// destroyed at exit, so a late caller still finds it.
State& St() {
    static State* s = [] {
        auto* st = new State();
        host::AddResetHook(Reset);
        return st;
    }();
    return *s;
}

void Reset() {
    State& s = St();
    // Open connections are collected under the lock and unbound after it is released, because the
    // unbind may touch the network.
    std::vector<LDAP*> open;
    {
        std::lock_guard<std::mutex> lk(s.mu);
        for (Slot& slot : s.slots) {
            if (slot.ld) open.push_back(slot.ld);
            slot = Slot();
        }
        s.scripted = false;
        s.script = host::ldap::Script();
        s.counts = host::ldap::Counts();
        s.lastFilter.clear();
    }
    for (LDAP* ld : open) ldap_unbind_ext_s(ld, nullptr, nullptr);
}

void Record(const char* name, std::vector<std::pair<std::string, std::string>> args) {
    host::RecordCall(host::EvKind::Ldap, name, std::move(args));
}

std::string Key(const char* key) { return configParser_GetConfigString(key); }

// Every "%s" of the template takes the text, escaped as a filter value.
std::string BuildFilter(const std::string& tmpl, const char* text) {
    // Characters with a meaning in a filter become a backslash and their hex code, so typed text
    // cannot change the filter's structure. With the template "(tel=%s)" the text "1*2" gives
    // "(tel=1\2a2)", which matches a literal star.
    std::string escaped;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '*': escaped += "\\2a"; break;
            case '(': escaped += "\\28"; break;
            case ')': escaped += "\\29"; break;
            case '\\': escaped += "\\5c"; break;
            default: escaped += *p; break;
        }
    }
    std::string out;
    // One pass over the template only: a "%s" inside the typed text is not expanded again, and a
    // "%" followed by anything else is copied as it is.
    for (size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == '%' && i + 1 < tmpl.size() && tmpl[i + 1] == 's') {
            out += escaped;
            ++i;
        } else {
            out += tmpl[i];
        }
    }
    return out;
}

// Accepts one server only. libldap takes a list separated by blanks or commas, but neither
// character passes here. The scheme must be in lower case, and a path beyond slashes and the
// listed characters, such as a "?" query, is refused.
bool ValidUri(const std::string& uri) {
    if (uri.compare(0, 7, "ldap://") != 0 && uri.compare(0, 8, "ldaps://") != 0) return false;
    for (char c : uri)
        if (!isalnum((unsigned char)c) && !strchr(".:/[]-_", c)) return false;
    return true;
}

// Finds the slot of a handle; null for a null pointer, 0, a number outside 1 to 16 or a slot not
// in use. Call it with s.mu held, and don't use the returned pointer after releasing the lock.
Slot* SlotOf(State& s, const int* handle) {
    if (!handle || *handle < 1 || *handle > kSlots || !s.slots[*handle].used) return nullptr;
    return &s.slots[*handle];
}

// Returns the lowest unused slot, or 0 when all 16 are taken. The caller holds s.mu and must mark
// the slot used before releasing it, or a second bind could pick the same one.
int FreeSlot(State& s) {
    for (int i = 1; i <= kSlots; ++i)
        if (!s.slots[i].used) return i;
    return 0;
}

// The network timeout limits the connect, the second one the waits of synchronous calls, and the
// time limit is sent to the server with a search. Version 3 is required for StartTLS. With
// referrals off, libldap does not go on to other servers by itself.
void SetTimeouts(LDAP* ld) {
    struct timeval tv = {kTimeoutSeconds, 0};
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &tv);
    ldap_set_option(ld, LDAP_OPT_TIMEOUT, &tv);
    int limit = kTimeoutSeconds;
    ldap_set_option(ld, LDAP_OPT_TIMELIMIT, &limit);
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
}

// TLS against the phone's trust folder only, the peer always verified.
bool SetTls(LDAP* ld) {
    std::string dir = hostfs::Map("/config/certs/phoneca");
    if (dir.empty()) return false;
    int hard = LDAP_OPT_X_TLS_HARD;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &hard) != LDAP_OPT_SUCCESS) return false;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTDIR, dir.c_str()) != LDAP_OPT_SUCCESS) return false;
    // This must come last: it builds a new TLS context from the options set above, which would
    // otherwise not take effect on this handle. The value 0 asks for a client context.
    int newctx = 0;
    return ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &newctx) == LDAP_OPT_SUCCESS;
}

// The bind as a whole (connection, TLS handshake, StartTLS, bind) gets one
// budget. libldap bounds the connect and each operation but not a handshake
// with a server that never answers, so a watchdog shuts the socket down at
// the deadline and whatever waits on it fails.
struct BindWatch {
    ldap_conncb cb{};
    std::mutex mu;
    std::condition_variable cv;
    // The socket now open, -1 when there is none. Set and cleared by the libldap callbacks and
    // read by the watchdog, always under mu.
    int fd = -1;
    bool done = false;
    bool fired = false;
};

int OnConnect(LDAP*, Sockbuf* sb, LDAPURLDesc*, struct sockaddr*, struct ldap_conncb* ctx) {
    auto* w = static_cast<BindWatch*>(ctx->lc_arg);
    int fd = -1;
    ber_sockbuf_ctrl(sb, LBER_SB_OPT_GET_FD, &fd);
    std::lock_guard<std::mutex> lk(w->mu);
    w->fd = fd;
    // A connection that opens after the deadline would miss the watchdog's single shutdown, so it
    // is shut down right here.
    if (w->fired && fd >= 0) shutdown(fd, SHUT_RDWR);
    return 0;
}

void OnClose(LDAP*, Sockbuf* sb, struct ldap_conncb* ctx) {
    auto* w = static_cast<BindWatch*>(ctx->lc_arg);
    // libldap calls this with a socket when a connection closes, and without one when the handle
    // itself goes away. The watch is deleted in the second case, so the watchdog thread must have
    // been joined before the handle is unbound.
    if (!sb) {
        delete w;  // the handle is being freed
        return;
    }
    std::lock_guard<std::mutex> lk(w->mu);
    // Forgets the descriptor, because its number may be reused by the process and the watchdog
    // would then shut down an unrelated socket.
    w->fd = -1;
}

class BindDeadline {
public:
    // The watch belongs to ld from here on (freed with it).
    explicit BindDeadline(LDAP* ld) {
        auto* w = new BindWatch();
        w->cb.lc_add = OnConnect;
        w->cb.lc_del = OnClose;
        // The callbacks receive only the ldap_conncb, so it carries the way back to its watch.
        w->cb.lc_arg = w;
        if (ldap_set_option(ld, LDAP_OPT_CONNECT_CB, &w->cb) != LDAP_OPT_SUCCESS) {
            delete w;
            return;
        }
        watch_ = w;
        dog_ = std::thread([w] {
            std::unique_lock<std::mutex> lk(w->mu);
            // Waiting releases mu, so the callbacks can run meanwhile. Returns early once End has
            // set done; a false result means the time ran out first.
            if (w->cv.wait_for(lk, std::chrono::seconds(kTimeoutSeconds), [w] { return w->done; })) return;
            w->fired = true;
            // A shutdown, not a close: it wakes whoever waits on the socket, while the descriptor
            // stays libldap's to close.
            if (w->fd >= 0) shutdown(w->fd, SHUT_RDWR);
        });
    }
    // True when the deadline passed.
    bool End() {
        // Call at most once, since a second join would throw; the destructor checks joinable for
        // that reason. It must also run before the handle is unbound, because that frees the watch
        // read here.
        if (!watch_) return false;
        {
            std::lock_guard<std::mutex> lk(watch_->mu);
            watch_->done = true;
        }
        watch_->cv.notify_all();
        dog_.join();
        std::lock_guard<std::mutex> lk(watch_->mu);
        return watch_->fired;
    }
    ~BindDeadline() {
        if (dog_.joinable()) End();
    }

private:
    BindWatch* watch_ = nullptr;
    std::thread dog_;
};

tavrion_ldap_result_t* NewEntry(const std::string& name, const std::string& number) {
    auto* e = static_cast<tavrion_ldap_result_t*>(calloc(1, sizeof(tavrion_ldap_result_t)));
    // calloc leaves the next link null, so a record appended last already ends the list. The
    // copies below cut texts too long for their fields and always terminate them.
    if (!e) return nullptr;
    snprintf(e->name, sizeof e->name, "%s", name.c_str());
    snprintf(e->number, sizeof e->number, "%s", number.c_str());
    return e;
}

// The first value of an attribute, up to a zero byte; false when it has none.
bool FirstValue(LDAP* ld, LDAPMessage* entry, const std::string& attr, std::string& out) {
    struct berval** vals = ldap_get_values_len(ld, entry, attr.c_str());
    if (!vals) return false;
    bool ok = vals[0] != nullptr;
    // Attribute values are counted bytes without a terminator, so the length is bounded by bv_len.
    // An empty value still counts as found; tavrion_ldap_result drops it later.
    if (ok) out.assign(vals[0]->bv_val, strnlen(vals[0]->bv_val, vals[0]->bv_len));
    ldap_value_free_len(vals);
    return ok;
}

// The search's answer one message at a time, so that a server that ignores
// the size limit is never read whole: after the limit's worth of entries the
// search is abandoned. One time budget for the whole answer.
bool ReadEntries(LDAP* ld, int msgid, const std::string& nameAttr, const std::string& numberAttr,
                 std::vector<host::ldap::Entry>& entries) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    int seen = 0;
    for (;;) {
        // Recomputed in each round, so a server trickling out entries cannot extend the total.
        // With 4250000 microseconds left, the wait below is 4 s and 250000 microseconds.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            app_log(kLogModule, 4, "ldap: no answer to the search within %d s\n", kTimeoutSeconds);
            ldap_abandon_ext(ld, msgid, nullptr, nullptr);
            return false;
        }
        struct timeval tv = {(time_t)(left.count() / 1000000), (suseconds_t)(left.count() % 1000000)};
        LDAPMessage* msg = nullptr;
        int rc = ldap_result(ld, msgid, LDAP_MSG_ONE, &tv, &msg);
        if (rc == LDAP_RES_SEARCH_ENTRY) {
            host::ldap::Entry entry;
            // An entry lacking either attribute is dropped without ending the search.
            if (FirstValue(ld, msg, nameAttr, entry.name) && FirstValue(ld, msg, numberAttr, entry.number))
                entries.push_back(entry);
            ldap_msgfree(msg);
            // Counts messages, not kept entries: if 3 of 15 entries have no number, reading stops
            // with 12 in the list.
            if (++seen >= kSizeLimit) {
                // As if the server had kept the limit.
                ldap_abandon_ext(ld, msgid, nullptr, nullptr);
                return true;
            }
            continue;
        }
        if (rc == LDAP_RES_SEARCH_REFERENCE) {
            ldap_msgfree(msg);
            continue;
        }
        if (rc == LDAP_RES_SEARCH_RESULT) {
            // Starts as an error, so an answer that cannot be parsed counts as a failure. The
            // final 1 makes ldap_parse_result free the message.
            int err = LDAP_OTHER;
            ldap_parse_result(ld, msg, &err, nullptr, nullptr, nullptr, nullptr, 1);
            // A size limit still gives the entries received.
            if (err == LDAP_SUCCESS || err == LDAP_SIZELIMIT_EXCEEDED) return true;
            app_log(kLogModule, 4, "ldap: search answered %s\n", ldap_err2string(err));
            entries.clear();
            return false;
        }
        if (msg) ldap_msgfree(msg);
        app_log(kLogModule, 4, "ldap: no answer to the search (%d)\n", rc);
        // A result of 0 is a timeout with the search still running, so it is abandoned. A negative
        // one is an error of the connection.
        if (rc == 0) ldap_abandon_ext(ld, msgid, nullptr, nullptr);
        entries.clear();
        return false;
    }
}

}  // namespace

namespace host {
namespace ldap {

void UseScripted(const Script& script) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.scripted = true;
    s.script = script;
}

// Only ends the script's use: the script, the counts and the open handles stay as they are until a
// reset.
void StopScripted() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.scripted = false;
}

Counts GetCounts() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    return s.counts;
}

std::string LastFilter() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    return s.lastFilter;
}

}  // namespace ldap
}  // namespace host

extern "C" {

// Returns 1 and a handle from 1 to 16, or 0 with the handle set to 0. The slot is reserved under
// the lock, the connection is made without it, and a second locked step fills the slot or gives it
// back.
int tavrion_ldap_bind(int* handle) {
    if (!handle) return 0;
    State& s = St();
    const std::string uri = Key("LDAPServer"), dn = Key("LDAPBindDN"), password = Key("LDAPBindPassword");
    const bool startTls = configParser_GetConfigInt("LDAPStartTLS") == 1;
    // Registered before anything else is done with it, so that later log lines are scrubbed of the
    // password.
    if (!password.empty()) host::AddSecret(password);
    bool scripted, bindFails;
    int slot;
    {
        std::lock_guard<std::mutex> lk(s.mu);
        ++s.counts.binds;
        scripted = s.scripted;
        bindFails = s.script.bindFails;
        slot = FreeSlot(s);
        if (slot) s.slots[slot].used = true;  // reserved while connecting
    }
    std::string why;
    LDAP* ld = nullptr;
    bool ok = slot != 0;
    if (!ok) why = "no free connection";
    if (ok && scripted) {
        ok = !bindFails;
        if (!ok) why = "scripted failure";
    } else if (ok) {
        // ldap_initialize only prepares the handle; the connection opens with the first operation.
        // The timeouts, the watchdog's callbacks and the TLS options set below are therefore in
        // place before any traffic.
        ok = ValidUri(uri) && ldap_initialize(&ld, uri.c_str()) == LDAP_SUCCESS;
        if (!ok) why = "bad server URI";
        std::unique_ptr<BindDeadline> deadline;
        if (ok) SetTimeouts(ld);
        if (ok) deadline.reset(new BindDeadline(ld));
        if (ok && (uri.compare(0, 8, "ldaps://") == 0 || startTls)) {
            ok = SetTls(ld);
            if (!ok) why = "TLS set-up refused";
        }
        if (ok && startTls && uri.compare(0, 7, "ldap://") == 0) {
            int rc = ldap_start_tls_s(ld, nullptr, nullptr);
            ok = rc == LDAP_SUCCESS;
            if (!ok) why = ldap_err2string(rc);
        }
        if (ok) {
            struct berval cred;
            cred.bv_val = const_cast<char*>(password.c_str());
            cred.bv_len = password.size();
            // An empty DN is passed as null; with an empty password as well this is an anonymous
            // bind.
            int rc = ldap_sasl_bind_s(ld, dn.empty() ? nullptr : dn.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr,
                                      nullptr, nullptr);
            ok = rc == LDAP_SUCCESS;
            if (!ok) why = ldap_err2string(rc);
        }
        // A passed deadline overrides even a successful bind, since the watchdog has shut the
        // socket down by then. The watchdog's reason also replaces libldap's less telling error.
        if (deadline && deadline->End()) {
            ok = false;
            why = "no answer within " + std::to_string(kTimeoutSeconds) + " s";
        }
        if (!ok && ld) {
            // Comes after End, as this call also deletes the watch.
            ldap_unbind_ext_s(ld, nullptr, nullptr);
            ld = nullptr;
        }
    }
    {
        std::lock_guard<std::mutex> lk(s.mu);
        if (slot) {
            if (ok) {
                s.slots[slot].ld = ld;
                s.slots[slot].nameAttr = Key("LDAPNameAttr");
                s.slots[slot].numberAttr = Key("LDAPNumberAttr");
            } else {
                s.slots[slot] = Slot();
            }
        }
    }
    *handle = ok ? slot : 0;
    std::vector<std::pair<std::string, std::string>> args{{"server", host::Quote(uri)}, {"dn", host::Quote(dn)}};
    if (!password.empty()) args.push_back({"password", "***"});
    args.push_back({"timeout", std::to_string(kTimeoutSeconds)});
    args.push_back({"result", std::to_string(*handle)});
    Record("bind", std::move(args));
    if (!ok) app_log(kLogModule, 4, "ldap: bind to %s failed: %s\n", uri.c_str(), why.c_str());
    return ok ? 1 : 0;
}

int tavrion_ldap_search(int* handle, int* msgid, char* text) {
    State& s = St();
    if (!text || !msgid) return 0;
    // Filter and base come from the configuration at each search, unlike the attribute names,
    // which the slot holds since the bind.
    const std::string filter = BuildFilter(Key("LDAPNumberFilter"), text);
    const std::string base = Key("LDAPBase");
    LDAP* ld = nullptr;
    bool ok;
    std::vector<char*> attrs;
    std::string nameAttr, numberAttr;
    {
        std::lock_guard<std::mutex> lk(s.mu);
        ++s.counts.searches;
        s.lastFilter = filter;
        Slot* slot = SlotOf(s, handle);
        ok = slot != nullptr;
        if (slot) {
            ld = slot->ld;
            nameAttr = slot->nameAttr;
            numberAttr = slot->numberAttr;
        }
        if (ok && s.scripted) ok = !s.script.searchFails;
    }
    int id = 0;
    if (ok && ld) {
        char* list[] = {const_cast<char*>(nameAttr.c_str()), const_cast<char*>(numberAttr.c_str()), nullptr};
        struct timeval tv = {kTimeoutSeconds, 0};
        // Only sends the request; the entries are collected by tavrion_ldap_result with the id
        // stored here. The 0 after the attribute list asks for values as well as names.
        int rc = ldap_search_ext(ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), list, 0, nullptr,
                                 nullptr, &tv, kSizeLimit, &id);
        ok = rc == LDAP_SUCCESS;
        if (!ok) app_log(kLogModule, 4, "ldap: search failed: %s\n", ldap_err2string(rc));
    } else if (ok) {
        // A scripted connection has no libldap handle, so it gets a fixed message id.
        id = 1;
    }
    *msgid = ok ? id : 0;
    Record("search", {{"text", host::Quote(text)}, {"filter", host::Quote(filter)}, {"result", ok ? "1" : "0"}});
    return ok ? 1 : 0;
}

int tavrion_ldap_result(int* handle, int msgid, int* count, tavrion_ldap_result_t** head) {
    State& s = St();
    if (!count || !head) return 0;
    *head = nullptr;
    // On entry count is the most records the caller wants, on return the number in the list. A
    // negative count is taken as 0 and gives an empty list.
    const int want = *count > 0 ? *count : 0;
    LDAP* ld = nullptr;
    bool ok;
    bool scripted;
    std::string nameAttr, numberAttr;
    std::vector<host::ldap::Entry> entries;
    {
        std::lock_guard<std::mutex> lk(s.mu);
        ++s.counts.results;
        Slot* slot = SlotOf(s, handle);
        ok = slot != nullptr;
        scripted = s.scripted;
        if (slot) {
            ld = slot->ld;
            nameAttr = slot->nameAttr;
            numberAttr = slot->numberAttr;
        }
        if (ok && scripted) {
            ok = !s.script.resultFails;
            entries = s.script.entries;
        }
    }
    if (ok && ld) ok = ReadEntries(ld, msgid, nameAttr, numberAttr, entries);
    int n = 0;
    if (ok) {
        // Points at the link to fill next, first the caller's head and then each record's next, so
        // the list keeps the server's order without a special case for the first record.
        tavrion_ldap_result_t** tail = head;
        for (const host::ldap::Entry& e : entries) {
            if (n >= want) break;
            // Skipped entries do not use up the caller's count: with a count of 2 and the second
            // of three entries empty, the first and third are returned.
            if (e.name.empty() || e.number.empty()) continue;
            tavrion_ldap_result_t* r = NewEntry(e.name, e.number);
            // When memory runs out, the records built so far are still returned as a success.
            if (!r) break;
            *tail = r;
            tail = &r->next;
            ++n;
        }
    }
    *count = ok ? n : 0;
    Record("result", {{"count", std::to_string(*count)}, {"result", ok ? "1" : "0"}});
    return ok ? 1 : 0;
}

// Frees a whole list from tavrion_ldap_result; a null head is allowed and still counted.
int tavrion_ldap_memfree(tavrion_ldap_result_t* head) {
    {
        State& s = St();
        std::lock_guard<std::mutex> lk(s.mu);
        ++s.counts.frees;
    }
    while (head) {
        // Read before the record is freed, as the link lies inside it.
        tavrion_ldap_result_t* next = head->next;
        free(head);
        head = next;
    }
    return 0;
}

// Returns 0 for success and 1 for failure, the reverse of bind, search and result. The slot is
// released and the handle set to 0 even when the unbind fails, so a second call reports an unknown
// handle.
int tavrion_ldap_ubind(int* handle) {
    State& s = St();
    LDAP* ld = nullptr;
    bool known;
    bool fails = false;
    {
        std::lock_guard<std::mutex> lk(s.mu);
        ++s.counts.unbinds;
        Slot* slot = SlotOf(s, handle);
        known = slot != nullptr;
        if (slot) {
            ld = slot->ld;
            *slot = Slot();
        }
        fails = s.scripted && s.script.unbindFails;
    }
    int rc = known ? LDAP_SUCCESS : LDAP_PARAM_ERROR;
    if (ld) rc = ldap_unbind_ext_s(ld, nullptr, nullptr);
    // A scripted failure changes only the reported result; the slot has been released by now.
    if (fails) rc = LDAP_OTHER;
    if (handle) *handle = 0;
    Record("unbind", {{"result", std::to_string(rc == LDAP_SUCCESS ? 0 : 1)}});
    return rc == LDAP_SUCCESS ? 0 : 1;
}

}  // extern "C"
