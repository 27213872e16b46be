// The text-message file's reader over any bytes (the whole input is the
// file): what the save's writer makes of the messages read reads back to the
// same messages and is written the same again; a file that is not one
// gives none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TextMessageRecords.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "sms-store: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    std::vector<NS_SETTING::TextMessageItem> items;
    NS_SETTING::MessageFileResult r =
        NS_SETTING::ReadMessageFile(size ? reinterpret_cast<const char*>(data) : nullptr, size, items);
    if (r != NS_SETTING::MESSAGE_FILE_READ) {
        Check(items.empty(), "messages out of a damaged file");
        return 0;
    }
    std::string saved = NS_SETTING::RenderMessageFile(items);
    Check(!saved.empty(), "nothing written");
    std::vector<NS_SETTING::TextMessageItem> again;
    Check(NS_SETTING::ReadMessageFile(saved.data(), saved.size(), again) == NS_SETTING::MESSAGE_FILE_READ,
          "the saved file does not read");
    Check(again == items, "the saved file reads back to other messages");
    Check(NS_SETTING::RenderMessageFile(again) == saved, "the saved file is written differently again");
    return 0;
}
