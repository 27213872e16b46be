// The accounts' readers over any extra data: the line-state and server texts,
// the voice-mail words and the party record. Each reads only inside the size
// it is given (the input is exactly that size) and answers within it.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "AccountSipRecords.h"
#include "host/log.h"
#include "msgdefs/sip_records.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "sip-records: %s\n", what);
    abort();
}

// A field's text: its bytes up to a NUL, or all of them.
void CheckField(const std::string& read, const char* field, size_t fieldSize) {
    Check(read.size() <= fieldSize && memcmp(read.data(), field, read.size()) == 0 &&
              (read.size() == fieldSize || field[read.size()] == 0) && read.find('\0') == std::string::npos,
          "a field's text is not its bytes up to the NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    int n = size > (size_t)INT_MAX ? INT_MAX : (int)size;
    std::string text;
    if (account_sip::ExtraText(data, n, text))
        CheckField(text, reinterpret_cast<const char*>(data), (size_t)n);
    else
        Check(n == 0, "extra data refused as text");

    unsigned read = account_sip::VoiceMailReadCount(data, n);
    Check(n >= 8 || read == 0, "a read count from extra data shorter than its two words");

    if (size >= sizeof(sipua_user_info_t)) {
        // On the heap and of its own size: a read past the record is an address error.
        std::unique_ptr<sipua_user_info_t> party(new sipua_user_info_t);
        memcpy(party.get(), data, sizeof *party);
        CheckField(account_sip::PartyUser(*party), party->user_name, sizeof party->user_name);
        CheckField(account_sip::PartyServer(*party), party->server, sizeof party->server);
    }
    return 0;
}
