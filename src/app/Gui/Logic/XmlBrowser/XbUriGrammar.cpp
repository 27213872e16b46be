/*
 * Splits a URI into scheme and argument, classifies the scheme, and for Led also separates lamp
 * name and state. Results are offsets into the caller's buffer, so nothing is copied and the input
 * needs no terminator.
 */
#include "XbUriGrammar.h"

#include <cstring>

namespace {
// The length is compared first, so a prefix never matches and memcmp stays inside the span. Case
// counts: "HTTP" ends up as XB_URI_OTHER.
bool Is(const char* data, XbSpan s, const char* word) {
    size_t n = strlen(word);
    return s.len == n && memcmp(data + s.pos, word, n) == 0;
}

// "name=state": the name at most 63, the state word at most 15 characters.
void SplitLed(const char* data, XbUri& u) {
    // Longer arguments stay unsplit, with ledValid false; the kind remains XB_URI_LED.
    if (u.arg.len >= 50) return;
    const char* a = data + u.arg.pos;
    const void* eq = memchr(a, '=', u.arg.len);
    if (!eq) return;
    size_t nameLen = (size_t)((const char*)eq - a);
    size_t stateLen = u.arg.len - nameLen - 1;
    if (nameLen == 0 || stateLen == 0 || nameLen > XB_LED_NAME_MAX || stateLen > XB_LED_STATE_MAX) return;
    // For "Led:LINE1=on" the argument is {4, 8}, the name {4, 5} and the state {10, 2}.
    u.ledName = {u.arg.pos, nameLen};
    u.ledState = {u.arg.pos + nameLen + 1, stateLen};
    u.ledValid = true;
}
}  // namespace

XbUri XbParseUri(const char* data, size_t size) {
    XbUri u;
    if (!data || size == 0 || size > XB_URI_MAX) return u;
    const void* colon = memchr(data, ':', size);
    if (!colon) return u;
    size_t schemeLen = (size_t)((const char*)colon - data);
    if (schemeLen == 0 || schemeLen > XB_SCHEME_MAX) return u;
    u.scheme = {0, schemeLen};
    size_t p = schemeLen + 1;
    while (p < size && (data[p] == ' ' || data[p] == '\t')) ++p;
    size_t e = p;
    while (e < size && data[e] != ' ' && data[e] != '\t' && data[e] != '\r' && data[e] != '\n' && data[e] != '\0') ++e;
    // May be empty: "Dial:" keeps its kind with an argument of length 0.
    u.arg = {p, e - p};
    if (Is(data, u.scheme, "http") || Is(data, u.scheme, "https"))
        u.kind = XB_URI_HTTP;
    else if (Is(data, u.scheme, "Dial"))
        u.kind = XB_URI_DIAL;
    else if (Is(data, u.scheme, "Led"))
        u.kind = XB_URI_LED;
    else if (Is(data, u.scheme, "Key"))
        u.kind = XB_URI_KEY;
    else if (Is(data, u.scheme, "Wav.Play") || Is(data, u.scheme, "Wav.Stop"))
        u.kind = XB_URI_WAV;
    else if (Is(data, u.scheme, "Command"))
        u.kind = XB_URI_COMMAND;
    else
        u.kind = XB_URI_OTHER;
    if (u.kind == XB_URI_LED) SplitLed(data, u);
    return u;
}
