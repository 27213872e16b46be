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
