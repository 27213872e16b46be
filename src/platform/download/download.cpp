// The download library on libcurl. Options live in one locked store (they are
// set on the GUI thread while workers transfer); each transfer takes a copy.
#include "host/download.h"

#include <curl/curl.h>
#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "download/dl_api.h"
#include "host/host.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

// These records cross the C interface, so a changed field or padding stops the build here instead
// of silently shifting what callers read and write.
static_assert(sizeof(dl_error_t) == 260, "error record");
static_assert(sizeof(dl_ring_cfg_t) == 128, "ring record");
#if __SIZEOF_POINTER__ == 4
// Checked for 32-bit builds only, because the record holds pointers and grows with their size.
static_assert(sizeof(dl_url_info_t) == 28, "URL information");
static_assert(offsetof(dl_url_info_t, url) == 4 && offsetof(dl_url_info_t, header) == 20 &&
                  offsetof(dl_url_info_t, body) == 24,
              "URL information offsets");
#endif

namespace {

const int kLogModule = 0;
// The target when a ring download names no file of its own, so each such download replaces the
// previous ring.
const char* const kRingFile = "/tmp/AlertInfoRing.wav";
const char* const kCertRoot = "/config/certs";

// Holds values only, no pointers into caller memory, so a copy stays valid and unchanged for a
// whole transfer even while the GUI thread sets new options.
struct Options {
    std::string userAgent;
    std::string trustPath;      // serves until the use path is set
    std::string serverFile;     // serves until the use file is set
    std::string trustUsePath;
    std::string serverUseFile;
    // Kept apart from the text because an empty use path also counts as set: it then overrides
    // trustPath and leaves no trust folder at all.
    bool trustUseSet = false;
    bool serverUseSet = false;
    int checkCn = 1;
    int ipv6 = 1;
    int maxRedirect = 5;
    int timeout = 5;
    long maxFileSize = 1048576;
};

// Everything in here is guarded by mu. The mutex is not recursive, so code holding it must not
// call Log, Snapshot or CurrentLimits, which lock it themselves.
struct State {
    std::mutex mu;
    Options opts;
    std::array<dl_ring_cfg_t, 10> rings{};
    // A message is printed when its level is not above this number. At the default 3 the failure
    // messages of level 4 and the redirect messages of level 6 stay silent.
    int logLevel = 3;
    bool scripted = false;
    std::deque<host::download::Reply> replies;
    std::vector<std::pair<std::string, host::download::Reply>> routes;  // URL prefix, standing answer
    std::vector<std::string> held;  // route prefixes whose transfers wait
    int waiting = 0;
    std::condition_variable released;
    host::download::Limits limits;
};

void Reset();

State& St() {
    // Created on first use, together with its reset hook, and never destroyed, so worker threads
    // may still use it while the process ends.
    static State* s = [] {
        auto* st = new State();
        host::AddResetHook(Reset);
        return st;
    }();
    return *s;
}

void Reset() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.opts = Options();
    s.rings = {};
    s.logLevel = 3;
    s.scripted = false;
    s.replies.clear();
    s.routes.clear();
    // Dropping the holds and then notifying lets held transfers go on. The waiting count is left
    // alone because each of them lowers it itself when it wakes.
    s.held.clear();
    s.released.notify_all();
    s.limits = host::download::Limits();
}

// Read by Perform for every hop, so new stall limits reach the next hop of a running download,
// while the total time was fixed when FetchToFile began.
host::download::Limits CurrentLimits() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    return s.limits;
}

void GlobalInit() {
    // Both dl_config_init and Perform come through here, so a transfer works without an earlier
    // init call. Threads that arrive together wait until the first one has finished the setup.
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Transfers run on many threads, so libcurl may not touch signals
        // (CURLOPT_NOSIGNAL); a TLS peer that hangs up must not kill the process.
        struct sigaction old;
        // Only the default action is replaced. A handler the program installed itself stays in
        // place.
        if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    });
}

