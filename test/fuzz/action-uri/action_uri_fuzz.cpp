// The remote command reader over any bytes: the whole input is the extra data.
// Only the first 260 bytes up to a NUL count; the sender is what follows the
// first "&RIP=" of them, and the commands joined by ";" are one run of them
// (before that "&RIP=", after "key=" and trimmed of blanks where there is one).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "ActionUriRequest.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "action-uri: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), host::SetRecording(false), true);
    (void)quiet;
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t len = size < (size_t)NS_AU::kActionUriMaxText ? size : (size_t)NS_AU::kActionUriMaxText;
    if (const void* nul = memchr(bytes, 0, len)) len = (size_t)((const char*)nul - bytes);
    const std::string used(bytes, len);

    std::string sender = "left over";
    std::list<std::string> commands{"left over"};
    bool ok = NS_AU::ParseActionUriRequest(data, (int)size, sender, commands);
    Check(ok == !commands.empty(), "an answer against its commands");

    size_t rip = used.find("&RIP=");
    std::string text = used;
    if (rip == std::string::npos) {
        Check(sender.empty(), "a sender without \"&RIP=\"");
    } else {
        Check(sender == used.substr(rip + 5), "a sender that is not the rest after \"&RIP=\"");
        text.erase(rip);
    }
    if (!ok) return 0;

    std::string joined;
    for (const std::string& c : commands) {
        if (!joined.empty() || &c != &commands.front()) joined += ';';
        joined += c;
    }
    Check(!joined.empty(), "commands without text");
    Check(joined.size() <= text.size(), "commands longer than the bounded text");
    // After the first "key=" where there is one.
    const size_t key = text.find("key=");
    const size_t from = key == std::string::npos ? 0 : key + 4;
    Check(text.find(joined, from) != std::string::npos, "commands that are not one run of the text after \"key=\"");
    if (key != std::string::npos) Check(joined.front() != ' ' && joined.back() != ' ', "blanks left around the commands");
    return 0;
}
