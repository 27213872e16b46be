/*
 * Turns the raw bytes of a command message into a sender text and a list of commands. The sender
 * is cut off the end before "key=" is looked up, so a "key=" inside the sender part is never taken
 * for the commands.
 */
#include "ActionUriRequest.h"

#include <cstring>

#include "action_url_log.h"
#include "gui/common_api.h"

namespace NS_AU {

bool ParseActionUriRequest(const void* data, int size, std::string& sender, std::list<std::string>& commands) {
    sender.clear();
    commands.clear();
    if (!data || size <= 0) return false;
    size_t len = size < kActionUriMaxText ? (size_t)size : (size_t)kActionUriMaxText;
    const char* bytes = (const char*)data;
    const void* nul = std::memchr(bytes, 0, len);
    if (nul) len = (size_t)((const char*)nul - bytes);
    std::string text(bytes, len);
    if (text.empty()) return false;

    // For example, "key=OK;F1&RIP=host" gives the sender "host" and leaves "key=OK;F1" to be
    // split.
    size_t rip = text.find("&RIP=");
    if (rip != std::string::npos) {
        sender = text.substr(rip + 5);
        AU_INFO("Action URI: IP(%s)\n", sender.c_str());
        text.erase(rip);
    }
    size_t key = text.find("key=");
    if (key != std::string::npos) text = CommonAPI_TrimString(text.substr(key + 4), " ", TRIM_BOTH);
    if (text.empty()) return false;
    AU_INFO("Action(%s)\n", text.c_str());
    CommonAPI_ParseStringBySeparator(text, ';', commands);
    return !commands.empty();
}

}  // namespace NS_AU
