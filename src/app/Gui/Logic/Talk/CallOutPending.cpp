// Call out until the pipeline lands: the screen's record gets the account
// the pipeline would choose, and no invite is sent.
#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "TalklogicManager.h"

int CTalklogicManager::EnterCallOut(const std::string&, const std::string&, int, bool, CallOut_Param*) { return 0; }

void CTalklogicManager::ProcessCallOut(CSingleSession*, CCallInfo*, const char*, const std::string&, CallOut_Param*,
                                       bool) {}

CAccount* CTalklogicManager::GetUsableAccount(int accountId, const std::string&) {
    CAccountManager* am = CAccountManager::GetInstance();
    CAccount* account = accountId != -1 ? am->GetAccountByAccountId(accountId) : nullptr;
    if (account && account->IsAccountUsable()) return account;
    if ((account = am->GetUsableAccount(false))) return account;
    if ((account = am->GetNoEmptyServerAccount())) return account;
    return am->GetDirectIPAccount();
}
