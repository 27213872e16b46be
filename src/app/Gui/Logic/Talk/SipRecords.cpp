/*
 * Copies a message's extra data into records and strings without reading past the given size.
 * Binary records are copied first and then have their text fields terminated in the copy, so the
 * sender's data stays untouched. ReadMakeCall builds on ExtraText and splits the resulting string
 * in two stages, first by marker and then by address.
 */
#include "SipRecords.h"

#include <cstring>

namespace talk_sip {

namespace {
// The size comes from the array type, so a field passed as a pointer would not compile. The last
// byte is overwritten, so a text that fills its field loses one character.
template <size_t N>
void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

void TerminateParty(sipua_user_info_t& p) {
    Terminate(p.display_name);
    Terminate(p.user_name);
    Terminate(p.server);
}
}  // namespace

std::string ExtraText(const void* data, int size) {
    if (!data || size <= 0) return std::string();
    const char* text = static_cast<const char*>(data);
    // The search for the NUL is bounded: three bytes "abc" without a NUL give "abc", and so do
    // four bytes with one.
    return std::string(text, strnlen(text, (size_t)size));
}

bool ReadCallerRecord(const void* data, int size, sipua_ext_user_info_t& out) {
    std::memset(&out, 0, sizeof out);
    if (!data || size < (int)sizeof(sipua_user_info_t)) return false;
    // Shorter records are those of older stacks: what is missing stays zero.
    std::memcpy(&out, data, size < (int)sizeof out ? (size_t)size : sizeof out);
    TerminateParty(out.party);
    Terminate(out.auto_answer);
    Terminate(out.alert_info);
    Terminate(out.ring_header);
    Terminate(out.ring_extra);
    Terminate(out.ring_url);
    Terminate(out.forwarded_by_name);
    Terminate(out.forwarded_by_number);
    return true;
}

bool ReadParty(const void* data, int size, sipua_user_info_t& out) {
    if (!data || size < (int)sizeof out) return false;
    std::memcpy(&out, data, sizeof out);
    TerminateParty(out);
    return true;
}

bool ReadMediaBlock(const void* data, int size, VOICE_PARAM& out) {
    if (!data || size < (int)sizeof out) return false;
    std::memcpy(&out, data, sizeof out);
    return true;
}

void ReadMakeCall(const void* data, int size, int kind, MakeCallRequest& out) {
    out = MakeCallRequest();
    out.text = ExtraText(data, size);
    out.target = out.text;
    const std::string& text = out.text;
    // Only the first '&' counts, and on false nothing is changed. With the local-number marker,
    // "200&local_number=301" gives 200 and 301, but "200&x=1&local_number=301" stays whole.
    auto split = [&text](const char* marker, std::string& first, std::string& second) {
        size_t at = text.find('&');
        size_t n = strlen(marker);
        if (at == std::string::npos || at == 0 || text.compare(at, n, marker) != 0 || at + n == text.size())
            return false;
        first = text.substr(0, at);
        second = text.substr(at + n);
        return true;
    };
    if (kind == 2)
        split("&local_number=", out.target, out.localNumber);
    else if (kind == 0)
        split("&specify_number=", out.target, out.specifyNumber);
    // "sip:200@host" gives user 200 and server host; "200" gives only a user and leaves the server
    // empty.
    size_t start = out.target.compare(0, 4, "sip:") == 0 ? 4 : 0;
    size_t at = out.target.find('@', start);
    if (at == std::string::npos) {
        out.user = out.target.substr(start);
    } else {
        out.user = out.target.substr(start, at - start);
        out.server = out.target.substr(at + 1);
    }
}

}  // namespace talk_sip
