/*
 * Sends feature codes to the server by calling them as SIP addresses and hangs up each such call
 * by timer. CCodeInfo holds an on code and an off code with a pending flag for each; the Send
 * functions ask it whether a code is due, pass the text to SendCodeToServer and update the flags
 * only after success, so a refused send stays pending. Each open call has a Code_CallInfo whose
 * address is also its timer id, which ties SendCodeToServer, SetCodeCallTimer and OnTimer
 * together. A separate list remembers, by type and line, which first sends have been skipped.
 */
#include "FeatureCode.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <random>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "RIRLib.h"
#include "common_units_log.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"

namespace {
constexpr int kRingbackHangupMs = 1500;
constexpr int kHangupMs = 10000;

// Arms the hang-up of a code call: every code call gets one, so none is left
// open on the server.
void ArmHangup(Code_CallInfo* call, int ms) {
    // The record's address is the timer id, unique as long as the record lives, so the record must
    // not be freed while its timer is armed.
    timerSetThreadTimer((UINT_PTR)call, ms);
    CU_INFO("Set Timer:%d, CallID:[%d]\n", ms, call->m_iCallId);
}
}  // namespace

// The same code again returns 0 and leaves the flag alone. A new code, even an empty one, is
// stored and marked pending; NeedSendOn then holds an empty one back.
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

// The off code is marked in both directions. With 0, a pending on code isn't cleared but stays as
// it was.
void CCodeInfo::SetSendFlag(int on) {
    m_bOffPending = true;
    if (on) m_bOnPending = true;
}

void CCodeInfo::CleanSendFlag() { m_bOnPending = m_bOffPending = false; }

int CCodeInfo::NeedSendOn() const { return m_bOnPending && !m_strOnCode.empty(); }

int CCodeInfo::NeedSendOff() const { return m_bOffPending && !GetSendOffCode().empty(); }

// The configured off code wins. The kept one serves when the setting was emptied after the on code
// went out: if "*41" was configured then, "*41" can still be sent to switch the feature off.
std::string CCodeInfo::GetSendOffCode() const {
    return !m_strOffCode.empty() ? m_strOffCode : m_strKeptOffCode;
}

// Remembers the off code that belongs to the on code just sent and marks it as due, so the feature
// can be switched off later.
void CCodeInfo::OnSendOnCode() {
    m_strKeptOffCode = m_strOffCode;
    m_bOnPending = false;
    m_bOffPending = true;
}

void CCodeInfo::OnSendOffCode() {
    m_strKeptOffCode.clear();
    m_bOffPending = false;
}

CFeatureCode* CFeatureCode::GetInstance() {
    static CFeatureCode instance;
    // A platform reset ends the code calls and their hang-up timers and
    // stands for a new start: the first sends after it are skipped again.
    static const bool hooked = (host::AddResetHook([] {
                                    // Destroyed and built again in the same storage, so the
                                    // address that GetInstance returns doesn't change. The
                                    // destructor frees the open calls.
                                    instance.~CFeatureCode();
                                    new (&instance) CFeatureCode();
                                }),
                                true);
    (void)hooked;
    return &instance;
}

CFeatureCode::CFeatureCode() {
    // Only types 1 to 3 get a record, so IsSkipCodeSend answers 0 for other types unless
    // AddInitSendType adds them.
    for (int type = 1; type <= 3; ++type) AddInitSendType(type);
}

CFeatureCode::~CFeatureCode() {
    // The lists store raw pointers that this class owns, so the values are deleted before clear
    // drops the nodes.
    for (auto* n = m_listCalls.begin(); n != m_listCalls.end(); n = n->next) delete n->value;
    m_listCalls.clear();
    for (auto* n = m_listSkip.begin(); n != m_listSkip.end(); n = n->next) delete n->value;
    m_listSkip.clear();
}

int CFeatureCode::NewCallId() {
    // Seeded once, apart from the process-wide rand() that others reseed.
    static std::mt19937 gen([] {
        struct timeval tv;
        plat_time::GetTimeOfDay(&tv);
        return (std::mt19937::result_type)((uint64_t)tv.tv_sec * 1000000u + (uint64_t)tv.tv_usec);
    }());
    for (;;) {
        // The mask keeps the id non-negative as an int. Zero and ids of calls still open are drawn
        // again, since SetCodeCallTimer finds a call by its id alone.
        int id = (int)(gen() & 0x7fffffff);
        if (id == 0) continue;
        bool open = false;
        for (auto* n = m_listCalls.begin(); n != m_listCalls.end() && !open; n = n->next)
            open = n->value->m_iCallId == id;
        if (!open) return id;
    }
}

