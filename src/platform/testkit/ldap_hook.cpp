#include "ldap_hook.h"

#include "LdapAction.h"
#include "host/gui_state.h"
#include "taskaction_api.h"

namespace host {
namespace gui {

void InstallLdapSearchHook() {
    state().ldapSearch = [](const LdapSearch& search) {
        NS_TA::CLdapAction* action = TaskAction_CreateLdapAction();
        action->SetNumber(search.text);
        action->SetSortFlag(search.sort != 0);
        action->SetExactFlag(search.exact != 0);
        action->SetCallback(search.callback);
        action->SetSync(false);
        bool started = TaskAction_ExecAction(action);
        // The queue's and the hand-over's references keep it until the call-back has run.
        TaskAction_DestroyLdapAction(action);
        return started;
    };
}

}  // namespace gui
}  // namespace host
