/*
 * Answers account questions with plain ids, states and strings, looking the account up in the
 * CAccountManager singleton on each call so that callers hold no account pointer.
 */
#include "account_api.h"

#include "AccountManager.h"
#include "config/config_parser.h"

int acc_AccountNum() { return 6; }

int acc_GetAccountIDByName(const char* user, const char* server) {
    CAccount* a = CAccountManager::GetInstance()->GetAccountBySIPName(user, server);
    return a ? a->GetAccountId() : -1;
}

std::string acc_GetPickupCodeByType(int id, int type) {
    if (type != 0 && type != 1) return std::string();
    CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(id);
    std::string code = a ? a->GetPickupCode(type) : std::string();
    // A missing account and an account with an empty code both fall through to the phone-wide
    // setting.
    if (!code.empty()) return code;
    return configParser_GetConfigString(type == 1 ? "DPickupCode" : "GPickupCode");
}

int acc_GetState(int id) {
    CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(id);
    return a ? (int)a->GetAccountState() : -1;
}

int acc_GetDefaultAccountID() { return CAccountManager::GetInstance()->GetDefaultAccountID(); }
