/*
 * Answers name lookups for network phonebooks from a map that tests fill, recording number and
 * answer while recording is on. Setter and lookup both install a reset hook that empties the map.
 */
#include <map>
#include <string>

#include "Directory/directory_api.h"
#include "directory_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
// The network phonebooks' names; the local directory is the real library's.
struct Book {
    std::map<std::string, std::string> remote;
};
Book g_book;
bool g_hooked = false;

void Hook() {
    if (g_hooked) return;
    g_hooked = true;
    host::AddResetHook([] { g_book = Book(); });
}

std::string Answer(const char* name, const std::string& number, std::string value) {
    Hook();
    if (host::RecordingOn())
        host::RecordCall(host::EvKind::Logic, name, {{"number", host::Quote(number)}, {"ret", host::Quote(value)}});
    return value;
}

// Uses find, not operator[], so a lookup doesn't add an entry. An unknown number gives an empty
// string, the same as a contact stored with an empty name.
std::string Find(const std::map<std::string, std::string>& m, const std::string& number) {
    auto it = m.find(number);
    return it == m.end() ? std::string() : it->second;
}
}  // namespace

void doubles::SetRemoteContact(const std::string& number, const std::string& name) {
    Hook();
    // Setting a number again replaces its name.
    g_book.remote[number] = name;
}

std::string Directory_GetRemoteContactNameByNumber(const std::string& number) {
    return Answer("Directory_GetRemoteContactNameByNumber", number, Find(g_book.remote, number));
}
