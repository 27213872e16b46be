// The incoming text message's reader over any extra data. The input is a
// 4-byte little-endian signed text length (the message's lParam), then the
// extra data. Every text read lies in the data where it belongs: the text at
// the start and within the length, each sender text inside its 100-byte slot
// of the header after the text, none of them past a zero byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TextMessageRecords.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "sms-incoming: %s\n", what);
    abort();
}

// text is the bytes at p, at most max long, ending before any zero byte.
void Within(const std::string& text, const char* p, size_t max, const char* what) {
    Check(text.size() <= max, what);
    Check(memcmp(text.data(), p, text.size()) == 0, what);
    Check(memchr(text.data(), 0, text.size()) == nullptr, what);
    Check(text.size() == max || p[text.size()] == 0, what);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    if (size < 4) return 0;
    int32_t length = (int32_t)((uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 |
                               (uint32_t)data[3] << 24);
    const char* extra = reinterpret_cast<const char*>(data + 4);
    size_t extraSize = size - 4;
    NS_SETTING::IncomingTextMessage m;
    NS_SETTING::IncomingReadResult r =
        NS_SETTING::ReadIncomingMessage(extraSize ? extra : nullptr, extraSize, length, m);
    if (r != NS_SETTING::INCOMING_READ) {
        Check(m.m_strText.empty() && m.m_strName.empty() && m.m_strUser.empty() && m.m_strServer.empty(),
              "texts out of a refused message");
        Check(length <= 0 || (size_t)length + NS_SETTING::kIncomingHeaderSize > extraSize,
              "a message that fits refused");
        return 0;
    }
    Check(length > 0 && (size_t)length + NS_SETTING::kIncomingHeaderSize <= extraSize, "read past the data");
    const char* header = extra + length;
    Within(m.m_strText, extra, (size_t)length, "text outside its bytes");
    Within(m.m_strName, header, NS_SETTING::kIncomingSlotSize, "name outside its slot");
    Within(m.m_strUser, header + 100, NS_SETTING::kIncomingSlotSize, "user outside its slot");
    Within(m.m_strServer, header + 200, NS_SETTING::kIncomingSlotSize, "server outside its slot");
    return 0;
}
