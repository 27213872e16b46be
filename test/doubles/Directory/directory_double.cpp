#include <map>
#include <string>

#include "Directory/directory_api.h"
#include "directory_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
// The network phonebooks' names; the local directory is the real library's.
struct Book {
    std::map<std::string, std::string> bst;
    bool ldap = false;
    std::map<int, std::string> remoteGroups, bsGroups;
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

std::string Find(const std::map<std::string, std::string>& m, const std::string& number) {
    auto it = m.find(number);
    return it == m.end() ? std::string() : it->second;
}
}  // namespace

void doubles::SetBstContact(const std::string& number, const std::string& name) {
    Hook();
    g_book.bst[number] = name;
}

bool Directory_IsLdapContactConfigured() {
    Hook();
    if (host::RecordingOn())
        host::RecordCall(host::EvKind::Logic, "Directory_IsLdapContactConfigured", {{"ret", g_book.ldap ? "1" : "0"}});
    return g_book.ldap;
}
void doubles::SetLdapConfigured(bool on) {
    Hook();
    g_book.ldap = on;
}
std::string Directory_GetBstContactNameByNumber(const std::string& number) {
    return Answer("Directory_GetBstContactNameByNumber", number, Find(g_book.bst, number));
}

void doubles::SetRemoteGroupName(int index, const std::string& name) {
    Hook();
    g_book.remoteGroups[index] = name;
}
void doubles::SetBroadSoftGroupName(int index, const std::string& name) {
    Hook();
    g_book.bsGroups[index] = name;
}

namespace {
std::string Group(const char* name, const std::map<int, std::string>& m, int index) {
    auto it = m.find(index);
    std::string v = it == m.end() ? "" : it->second;
    if (host::RecordingOn())
        host::RecordCall(host::EvKind::Logic, name, {{"index", std::to_string(index)}, {"ret", host::Quote(v)}});
    return v;
}
}  // namespace

std::string Directory_GetRemoteGroupName(int index) {
    Hook();
    return Group("Directory_GetRemoteGroupName", g_book.remoteGroups, index);
}
std::string Directory_GetBroadSoftConfiguredItemNameInConfigured(int index) {
    Hook();
    return Group("Directory_GetBroadSoftConfiguredItemNameInConfigured", g_book.bsGroups, index);
}