void Log(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Log(int level, const char* fmt, ...) {
    {
        State& s = St();
        std::lock_guard<std::mutex> lk(s.mu);
        // The lock covers just this comparison and is released before the text is formatted and
        // passed to app_log.
        if (level > s.logLevel) return;
    }
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer messages are cut at 1023 characters.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    app_log(kLogModule, level, "dl: %s\n", buf);
}

std::string Text(const char* s) { return s ? s : ""; }

void SetError(dl_error_t* err, int code, const std::string& text) {
    // Callers may pass no error record. Text that does not fit is cut and still terminated.
    if (!err) return;
    err->code = code;
    snprintf(err->text, sizeof err->text, "%s", text.c_str());
}

void SetBuffer(char* buf, size_t size, const std::string& text) {
    if (buf && size) snprintf(buf, size, "%s", text.c_str());
}

bool HasScheme(const std::string& url, const char* scheme) {
    size_t n = strlen(scheme);
    return url.size() > n + 3 && strncasecmp(url.c_str(), scheme, n) == 0 && url.compare(n, 3, "://") == 0;
}

// Host and port of a URL's authority (credentials left out), lower case.
std::string Origin(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string auth = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last "@" ends the credentials, because a user name or password may contain one itself.
    size_t at = auth.rfind('@');
    if (at != std::string::npos) auth.erase(0, at + 1);
    for (char& c : auth) c = (char)tolower((unsigned char)c);
    return auth;
}

void RecordTransfer(const char* name, const std::string& url, const std::string& user, const std::string& password,
                    const std::string& headers, size_t body, int result) {
    // The password is registered as a secret before anything is recorded, and its own argument
    // shows only stars. A body appears as its size, not its content.
    if (!password.empty()) host::AddSecret(password);
    std::vector<std::pair<std::string, std::string>> args{{"url", host::Quote(dl_url_for_log(url))}};
    if (!user.empty()) args.push_back({"user", host::Quote(user)});
    if (!password.empty()) args.push_back({"password", "***"});
    if (!headers.empty()) args.push_back({"headers", host::Quote(headers)});
    if (body) args.push_back({"body", std::to_string(body)});
    args.push_back({"result", std::to_string(result)});
    host::RecordCall(host::EvKind::Http, name, std::move(args));
}

const char* MethodName(int method) {
    switch (method) {
        case DL_METHOD_POST: return "POST";
        case DL_METHOD_PUT: return "PUT";
        case DL_METHOD_DELETE: return "DELETE";
        default: return "GET";
    }
}

// ---------------------------------------------------------------------------
// One request on libcurl.

struct Sink {
    CURL* h = nullptr;
    // At most one of file and mem is used. With both null the body is still counted against max
    // and then dropped.
    plat_fs::TempFile* file = nullptr;  // or memory
    std::string* mem = nullptr;
    size_t got = 0;
    size_t max = 0;
    bool http = true;  // only HTTP answers carry a status that decides
    bool tooLarge = false;
    bool fileFailed = false;
    // Silence watch: the transfer is aborted after this long without a byte.
    std::chrono::steady_clock::duration silence{};
    std::chrono::steady_clock::time_point lastByte;
    // No real byte count is negative, so the first progress call always counts as movement and
    // starts the silence clock.
    curl_off_t seen = -1;
    bool stalled = false;
    // Stall watch: fewer than minBytes within any window fails the transfer.
    // Samples (time, bytes so far) of the last window; the first one gives
    // the count at the window's start.
    std::chrono::steady_clock::duration window{};
    long minBytes = 0;
    std::chrono::steady_clock::time_point started;
    std::deque<std::pair<std::chrono::steady_clock::time_point, curl_off_t>> samples;
    bool slow = false;
    // Owned by whoever started the transfer and must outlive it. Null means the transfer cannot be
    // abandoned.
    const std::atomic<bool>* abandon = nullptr;
    bool abandoned = false;
};

// libcurl calls this regularly even when no data moves, which is what lets it notice silence. A
// nonzero return aborts the transfer, and the flag set just before tells Perform the reason.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    (void)dltotal;
    (void)ultotal;
    Sink* s = static_cast<Sink*>(user);
    if (s->abandon && s->abandon->load()) {
        s->abandoned = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    // Both directions are added, so a long upload counts as progress too.
    const curl_off_t moved = dlnow + ulnow;
    // The first sample is zero bytes at the start time, so the samples are never empty when front
    // and back are read.
    if (s->samples.empty()) s->samples.push_back({s->started, 0});
    if (moved != s->samples.back().second) s->samples.push_back({now, moved});
    // Old samples go while the second one is already at or before the window's start. With a 10 s
    // window at 15 s and samples 0 s/0, 4 s/500 and 12 s/900, the first is dropped and 500 is the
    // count at second 5, so 400 bytes moved within the window.
    const auto from = now - s->window;
    while (s->samples.size() > 1 && s->samples[1].first <= from) s->samples.pop_front();
    // Nothing is judged until one full window has passed, so a slow connection setup alone does
    // not fail earlier. Exactly minBytes is enough.
    if (now - s->started >= s->window && moved - s->samples.front().second < s->minBytes) {
        s->slow = true;
        return 1;
    }
    if (moved != s->seen) {
        s->seen = moved;
        s->lastByte = now;
        return 0;
    }
    // This clock restarts with every byte, so it catches a dead peer, while the window above
    // catches one that only trickles.
    if (now - s->lastByte < s->silence) return 0;
    s->stalled = true;
    return 1;
}

// Returning fewer bytes than were offered makes libcurl stop with a write error. The flags tell
// the size limit and a failed file write apart.
size_t OnBody(char* data, size_t size, size_t n, void* user) {
    Sink* s = static_cast<Sink*>(user);
    size_t bytes = size * n;
    long status = 0;
    // A skipped body is still reported as consumed, so a redirect or error answer ends normally,
    // Perform can read its status, and the file is still empty for the next hop.
    if (s->http) curl_easy_getinfo(s->h, CURLINFO_RESPONSE_CODE, &status);
    // Only the body of a success is kept.
    if (s->http && (status < 200 || status > 299)) return bytes;
    // Checked before storing, so the limit is never passed. With a limit of 1000 and 900 bytes
    // stored, 100 more are accepted and 101 are not. This also catches answers that announce no
    // length.
    if (s->got + bytes > s->max) {
        s->tooLarge = true;
        return 0;
    }
    s->got += bytes;
    if (s->file) {
        if (!s->file->Write(data, bytes)) {
            s->fileFailed = true;
            return 0;
        }
    } else if (s->mem) {
        s->mem->append(data, bytes);
    }
    return bytes;
}

struct Outcome {
    bool failed = false;
    int code = 0;  // 0 success, negative failure, positive HTTP status
    std::string text;
    // The redirect target is kept even though Perform does not follow it. The caller decides about
    // the next hop.
    std::string location;
    long status = 0;
};

// Host paths of the trust folders, joined for OpenSSL; "" when refused.
std::string TrustFolders(const Options& o) {
    // Once a use path has been set it is taken even when empty. The ordinary path serves only
    // before that.
    std::string logical = o.trustUseSet ? o.trustUsePath : o.trustPath;
    if (logical.empty()) return "";
    std::vector<std::string> folders;
    std::string root = hostfs::Map(kCertRoot);
    std::string named = hostfs::Map(logical);
    if (named.empty()) return "";
    // Both sides are compared as mapped host paths. The certificate root itself is not searched:
    // it stands for its two subfolders, phoneca first and then ca.
    if (!root.empty() && named == root) {
        folders.push_back(hostfs::Map(std::string(kCertRoot) + "/phoneca"));
        folders.push_back(hostfs::Map(std::string(kCertRoot) + "/ca"));
    } else {
        folders.push_back(named);
    }
    std::string joined;
    for (const std::string& f : folders) {
        // OpenSSL splits the list at colons.
        if (f.empty() || f.find(':') != std::string::npos) return "";
        if (!joined.empty()) joined += ":";
        joined += f;
    }
    return joined;
}

std::string ClientCert(const Options& o) {
    // A missing file or a folder gives "", and Perform then offers no client certificate instead
    // of failing the transfer.
    std::string logical = o.serverUseSet ? o.serverUseFile : o.serverFile;
    if (logical.empty() || plat_fs::IsDir(logical.c_str()) || !plat_fs::Exists(logical.c_str())) return "";
    return hostfs::Map(logical);
}

// A URL that can stand on a request line: no blanks, no control bytes.
bool SendableUrl(const std::string& url) {
    if (url.empty()) return false;
    // Bytes above 0x7f pass. FetchToFile repeats this check on each redirect target, since that
    // text comes from the server.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// Header lines "Name:value\r\n": no other line break, no NUL or control byte
// in a line, so a value can never start a header of its own.
bool SendableHeaders(const std::string& headers) {
    // "A:1\r\nB:2" is checked as characters 0 to 2 and then 5 to 7. A lone CR or LF is not taken
    // as a line end and fails as a control byte.
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find("\r\n", pos);
        if (end == std::string::npos) end = headers.size();
        for (size_t i = pos; i < end; ++i) {
            unsigned char c = (unsigned char)headers[i];
            if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
        }
        pos = end + 2;
    }
    return true;
}

bool HasLineBreak(const char* text) { return text && strpbrk(text, "\r\n"); }

Outcome Refused(const char* why);

// One hop's worth of input for Perform. The body pointer is borrowed and must stay valid until
// Perform returns, while the strings are copies.
struct Request {
    std::string url;
    // The end of the whole transfer, redirects included.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* abandon = nullptr;
    int method = DL_METHOD_GET;
    std::string user, password;
    std::string headers;  // "Name:value\r\n" lines
    const char* body = nullptr;
    size_t bodySize = 0;
    // Also decides how the answer is judged: a list that begins with "http" has a status, any
    // other does not.
    const char* protocols = "http,https";
};

// Runs exactly one request and fills the sink. It needs a fresh Sink each time, because the
// counters and flags of an earlier request would count against this one.
Outcome Perform(const Options& o, const Request& rq, Sink& sink) {
    Outcome out;
    GlobalInit();
    CURL* h = curl_easy_init();
    if (!h) {
        out.code = DL_ERR_MEMORY;
        out.text = "no transfer handle";
        return out;
    }
    // libcurl writes into this buffer during the transfer, so it must live as long as the handle
    // does.
    char errbuf[CURL_ERROR_SIZE] = {0};
    const bool http = strncmp(rq.protocols, "http", 4) == 0;
    sink.h = h;
    sink.http = http;
    sink.max = (size_t)o.maxFileSize;
    curl_easy_setopt(h, CURLOPT_URL, rq.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, rq.protocols);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Redirects are left to the callers, which check scheme, host and limit before the next
    // request. libcurl still reports the target through CURLINFO_REDIRECT_URL.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // No proxy from the environment: the phone talks to its servers directly.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, (long)o.timeout);
    const auto now = std::chrono::steady_clock::now();
    const host::download::Limits limits = CurrentLimits();
    // The connect timeout option serves as the silence limit too, so one setting bounds both.
    sink.silence = std::chrono::seconds(o.timeout);
    sink.lastByte = now;
    sink.started = now;
    sink.window = std::chrono::milliseconds(limits.stallMs);
    sink.minBytes = limits.minBytes;
    sink.abandon = rq.abandon;
    auto deadline = rq.deadline;
    // Only a request without a deadline gets a fresh total time here. FetchToFile sets one for all
    // its hops together.
    if (deadline == std::chrono::steady_clock::time_point::max())
        deadline = now + std::chrono::milliseconds(limits.totalMs);
    long leftMs = (long)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // To libcurl a timeout of 0 means no limit, so a deadline that is already reached or past
    // becomes 1 ms.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, leftMs > 1 ? leftMs : 1L);
    // Progress calls are off by default. Without this line OnProgress would never run, and
    // silence, stall and abandon would go unnoticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(h, CURLOPT_IPRESOLVE, o.ipv6 ? CURL_IPRESOLVE_WHATEVER : CURL_IPRESOLVE_V4);
    // Refuses a file whose announced size is over the limit. OnBody keeps the same limit while the
    // data arrives.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE, o.maxFileSize);
    if (!o.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, o.userAgent.c_str());
    // TLS: the peer is always verified, against the trust folders only.
    curl_easy_setopt(h, CURLOPT_SSLVERSION, (long)CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, o.checkCn ? 2L : 0L);
    // Clearing the bundle removes the default built into libcurl. If the folder list is empty as
    // well, no issuer is trusted and https transfers fail.
    curl_easy_setopt(h, CURLOPT_CAINFO, (char*)nullptr);
    std::string trust = TrustFolders(o);
    curl_easy_setopt(h, CURLOPT_CAPATH, trust.empty() ? (char*)nullptr : trust.c_str());
    std::string cert = ClientCert(o);
    if (!cert.empty()) {
        // One file supplies both the certificate and its private key.
        curl_easy_setopt(h, CURLOPT_SSLCERT, cert.c_str());
        curl_easy_setopt(h, CURLOPT_SSLKEY, cert.c_str());
    }
    if (!rq.user.empty() || !rq.password.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, rq.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, rq.password.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, (long)CURLAUTH_BASIC);
    }
    // libcurl keeps a pointer to this list and does not copy it, so it is freed only after the
    // transfer.
    struct curl_slist* headers = nullptr;
    size_t pos = 0;
    while (pos < rq.headers.size()) {
        size_t end = rq.headers.find("\r\n", pos);
        if (end == std::string::npos) end = rq.headers.size();
        std::string line = rq.headers.substr(pos, end - pos);
        if (!line.empty()) headers = curl_slist_append(headers, line.c_str());
        pos = end + 2;
    }
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (rq.method != DL_METHOD_GET) {
        // This changes just the verb on the request line. The post fields below are what make
        // libcurl send a body, and DELETE goes without one.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, MethodName(rq.method));
        if (rq.method != DL_METHOD_DELETE) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, (long)rq.bodySize);
            // An empty string stands in for a missing body, because with a null pointer libcurl
            // would ask a read callback for the data.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, rq.body ? rq.body : "");
        }
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    CURLcode rc = curl_easy_perform(h);
    // Stays 0 for FTP and TFTP, so their answers can never look like a redirect.
    if (http) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
    char* location = nullptr;
    // The text belongs to the handle, so it is copied before the cleanup below.
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) out.location = location;
    // The sink's flags come before rc, because an abort from a callback reaches rc only as a
    // general callback or write error.
    if (sink.abandoned) {
        out.code = DL_ERR_FAILED;
        out.text = "abandoned";
    } else if (sink.stalled) {
        out.code = DL_ERR_TIMEOUT;
        out.text = "no data for " + std::to_string(o.timeout) + " s";
    } else if (sink.slow) {
        out.code = DL_ERR_TIMEOUT;
        out.text = "fewer than " + std::to_string(limits.minBytes) + " bytes in " +
                   std::to_string(limits.stallMs) + " ms";
    } else if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        out.code = DL_ERR_TOO_LARGE;
        out.text = "file too large";
    } else if (sink.fileFailed) {
        out.code = DL_ERR_FILE;
        out.text = "cannot write the file";
    } else if (rc == CURLE_OK) {
        if (out.status == 401) {
            out.code = DL_ERR_AUTH;
            out.text = "authentication failed";
        } else if (!http || (out.status >= 200 && out.status <= 299)) {
            out.code = 0;
        } else {
            // A status outside 2xx becomes the code itself, so a 503 gives 503, and a redirect
            // counts as failed here until the caller follows it.
            out.code = (int)out.status;
            out.text = "HTTP status " + std::to_string(out.status);
        }
    } else {
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT: out.code = DL_ERR_CONNECT; break;
            case CURLE_OPERATION_TIMEDOUT: out.code = DL_ERR_TIMEOUT; break;
            case CURLE_LOGIN_DENIED: out.code = DL_ERR_FTP_LOGIN; break;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE: out.code = DL_ERR_TLS; break;
            case CURLE_URL_MALFORMAT:
            case CURLE_UNSUPPORTED_PROTOCOL: out.code = DL_ERR_BAD_ARGUMENT; break;
            case CURLE_REMOTE_FILE_NOT_FOUND:
            // A file missing on an FTP or TFTP server gives the same code as an HTTP 404, so
            // callers need one test for all protocols.
            case CURLE_TFTP_NOTFOUND: out.code = 404; break;
            default: out.code = DL_ERR_FAILED; break;
        }
        // The handle's own message has more detail, but libcurl does not fill it for every error.
        out.text = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    out.failed = out.code != 0;
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return out;
}