int CFeatureCode::SendCodeToServer(int line, const std::string& code) {
    if (code.empty()) return 0;
    // Accepts -1 as the default account, so this check must come before the line below replaces
    // it.
    if (line < -1 || line >= acc_AccountNum()) return 0;
    if (line == -1) line = acc_GetDefaultAccountID();
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(line);
    if (!account || !account->IsAccountUsable()) return 0;
    RIR_StringHelper::chReferenceStringT<char> uri =
        RIR_StringHelper::fmtString<char>("sip:%s@%s", code.c_str(), account->GetServerName().c_str());
    Code_CallInfo* call = new Code_CallInfo{account->GetAccountId(), NewCallId()};
    m_listCalls.push_back(call);
    app_log(CU_LOG_MODULE, CU_LOG_INFO, "TalkLogic: Send Code:%s\n", (const char*)uri);
    // The length includes the closing zero of the address.
    account->PostSIPClientThreadMsgEx(SIP_MSG_INVITE, (unsigned)call->m_iCallId, 0, uri.GetLength() + 1,
                                      (const char*)uri);
    ArmHangup(call, kHangupMs);
    return 1;
}

int CFeatureCode::SendOnCode(int line, CCodeInfo& codes) {
    if (!codes.NeedSendOn()) return 0;
    CU_INFO("CFeatureCode::SendOnCode: %s\n", codes.GetOnCode().c_str());
    if (!SendCodeToServer(line, codes.GetOnCode())) return 0;
    // Reached only after the code was handed over; a missing or unusable account returns above and
    // leaves the on code pending for the next try.
    codes.OnSendOnCode();
    return 1;
}

int CFeatureCode::SendOffCode(int line, CCodeInfo& codes) {
    if (!codes.NeedSendOff()) return 0;
    std::string code = codes.GetSendOffCode();
    CU_INFO("CFeatureCode::SendOffCode: %s\n", code.c_str());
    if (!SendCodeToServer(line, code)) return 0;
    codes.OnSendOffCode();
    return 1;
}

int CFeatureCode::SendForwardOnCode(int line, CCodeInfo& codes, const std::string& target) {
    if (!codes.NeedSendOn()) return 0;
    // The target follows the code with nothing between: "*72" and "1001" give "*721001". The flags
    // change as in SendOnCode, and the target isn't kept.
    std::string code = codes.GetOnCode() + target;
    CU_INFO("CFeatureCode::SendForwardOnCode: %s\n", code.c_str());
    if (!SendCodeToServer(line, code)) return 0;
    codes.OnSendOnCode();
    return 1;
}

// Answers 1 the first time a type is asked about for a line and sets the flag, so the next call
// for the same pair gives 0. An unknown type gives 0 at once.
int CFeatureCode::IsSkipCodeSend(int type, int line) {
    CodeSendFlag* rec = nullptr;
    for (auto* n = m_listSkip.begin(); n != m_listSkip.end() && !rec; n = n->next)
        if (n->value->m_iType == type) rec = n->value;
    if (!rec) return 0;
    if (line == -1) {
        bool anyClear = false;
        for (char& f : rec->m_flags) {
            anyClear = anyClear || f == 0;
            f = 1;
        }
        return anyClear ? 1 : 0;
    }
    if (line < 0 || line > 5 || rec->m_flags[line]) return 0;
    rec->m_flags[line] = 1;
    return 1;
}

// Type 0 is refused. Adding a type twice has no use, since the search in IsSkipCodeSend stops at
// the first record of that type.
void CFeatureCode::AddInitSendType(int type) {
    if (type == 0) return;
    CodeSendFlag* rec = new CodeSendFlag{type, {0, 0, 0, 0, 0, 0}};
    m_listSkip.push_back(rec);
}

int CFeatureCode::ProcessSIPMsg(msgObject& msg) { return SetCodeCallTimer(msg); }

// Arms the call's timer again: 1500 ms after a ringback, 10000 ms after other messages. A 0 means
// the id belongs to no open code call.
int CFeatureCode::SetCodeCallTimer(msgObject& msg) {
    for (auto* n = m_listCalls.begin(); n != m_listCalls.end(); n = n->next)
        if (n->value->m_iCallId == (int)msg.wParam) {
            ArmHangup(n->value, msg.message == PHONE_MSG_CALL_RINGBACK ? kRingbackHangupMs : kHangupMs);
            return 1;
        }
    return 0;
}

int CFeatureCode::OnTimer(UINT_PTR timerId) {
    for (auto* n = m_listCalls.begin(); n != m_listCalls.end(); n = n->next) {
        Code_CallInfo* call = n->value;
        if ((UINT_PTR)call != timerId) continue;
        // The timer is killed before the record is freed, because its id is the record's address,
        // which a later record could be given.
        timerKillThreadTimer((UINT_PTR)call);
        // An account removed meanwhile: the server ends the call itself.
        if (CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(call->m_iAccountId))
            account->PostSIPClientThreadMsg(SIP_MSG_HANGUP, (unsigned)call->m_iCallId, 0);
        // Erasing the node ends its use, so the function returns from inside the loop and never
        // steps on from it.
        m_listCalls.erase(n);
        delete call;
        return 1;
    }
    return 0;
}
