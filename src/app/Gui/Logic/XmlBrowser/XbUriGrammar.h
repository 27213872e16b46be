// The grammar of the URIs XML objects carry: pure functions, no effects.
#pragma once

#include <cstddef>

// A part of the input: offset and length.
struct XbSpan {
    size_t pos = 0;
    size_t len = 0;
};

enum XbUriKind : int { XB_URI_NONE = 0, XB_URI_HTTP, XB_URI_DIAL, XB_URI_LED, XB_URI_KEY, XB_URI_WAV, XB_URI_COMMAND, XB_URI_OTHER };

enum { XB_URI_MAX = 1024, XB_SCHEME_MAX = 31, XB_LED_NAME_MAX = 63, XB_LED_STATE_MAX = 15, XB_COLOR_MAX = 29 };

struct XbUri {
    XbUriKind kind = XB_URI_NONE;
    XbSpan scheme;
    XbSpan arg;  // after the ':' and its blanks, up to a blank, tab or line end
    // Led: the lamp name and the state word, parts of the input.
    XbSpan ledName;
    XbSpan ledState;
    bool ledValid = false;
};

// The URI's parts; kind NONE when it is empty, too long or has no scheme.
XbUri XbParseUri(const char* data, size_t size);
