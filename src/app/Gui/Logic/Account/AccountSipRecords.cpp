#include "AccountSipRecords.h"

#include <cstring>

#include "msgdefs/sip_records.h"

namespace account_sip {

bool ExtraText(const void* data, int size, std::string& out) {
    if (!data || size <= 0) return false;
    const char* text = static_cast<const char*>(data);
    const void* nul = memchr(text, 0, (size_t)size);
    out.assign(text, nul ? (size_t)(static_cast<const char*>(nul) - text) : (size_t)size);
    return true;
}

unsigned VoiceMailReadCount(const void* data, int size) {
    unsigned read = 0;
    // Copied, not cast: the words need not be aligned.
    if (data && size >= 8) memcpy(&read, static_cast<const unsigned char*>(data) + 4, sizeof read);
    return read;
}

std::string FieldText(const char* field, size_t fieldSize) {
    return std::string(field, strnlen(field, fieldSize));
}

std::string PartyUser(const sipua_user_info_t& info) {
    return FieldText(info.user_name, sizeof info.user_name);
}

std::string PartyServer(const sipua_user_info_t& info) { return FieldText(info.server, sizeof info.server); }

}  // namespace account_sip