Outcome Refused(const char* why) {
    Outcome out;
    out.failed = true;
    out.code = DL_ERR_BAD_ARGUMENT;
    out.text = why;
    return out;
}

// The copy is made under the lock and used without it, so an option set later affects only
// transfers that start afterwards.
Options Snapshot() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    return s.opts;
}

// The standing answer of a routed URL, else the next scripted answer, or
// false when transfers are real.
bool IsHeld(const State& s, const std::string& url) {
    // The caller must hold mu. One matching prefix is enough, so a URL held by two prefixes waits
    // until both are released.
    for (const std::string& prefix : s.held)
        if (url.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Routes answer even when scripted mode is off, and they are not used up. A queued reply serves
// one request only.
bool NextScripted(const std::string& url, host::download::Reply& r) {
    State& s = St();
    std::unique_lock<std::mutex> lk(s.mu);
    for (const auto& route : s.routes)
        if (url.compare(0, route.first.size(), route.first) == 0) {
            // The answer is copied before the wait. The wait gives up the mutex, and a reset may
            // clear the routes in the meantime.
            r = route.second;
            if (IsHeld(s, url)) {
                // The count lets Held report that a transfer has really arrived at the hold. The
                // predicate looks at the hold list afresh after every wake-up.
                ++s.waiting;
                s.released.wait(lk, [&] { return !IsHeld(s, url); });
                --s.waiting;
            }
            return true;
        }
    if (!s.scripted) return false;
    // An empty queue gives a connection error instead of falling through to the network.
    if (s.replies.empty()) {
        r = host::download::Reply();
        r.ret = -1;
        r.code = DL_ERR_CONNECT;
        r.text = "no scripted answer";
    } else {
        r = s.replies.front();
        s.replies.pop_front();
    }
    return true;
}

Outcome FromScripted(const host::download::Reply& r) {
    Outcome out;
    out.failed = r.ret != 0;
    // The reply's code matters only when ret is nonzero. The status stays 0, so a scripted
    // location is handed on but not followed.
    out.code = out.failed ? r.code : 0;
    out.text = r.text;
    out.location = r.location;
    return out;
}

// A GET into a file: http and https hops are followed up to the limit, never
// with credentials to another host. The file is replaced only by a complete 2xx.
Outcome FetchToFile(const Request& first, const char* path, std::string* finalUrl) {
    // One copy of the options serves every hop, so a change in mid-download cannot mix two
    // settings.
    Options o = Snapshot();
    Outcome out;
    if (!SendableUrl(first.url)) return Refused("bad URL");
    host::download::Reply scripted;
    if (NextScripted(first.url, scripted)) {
        out = FromScripted(scripted);
        if (!out.failed) {
            // A scripted success takes the same way through a temporary file and Commit as a real
            // one, so path problems show up in both.
            plat_fs::TempFile tmp(path);
            if (!tmp.File() || !tmp.Write(scripted.body.data(), scripted.body.size()) || !tmp.Commit()) {
                out.failed = true;
                out.code = DL_ERR_FILE;
                out.text = "cannot write the file";
            }
        }
        return out;
    }
    // Created before any request is sent, so a path that cannot be written fails without network
    // traffic.
    plat_fs::TempFile tmp(path);
    if (!tmp.File()) {
        out.failed = true;
        out.code = DL_ERR_FILE;
        out.text = "cannot create the file";
        return out;
    }
    Request rq = first;
    // All hops share this end time. With a total of 60 s, a first hop that takes 20 s leaves 40 s
    // for the rest.
    rq.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CurrentLimits().totalMs);
    const std::string origin = Origin(first.url);
    bool tls = HasScheme(first.url, "https");
    // hop counts the redirects already followed. With maxRedirect 5 up to six requests are sent,
    // and a sixth redirect ends the loop with its 3xx status as the error code.
    for (int hop = 0;; ++hop) {
        // A new sink per hop restarts the byte count and the silence and stall clocks. The shared
        // file has received nothing from a redirect answer.
        Sink sink;
        sink.file = &tmp;
        out = Perform(o, rq, sink);
        bool redirect = out.status >= 300 && out.status <= 399 && !out.location.empty();
        if (!redirect) break;
        bool web = HasScheme(out.location, "http") || HasScheme(out.location, "https");
        // A target with another scheme, or one past the limit, is not followed. The outcome keeps
        // its failure and location, so the caller can report where it led.
        if (!web || hop >= o.maxRedirect) break;
        // Once on TLS, never back to plain text: credentials and cookies would travel in the clear.
        if (tls && HasScheme(out.location, "http")) {
            Log(4, "redirect from https to %s refused", dl_url_for_log(out.location).c_str());
            out.failed = true;
            out.code = DL_ERR_REDIRECT;
            out.text = "redirect from https to http refused";
            break;
        }
        if (!SendableUrl(out.location)) {
            out.failed = true;
            out.code = DL_ERR_REDIRECT;
            out.text = "bad redirect";
            break;
        }
        // Stays set once any hop used https, so a chain from http to https and back to http is
        // refused as well.
        tls = tls || HasScheme(out.location, "https");
        Log(6, "redirect to %s", dl_url_for_log(out.location).c_str());
        rq.url = out.location;
        // The comparison is with the first URL's host. Once cleared, the credentials do not come
        // back, even if a later hop returns to that host.
        if (Origin(rq.url) != origin) rq.user.clear(), rq.password.clear();
        // Written only when a redirect is followed, so an empty string tells the caller that the
        // first URL was the last.
        if (finalUrl) *finalUrl = rq.url;
    }
    // The flag may be raised after the last progress call, so it is read once more before the old
    // file is replaced.
    if (!out.failed && rq.abandon && rq.abandon->load()) {
        out.failed = true;
        out.code = DL_ERR_FAILED;
        out.text = "abandoned";
    }
    if (!out.failed && !tmp.Commit()) {
        out.failed = true;
        out.code = DL_ERR_FILE;
        out.text = "cannot write the file";
    }
    return out;
}

// What a dl_handle_t points to. dl_http_open creates it with the whole answer inside, dl_http_read
// moves pos forward, and dl_http_close deletes it.
struct OpenBody {
    std::string data;
    size_t pos = 0;
};

}  // namespace

