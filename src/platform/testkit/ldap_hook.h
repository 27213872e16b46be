// The GUI application's LDAP directory module as far as call control uses it:
// a search by number runs as an LDAP task action. Installed by the tests and
// phone-host after each platform reset (plat_gui itself never links the logic).
#pragma once

namespace host {
namespace gui {
void InstallLdapSearchHook();
}  // namespace gui
}  // namespace host
