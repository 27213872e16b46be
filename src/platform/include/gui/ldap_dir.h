// LDAP directory module of the GUI application.
#pragma once

#include <string>

namespace NS_TA {
class CTaskActionCallbackBase;
}

// Starts a search for text; the module answers later through callback's
// OnTaskActionCallback with an LDAP action. True when the search was started.
bool Ldap_SearchAsync(const std::string& text, int sort, int exact, NS_TA::CTaskActionCallbackBase* callback,
                      void* data);
// LDAP directory search switched on.
bool Ldap_IsOn();
