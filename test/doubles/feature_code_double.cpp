// Feature access codes until the common units land: the pending-flag rules
// and a code call posted to the account's SIP client (no hang-up).
#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "CommonUnits/FeatureCode.h"
#include "host/host.h"

// Returns 1 only for a changed code. A null or repeated code leaves the pending flag alone, so
// setting the same code again triggers no new send.
int CCodeInfo::SetOnCode(const char* code) {
    if (!code || m_strOnCode == code) return 0;
    m_strOnCode = code;
    m_bOnPending = true;
    return 1;
}
int CCodeInfo::SetOffCode(const char* code) {
    if (!code || m_strOffCode == code) return 0;
    m_strOffCode = code;
    m_bOffPending = true;
    return 1;
}
// The off code becomes pending whatever the argument; the on code only when it is non-zero.
void CCodeInfo::SetSendFlag(int on) {
    m_bOffPending = true;
    if (on) m_bOnPending = true;
}
void CCodeInfo::CleanSendFlag() { m_bOnPending = m_bOffPending = false; }
int CCodeInfo::NeedSendOn() const { return m_bOnPending && !m_strOnCode.empty(); }
int CCodeInfo::NeedSendOff() const { return m_bOffPending && !GetSendOffCode().empty(); }
// Falls back to the copy OnSendOnCode took. If on was sent while off was "*73" and off is then
// emptied, "*73" can still be sent, until OnSendOffCode clears the copy.
std::string CCodeInfo::GetSendOffCode() const { return !m_strOffCode.empty() ? m_strOffCode : m_strKeptOffCode; }
void CCodeInfo::OnSendOnCode() {
    m_strKeptOffCode = m_strOffCode;
    m_bOnPending = false;
    m_bOffPending = true;
}
void CCodeInfo::OnSendOffCode() {
    m_strKeptOffCode.clear();
    m_bOffPending = false;
}

namespace {
bool g_hooked = false;
}

CFeatureCode* CFeatureCode::GetInstance() {
    static CFeatureCode inst;
    if (!g_hooked) {
        g_hooked = true;
        host::AddResetHook([] { inst = CFeatureCode(); });
    }
    return &inst;
}

// Line -1 means the default account. Returns 0 without posting for an empty code, a line out of
// range or an unusable account. The posted size counts the URI's closing NUL.
int CFeatureCode::SendCodeToServer(int line, const std::string& code) {
    if (code.empty() || line < -1 || line >= acc_AccountNum()) return 0;
    if (line == -1) line = acc_GetDefaultAccountID();
    CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(line);
    if (!a || !a->IsAccountUsable()) return 0;
    std::string uri = "sip:" + code + "@" + a->GetServerName();
    static int callId = 7000;
    a->PostSIPClientThreadMsgEx(0x40003, (unsigned)++callId, 0, (int)uri.size() + 1, uri.c_str());
    return 1;
}
// The flags change only after the post succeeds, so a refused send stays pending for the next try.
int CFeatureCode::SendOnCode(int line, CCodeInfo& codes) {
    if (!codes.NeedSendOn() || !SendCodeToServer(line, codes.GetOnCode())) return 0;
    codes.OnSendOnCode();
    return 1;
}
int CFeatureCode::SendOffCode(int line, CCodeInfo& codes) {
    if (!codes.NeedSendOff() || !SendCodeToServer(line, codes.GetSendOffCode())) return 0;
    codes.OnSendOffCode();
    return 1;
}
// The target follows the code with no separator: "*72" and "100" give "*72100".
int CFeatureCode::SendForwardOnCode(int line, CCodeInfo& codes, const std::string& target) {
    if (!codes.NeedSendOn() || !SendCodeToServer(line, codes.GetOnCode() + target)) return 0;
    codes.OnSendOnCode();
    return 1;
}
// Returns 1 while the line's mark for this type is clear and sets it, so asking again gives 0.
// Line -1 marks all six lines and returns 1 if at least one was clear.
int CFeatureCode::IsSkipCodeSend(int type, int line) {
    if (type < 1 || type > 3) return 0;
    unsigned char* f = m_skip[type];
    if (line == -1) {
        bool any = false;
        for (int i = 0; i < 6; ++i) any |= !f[i], f[i] = 1;
        return any ? 1 : 0;
    }
    if (line < 0 || line > 5 || f[line]) return 0;
    f[line] = 1;
    return 1;
}
