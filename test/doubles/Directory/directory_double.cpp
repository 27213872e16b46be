#include <map>
#include <string>

#include "Directory/directory_api.h"
#include "directory_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
struct Book {
    std::map<std::string, doubles::Contact> local, remote, bst;
    std::map<std::string, bool> black;
    bool ldap = false;
    std::map<int, std::string> remoteGroups, bsGroups;
    std::vector<std::string> localGroups;
};
Book g_book;
bool g_hooked = false;
const char* const kDefaultImage = "/phone/resource/contact/default.png";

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

const doubles::Contact* Find(const std::map<std::string, doubles::Contact>& m, const std::string& number) {
    auto it = m.find(number);
    return it == m.end() ? nullptr : &it->second;
}
}  // namespace

void doubles::SetContact(const std::string& number, const Contact& contact) {
    Hook();
    g_book.local[number] = contact;
}
void doubles::SetRemoteContact(const std::string& number, const std::string& name) {
    Hook();
    g_book.remote[number].name = name;
}
void doubles::SetBstContact(const std::string& number, const std::string& name) {
    Hook();
    g_book.bst[number].name = name;
}
void doubles::SetBlackContact(const std::string& number) {
    Hook();
    g_book.black[number] = true;
}

bool Directory_IsBlackContact(const char* number) {
    Hook();
    bool v = number && g_book.black.count(number);
    if (host::RecordingOn())
        host::RecordCall(host::EvKind::Logic, "Directory_IsBlackContact",
                         {{"number", host::Quote(number ? number : "")}, {"ret", v ? "1" : "0"}});
    return v;
}
std::string Directory_GetContactNameByNumber(const char* number) {
    const doubles::Contact* c = Find(g_book.local, number ? number : "");
    return Answer("Directory_GetContactNameByNumber", number ? number : "", c ? c->name : "");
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
std::string Directory_GetRemoteContactNameByNumber(const std::string& number) {
    const doubles::Contact* c = Find(g_book.remote, number);
    return Answer("Directory_GetRemoteContactNameByNumber", number, c ? c->name : "");
}
std::string Directory_GetBstContactNameByNumber(const std::string& number) {
    const doubles::Contact* c = Find(g_book.bst, number);
    return Answer("Directory_GetBstContactNameByNumber", number, c ? c->name : "");
}
std::string Directory_GetContactImageByNumber(const char* number, const char*) {
    const doubles::Contact* c = Find(g_book.local, number ? number : "");
    return Answer("Directory_GetContactImageByNumber", number ? number : "",
                  c && !c->image.empty() ? c->image : kDefaultImage);
}
std::string Directory_GetContactRingByNumber(const char* number, const char* defaultRing) {
    const doubles::Contact* c = Find(g_book.local, number ? number : "");
    return Answer("Directory_GetContactRingByNumber", number ? number : "",
                  c && !c->ring.empty() ? c->ring : (defaultRing ? defaultRing : ""));
}

void doubles::SetRemoteGroupName(int index, const std::string& name) {
    Hook();
    g_book.remoteGroups[index] = name;
}
void doubles::SetLocalGroups(const std::vector<std::string>& names) {
    Hook();
    g_book.localGroups = names;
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
int Directory_GetLocalGroupCount() {
    Hook();
    int n = (int)g_book.localGroups.size();
    if (host::RecordingOn()) host::RecordCall(host::EvKind::Logic, "Directory_GetLocalGroupCount", {{"ret", std::to_string(n)}});
    return n;
}
std::string Directory_GetGroupNameByIndex(int index) {
    Hook();
    std::map<int, std::string> m;
    for (size_t i = 0; i < g_book.localGroups.size(); ++i) m[(int)i] = g_book.localGroups[i];
    return Group("Directory_GetGroupNameByIndex", m, index);
}
std::string Directory_GetBroadSoftConfiguredItemNameInConfigured(int index) {
    Hook();
    return Group("Directory_GetBroadSoftConfiguredItemNameInConfigured", g_book.bsGroups, index);
}