std::string dl_url_for_log(const std::string& url) {
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    // A password may hold "/", "?", "#", "@" or ":", so the authority cannot
    // be told from the rest: with user-info in sight ("@" or ":" before the
    // first "/"), everything up to the last "@" is masked, a path's "@" too.
    const std::string authority = url.substr(start, end - start);
    if (authority.find_first_of("@:") == std::string::npos) return url;
    size_t at = url.rfind('@');
    if (at == std::string::npos || at < start) return url;
    return url.substr(0, start) + "***" + url.substr(at);
}

namespace host {
namespace download {

// Switching either way drops the queued replies, so Push belongs after this call. Routes and holds
// are not touched.
void UseScripted(bool on) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.scripted = on;
    s.replies.clear();
}

void Push(const Reply& reply) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.replies.push_back(reply);
}

void Route(const std::string& urlPrefix, const Reply& reply) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    // Routes are tried in the order they were added and the first match wins, so a longer prefix
    // must be added before a shorter one that covers it.
    s.routes.emplace_back(urlPrefix, reply);
}

// Takes effect only for URLs that also match a route, and must be set before the transfer asks for
// its answer.
void Hold(const std::string& urlPrefix) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.held.push_back(urlPrefix);
}

void Release(const std::string& urlPrefix) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    // The prefix must be the same text that was given to Hold. If it was held several times, all
    // those entries go at once.
    s.held.erase(std::remove(s.held.begin(), s.held.end(), urlPrefix), s.held.end());
    s.released.notify_all();
}

