/*
 * Turns the record behind the talkUI_EnterSCAMenu event into named text fields, so that the menu's
 * contents can be compared as text.
 */
#include "sca_snapshot.h"

#include <string>

#include "Account/AccountManager.h"
#include "SCAManager.h"
#include "host/gui_state.h"
#include "host/recorder.h"

namespace scatest {
namespace {

host::gui::RecordFields Menu(const void* p) {
    const sca::ScaMenuData* d = static_cast<const sca::ScaMenuData*>(p);
    // The account by identity: the record's pointer is never followed.
    int account = -1;
    // Ids 0 to 5 are tried. A null account skips the loop, so -1 stands both for no account and
    // for a pointer that none of the six ids returns.
    for (int id = 0; id < 6 && d->account; ++id)
        if (CAccountManager::GetInstance()->GetAccountByAccountId(id) == d->account) account = id;
    host::gui::RecordFields f = {{"account", std::to_string(account)},
                                 {"showtime", std::to_string(d->showTime)},
                                 {"appearances", std::to_string(d->list.size())}};
    // The same four keys repeat for each entry in list order; the appearances count tells how many
    // groups follow.
    for (const sca::SCA_Info& info : d->list) {
        f.push_back({"index", std::to_string(info.index)});
        f.push_back({"status", std::to_string(info.status)});
        f.push_back({"display", host::Quote((const char*)info.display)});
        f.push_back({"uri", host::Quote((const char*)info.uri)});
    }
    return f;
}

}  // namespace

void InstallScaSnapshot() { host::gui::SetRecordSnapshot("talkUI_EnterSCAMenu", Menu); }

}  // namespace scatest
