// The URI grammar over any bytes: every part it names lies inside the input,
// and the limits on the whole URI, the scheme, the lamp name and its state
// word hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "XbUriGrammar.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "xb-uri: %s\n", what);
    abort();
}

bool Inside(const XbSpan& s, size_t size) { return s.pos <= size && s.len <= size - s.pos; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    XbUri u = XbParseUri(text, size);
    if (u.kind == XB_URI_NONE) return 0;
    Check(size <= XB_URI_MAX, "a URI over the limit was read");
    Check(Inside(u.scheme, size) && Inside(u.arg, size), "a part outside the input");
    Check(u.scheme.len >= 1 && u.scheme.len <= XB_SCHEME_MAX, "scheme length");
    Check(text[u.scheme.len] == ':', "the scheme does not end at the colon");
    for (size_t i = 0; i < u.arg.len; ++i) {
        char c = text[u.arg.pos + i];
        Check(c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0', "a blank inside the argument");
    }
    if (u.ledValid) {
        Check(u.kind == XB_URI_LED, "lamp parts of another scheme");
        Check(Inside(u.ledName, size) && Inside(u.ledState, size), "a lamp part outside the input");
        Check(u.ledName.len >= 1 && u.ledName.len <= XB_LED_NAME_MAX, "lamp name length");
        Check(u.ledState.len >= 1 && u.ledState.len <= XB_LED_STATE_MAX, "state word length");
    }
    return 0;
}