// The number of transfers blocked at this moment, not the number of held prefixes.
int Held() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    return s.waiting;
}

int Pending() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    return (int)s.replies.size();
}

void SetLimits(const Limits& limits) {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.limits = limits;
}

}  // namespace download
}  // namespace host

extern "C" {

// Sets up early what the first transfer would otherwise set up itself. Calling it again is
// harmless apart from another record.
int dl_config_init(void) {
    St();
    GlobalInit();
    host::RecordCall(host::EvKind::Http, "dl_config_init", {});
    return 0;
}

int dl_log_init(int target, int flags) {
    host::RecordCall(host::EvKind::Http, "dl_log_init",
                     {{"target", std::to_string(target)}, {"flags", std::to_string(flags)}});
    return 0;
}

int dl_set_log_module_level(int module, int level) {
    {
        State& s = St();
        std::lock_guard<std::mutex> lk(s.mu);
        // One level serves the whole library: the module number is recorded but does not select
        // anything.
        s.logLevel = level;
    }
    host::RecordCall(host::EvKind::Http, "dl_set_log_module_level",
                     {{"module", std::to_string(module)}, {"level", std::to_string(level)}});
    return 0;
}

// The id decides whether value is read as text, as a number or as a ring row, so the caller must
// pass the matching type. A refused value leaves the stored option as it was, and accepted and
// refused calls are both recorded.
int dl_set_option(int id, const void* value) {
    State& s = St();
    int result = 0;
    std::vector<std::pair<std::string, std::string>> args{{"id", std::to_string(id)}};
    const char* text = static_cast<const char*>(value);
    const int number = value ? *static_cast<const int*>(value) : 0;
    {
        std::lock_guard<std::mutex> lk(s.mu);
        Options& o = s.opts;
        if (!value) {
            result = -1;
        } else {
            switch (id) {
                // A line break would end the header and start another.
                case DL_OPTIONS_USER_AGENT:
                    result = HasLineBreak(text) ? -1 : (o.userAgent = text, 0);
                    break;
                case DL_OPTIONS_SSL_CA_TRUST_PATH: o.trustPath = text; break;
                case DL_OPTIONS_SSL_CA_SERVER_FILE: o.serverFile = text; break;
                case DL_OPTIONS_SSL_CA_TRUST_USE_PATH:
                    o.trustUsePath = text;
                    o.trustUseSet = true;
                    break;
                case DL_OPTIONS_SSL_CA_SERVER_USE_FILE:
                    o.serverUseFile = text;
                    o.serverUseSet = true;
                    break;
                // Only TLS 1.2 or newer, only verified peers.
                case DL_OPTIONS_SSL_METHOD:
                // Zero is the only accepted value for both, and nothing is stored, since Perform
                // does not take these settings from the options.
                case DL_OPTIONS_SSL_TRUST: result = number == 0 ? 0 : -1; break;
                case DL_OPTIONS_SSL_CHECK_CN: o.checkCn = number != 0; break;
                case DL_OPTIONS_USEIPV6: o.ipv6 = number != 0; break;
                case DL_OPTIONS_MAX_REDIRECT: result = number >= 0 ? (o.maxRedirect = number, 0) : -1; break;
                // Zero is refused here but allowed for redirects: a silence limit of 0 s would end
                // a transfer at its first pause, while 0 redirects just means that none are
                // followed.
                case DL_OPTIONS_TIMEOUT: result = number > 0 ? (o.timeout = number, 0) : -1; break;
                case DL_OPTIONS_MAX_FILESIZE: result = number > 0 ? (o.maxFileSize = number, 0) : -1; break;
                case DL_OPTIONS_RING_CFG: {
                    dl_ring_cfg_t row;
                    memcpy(&row, value, sizeof row);
                    // The table's text is later compared as a C string, so its last byte is forced
                    // to zero. The index must be 0 to 9.
                    row.text[sizeof row.text - 1] = 0;
                    if (row.index < s.rings.size())
                        s.rings[row.index] = row;
                    else
                        result = -1;
                    break;
                }
                default: result = -1; break;
            }
        }
    }
    // The record is built after the lock is released, in a second switch over the same ids. An id
    // it does not list is shown as a number.
    if (value) {
        switch (id) {
            case DL_OPTIONS_USER_AGENT:
            case DL_OPTIONS_SSL_CA_TRUST_PATH:
            case DL_OPTIONS_SSL_CA_SERVER_FILE:
            case DL_OPTIONS_SSL_CA_TRUST_USE_PATH:
            case DL_OPTIONS_SSL_CA_SERVER_USE_FILE: args.push_back({"value", host::Quote(text)}); break;
            case DL_OPTIONS_RING_CFG: {
                const dl_ring_cfg_t* row = static_cast<const dl_ring_cfg_t*>(value);
                args.push_back({"row", std::to_string(row->index)});
                args.push_back({"ring", std::to_string(row->ring)});
                // This reads the caller's row, not the terminated copy, so the length is bounded
                // by the field.
                args.push_back({"text", host::Quote(std::string(row->text, strnlen(row->text, sizeof row->text)))});
                break;
            }
            default: args.push_back({"value", std::to_string(number)}); break;
        }
    }
    args.push_back({"result", std::to_string(result)});
    host::RecordCall(host::EvKind::Http, "option", std::move(args));
    return result;
}

// Loads the complete answer before it returns, so later reads never touch the network. On success
// the caller owns the handle and must close it. On failure the handle is null and there is nothing
// to close.
int dl_http_open(dl_handle_t* handle, dl_url_info_t* info, char* redirect, dl_error_t* err) {
    if (handle) *handle = nullptr;
    if (!handle || !info || !info->url) {
        SetError(err, DL_ERR_BAD_ARGUMENT, "no request");
        return -1;
    }
    Request rq;
    rq.url = info->url;
    rq.method = info->method;
    rq.user = Text(info->user);
    rq.password = Text(info->password);
    rq.headers = Text(info->header);
    rq.body = info->body;
    rq.bodySize = info->body ? strlen(info->body) : 0;
    auto* body = new OpenBody();
    Outcome out;
    host::download::Reply scripted;
    if (!SendableUrl(rq.url)) {
        out = Refused("bad URL");
    } else if (!SendableHeaders(rq.headers)) {
        out = Refused("bad header line");
    } else if (NextScripted(rq.url, scripted)) {
        out = FromScripted(scripted);
        if (!out.failed) body->data = scripted.body;
    } else {
        Sink sink;
        // Only a GET keeps its answer. After the other methods the handle is valid but the first
        // read returns 0.
        sink.mem = rq.method == DL_METHOD_GET ? &body->data : nullptr;
        out = Perform(Snapshot(), rq, sink);
        // Redirects are not followed here. A 302 is reported as DL_ERR_REDIRECT instead of 302,
        // and the target goes to the caller's buffer.
        if (out.status >= 300 && out.status <= 399) {
            out.failed = true;
            out.code = DL_ERR_REDIRECT;
            out.text = "redirected";
        }
    }
    // The buffer has to hold DL_REDIRECT_SIZE bytes. It is left untouched when there is no target.
    if (!out.location.empty()) SetBuffer(redirect, DL_REDIRECT_SIZE, out.location);
    RecordTransfer(MethodName(rq.method), rq.url, rq.user, rq.password, rq.headers, rq.bodySize, out.code);
    if (out.failed) {
        Log(4, "%s %s failed: %d %s", MethodName(rq.method), dl_url_for_log(rq.url).c_str(), out.code,
            out.text.c_str());
        SetError(err, out.code, out.text);
        delete body;
        return -1;
    }
    SetError(err, 0, "");
    *handle = body;
    return 0;
}

int dl_http_read(dl_handle_t handle, char* buf, int size, dl_error_t* err) {
    OpenBody* body = static_cast<OpenBody*>(handle);
    if (!body || !buf || size <= 0) {
        SetError(err, DL_ERR_BAD_ARGUMENT, "no handle");
        return -1;
    }
    // Reading a 10-byte answer with size 4 returns 4, 4, 2 and then 0 for the end. The copied
    // bytes are not terminated.
    size_t n = std::min((size_t)size, body->data.size() - body->pos);
    memcpy(buf, body->data.data() + body->pos, n);
    body->pos += n;
    return (int)n;
}

int dl_http_close(dl_handle_t handle) {
    // Closing a null handle does nothing.
    delete static_cast<OpenBody*>(handle);
    return 0;
}

// Uses just the URL, user and password of info: the request is always a GET without extra headers
// or body.
int dl_http_recv_to_file(dl_url_info_t* info, const char* path, char* redirect, dl_error_t* err) {
    if (!info || !info->url || !path) {
        SetError(err, DL_ERR_BAD_ARGUMENT, "no request");
        return -1;
    }
    Request rq;
    rq.url = info->url;
    rq.user = Text(info->user);
    rq.password = Text(info->password);
    std::string finalUrl;
    Outcome out = FetchToFile(rq, path, &finalUrl);
    // After a failure the target that was not followed is the most useful answer. Otherwise the
    // last URL reached is given, and the final branch covers a scripted success that carries a
    // location.
    if (out.failed && !out.location.empty())
        SetBuffer(redirect, DL_REDIRECT_SIZE, out.location);
    else if (!finalUrl.empty())
        SetBuffer(redirect, DL_REDIRECT_SIZE, finalUrl);
    else if (!out.location.empty())
        SetBuffer(redirect, DL_REDIRECT_SIZE, out.location);
    RecordTransfer("GET", rq.url, rq.user, rq.password, "", 0, out.code);
    if (out.failed) {
        Log(4, "GET %s failed: %d %s", dl_url_for_log(rq.url).c_str(), out.code, out.text.c_str());
        SetError(err, out.code, out.text);
        return -1;
    }
    SetError(err, 0, "");
    return 0;
}

}  // extern "C"

