// The LDAP client: one connection per handle, searches by number for names.
// The server, bind and search settings come from the [LDAP] keys of user.ini.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// One entry of a result chain.
typedef struct tavrion_ldap_result {
    char name[100];
    char number[32];
    struct tavrion_ldap_result* next;
} tavrion_ldap_result_t;

// A handle is a non-zero slot of the client's connection table (0: not bound).
// Writes the handle and answers non-zero when bound.
int tavrion_ldap_bind(int* handle);
// Starts a search for text (escaped into the filter); non-zero when started.
int tavrion_ldap_search(int* handle, int* msgid, char* text);
// Waits for the search's answer; non-zero when a chain (maybe empty) is
// returned. *count holds the most entries wanted and gets the number returned.
int tavrion_ldap_result(int* handle, int msgid, int* count, tavrion_ldap_result_t** head);
int tavrion_ldap_memfree(tavrion_ldap_result_t* head);
// 0 when unbound; the handle is released either way.
int tavrion_ldap_ubind(int* handle);

#ifdef __cplusplus
}
#endif
