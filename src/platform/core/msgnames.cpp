// Names of message ids for transcripts, by the thread that receives them.
#include <cstring>
#include <string>

#include "host/recorder.h"
#include "internal.h"
#include "msgdefs/msgdefs.h"

namespace host {

namespace {

// Who reads an id under a name (the scopes of msgids.def).
enum : unsigned {
    kGuiThread = 1,   // "app_Dalmor"
    kBroadcast = 2,   // a broadcast, rendered for thread "*"
    kSipThread = 4,   // "app_sip*"
    kPstnThread = 8,  // "app_PSTN"
    kVoiceThread = 16,
    kAutopThread = 32,
    kBtThread = 64,
};
constexpr unsigned Any = 0, Gui = kGuiThread, SipStack = kGuiThread | kBroadcast, SipClient = kSipThread,
                   SipOrPstn = kSipThread | kPstnThread, Voice = kVoiceThread, Autop = kAutopThread,
                   Bluetooth = kBtThread;

struct Name {
    unsigned scope;
    UINT id;
    const char* name;
};

const Name kNames[] = {
#define MSG_ID(scope, name, id) {scope, id, #name},
#define MSG_NAME(scope, name, id) {scope, id, #name},
#include "msgdefs/msgids.def"
#undef MSG_ID
#undef MSG_NAME
};

// Messages whose extra data carries a secret after a separator.
struct SecretMark {
    unsigned scope;
    UINT id;
    char sep;
};

const SecretMark kSecretMarks[] = {
#define MSG_ID(scope, name, id)
#define MSG_NAME(scope, name, id)
#define MSG_SECRET(scope, name, sep) {scope, name, sep},
#include "msgdefs/msgids.def"
#undef MSG_ID
#undef MSG_NAME
#undef MSG_SECRET
};

unsigned ThreadScope(const std::string& thread) {
    if (thread == "app_Dalmor") return kGuiThread;
    if (thread == "*") return kBroadcast;
    if (thread.compare(0, 7, "app_sip") == 0) return kSipThread;
    if (thread == "app_PSTN") return kPstnThread;
    if (thread == "vaServer") return kVoiceThread;
    if (thread == "autoServer") return kAutopThread;
    if (thread == "bluetooththread") return kBtThread;
    return 0;
}

}  // namespace

const char* MessageName(const std::string& thread, UINT id) {
    unsigned scope = ThreadScope(thread);
    for (const Name& n : kNames)
        if (n.id == id && (n.scope == Any || (n.scope & scope))) return n.name;
    return "";
}

void AddMessageSecret(const std::string& thread, UINT id, const void* data, int size) {
    if (!data || size <= 0) return;
    unsigned scope = ThreadScope(thread);
    for (const SecretMark& m : kSecretMarks) {
        if (m.id != id || !(m.scope & scope)) continue;
        const char* bytes = static_cast<const char*>(data);
        const char* sep = static_cast<const char*>(memchr(bytes, m.sep, (size_t)size));
        if (!sep) return;
        // The secret ends at the text's zero, or with the data.
        const char* end = bytes + size;
        const char* start = sep + 1;
        const char* nul = static_cast<const char*>(memchr(start, 0, (size_t)(end - start)));
        AddSecret(std::string(start, nul ? nul : end));
        return;
    }
}

bool MessageId(const std::string& name, UINT& id) {
    for (const Name& n : kNames)
        if (name == n.name) {
            id = n.id;
            return true;
        }
    return false;
}

}  // namespace host