namespace {

bool ValidHost(const char* host) {
    if (!host || !*host) return false;
    // Brackets and colons are allowed for IPv6 addresses. "/" and "@" are not, so the host cannot
    // bring a path or credentials into the URL built from it.
    for (const char* p = host; *p; ++p)
        if (!isalnum((unsigned char)*p) && !strchr(".-[]:", *p)) return false;
    return true;
}

// The remote path as URL text: bytes a URL cannot hold are escaped, "/" kept.
std::string PathForUrl(const char* remote) {
    std::string out;
    for (const unsigned char* p = (const unsigned char*)remote; *p; ++p) {
        // "a b#1" becomes "a%20b%231". Without this, "#" or "?" would cut the file name short, and
        // a blank would fail SendableUrl.
        if (*p <= 0x20 || *p >= 0x7f || strchr("#?;\\", *p)) {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", *p);
            out += hex;
        } else {
            out += (char)*p;
        }
    }
    return out;
}

int FileTransfer(const char* name, const char* scheme, const char* host, int port, const char* user,
                 const char* password, const char* remote, const char* path, dl_error_t* err) {
    // FTP sends the user and password on command lines of their own.
    if (!ValidHost(host) || port <= 0 || port > 65535 || !remote || !*remote || !path || HasLineBreak(user) ||
        HasLineBreak(password)) {
        SetError(err, DL_ERR_BAD_ARGUMENT, "bad host, port or path");
        // A refused call is recorded too, with a URL put together from whatever was given.
        RecordTransfer(name, std::string(scheme) + "://" + Text(host) + "/" + Text(remote), Text(user),
                       Text(password), "", 0, DL_ERR_BAD_ARGUMENT);
        return -1;
    }
    Request rq;
    const char* slash = remote[0] == '/' ? "" : "/";
    rq.url = std::string(scheme) + "://" + host + ":" + std::to_string(port) + slash + PathForUrl(remote);
    rq.user = Text(user);
    rq.password = Text(password);
    // Limits libcurl to this one protocol and makes Perform judge the result without an HTTP
    // status.
    rq.protocols = scheme;
    Outcome out = FetchToFile(rq, path, nullptr);
    RecordTransfer(name, rq.url, rq.user, rq.password, "", 0, out.code);
    if (out.failed) {
        Log(4, "%s %s failed: %d %s", name, rq.url.c_str(), out.code, out.text.c_str());
        SetError(err, out.code, out.text);
        return -1;
    }
    SetError(err, 0, "");
    return 0;
}

}  // namespace

extern "C" {

int dl_ftp_recv_to_file(const char* host, int port, const char* user, const char* password, const char* remote,
                        const char* path, dl_error_t* err) {
    return FileTransfer("FTP", "ftp", host, port, user, password, remote, path, err);
}

int dl_tftp_recv_to_file(const char* host, int port, const char* remote, const char* path, dl_error_t* err) {
    // TFTP has no login, so no user or password is passed on.
    return FileTransfer("TFTP", "tftp", host, port, nullptr, nullptr, remote, path, err);
}

int dl_distinctive_ringtone_download(const char* url, const char* text, int* index, char* path, int size) {
    return dl_ringtone_download_to(url, text, index, path, size, nullptr, nullptr);
}

}  // extern "C"

// Returns 1 when the text names a configured ring, 0 when a file was downloaded and -1 on failure.
// Only the first case sets index, and only the second writes path.
int dl_ringtone_download_to(const char* url, const char* text, int* index, char* path, int size,
                            const char* file, const std::atomic<bool>* abandon) {
    const std::string alert = Text(text);
    if (!alert.empty()) {
        State& s = St();
        int ring = -1, row = -1;
        {
            std::lock_guard<std::mutex> lk(s.mu);
            // The first row with exactly this text wins, case included. Rows with empty text count
            // as unused.
            for (const dl_ring_cfg_t& r : s.rings)
                if (r.text[0] && alert == r.text) {
                    ring = r.ring;
                    row = r.index;
                    break;
                }
        }
        // A configured ring needs no download, so the URL is not even checked.
        if (row >= 0) {
            if (index) *index = ring;
            host::RecordCall(host::EvKind::Http, "RING",
                             {{"text", host::Quote(alert)}, {"row", std::to_string(row)}, {"ring", std::to_string(ring)}});
            return 1;
        }
    }
    const std::string remote = Text(url);
    const std::string target = file && *file ? file : kRingFile;
    int result = -1;
    // Stands if the conditions below fail. The path buffer must also have room for the terminating
    // zero: the default name has 22 characters, so size must be at least 23.
    int code = DL_ERR_BAD_ARGUMENT;
    // Rings come only over http(s).
    if ((HasScheme(remote, "http") || HasScheme(remote, "https")) && path && size > (int)target.size()) {
        Request rq;
        rq.url = remote;
        rq.abandon = abandon;
        Outcome out = FetchToFile(rq, target.c_str(), nullptr);
        // A scripted failure may carry code 0, which would be recorded as a success, so it is
        // turned into a general failure.
        code = out.failed && out.code == 0 ? DL_ERR_FAILED : out.code;
        if (!out.failed) {
            snprintf(path, (size_t)size, "%s", target.c_str());
            result = 0;
        } else {
            Log(4, "ring %s failed: %d %s", dl_url_for_log(remote).c_str(), out.code, out.text.c_str());
        }
    }
    RecordTransfer("RING", remote, "", "", "", 0, code);
    return result;
}
