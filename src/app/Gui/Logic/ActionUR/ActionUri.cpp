/*
 * Carries out commands that reach the phone as action URI messages: key presses, dialling,
 * transfers, call control and settings. OnMessage parses a request, applies the sender list and
 * then the access gate, and appends the commands to m_listCmd. ProcessCmdList runs the head at
 * once and a timer brings the rest one by one. DoCmd tries the forms with arguments first, then
 * looks keys and words up in the table that MyInit loads. ActionUr_Init has to run first, since
 * creating the instance registers the message handlers.
 */
#include "ActionUri.h"

#include <cstdlib>
#include <cstring>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "ActionUriRequest.h"
#include "ActionUrl.h"
#include "CommonUnits/common_units_api.h"
#include "Directory/directory_api.h"
#include "DssKey/dsskey_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "Setting/setting_api.h"
#include "SessionManager.h"
#include "action_url_log.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/app_hooks.h"
#include "gui/common_api.h"
#include "gui/ui_manager.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_timer.h"
#include "talklogic_api.h"

namespace NS_AU {

namespace {

// Kind 1 is a named key, kind 2 a key that may also stand in an unspaced run such as "123#", and
// kind 3 an operation. For kinds 1 and 2 the code is a key code; for kind 3 it selects the case in
// MyDoOperation.
struct stTemp {
    const char* name;
    int kind;
    int code;
};

// Names match exactly, case included, which is why spellings such as "ASW" and "Asw" have their
// own rows. Keep names unique: MyInit stores one pointer per name, and a repeated one would
// replace the earlier entry without freeing it. "~" is the one-character form of OK that DoCmd
// substitutes.
const stTemp* CommandTable(size_t& count) {
    static const stTemp table[] = {
        {"OK", 1, 0x1000004}, {"ENTER", 1, 0x1000004},
        {"ANSWER", 1, 0x2000100}, {"ASW", 1, 0x2000100}, {"Asw", 1, 0x2000100},
        {"SPEAKER", 1, 0x1000039}, {"F_TRANSFER", 1, 0x1000037}, {"MUTE", 1, 0x1000036},
        {"HOLD", 1, 0x1000043}, {"F_HOLD", 1, 0x1000043},
        {"CANCEL", 1, 0x100003C}, {"Cancel", 1, 0x100003C}, {"x", 1, 0x100003C}, {"X", 1, 0x100003C},
        {"F_CONFERENCE", 1, 0x1000044},
        {"F1", 1, 0x1000030}, {"F2", 1, 0x1000031}, {"F3", 1, 0x1000032}, {"F4", 1, 0x1000033},
        {"MSG", 1, 0x100003F},
        {"UP", 1, 0x1000013}, {"LEFT", 1, 0x1000012}, {"DOWN", 1, 0x1000015}, {"RIGHT", 1, 0x1000014},
        {"VOLUME_UP", 1, 0x100003E}, {"VOLUME_DOWN", 1, 0x100003D},
        {"HEADSET", 1, 0x1000040},
        {"OFFHOOK", 1, 0x2000081}, {"ONHOOK", 1, 0x2000080},
        {"~", 2, 0x1000004},
        {"1", 2, 0x31}, {"2", 2, 0x32}, {"3", 2, 0x33}, {"4", 2, 0x34}, {"5", 2, 0x35},
        {"6", 2, 0x36}, {"7", 2, 0x37}, {"8", 2, 0x38}, {"9", 2, 0x39}, {"0", 2, 0x30},
        {"*", 2, 0x2A}, {"#", 2, 0x23}, {"POUND", 2, 0x23},
        {"Reboot", 3, 1}, {"Reset", 3, 38}, {"AutoP", 3, 2},
        {"DNDOn", 3, 3}, {"DNDOff", 3, 4},
        {"ATrans", 3, 6}, {"BTrans", 3, 7},
        {"CALLEND", 3, 37}, {"CallEnd", 3, 37},
        {"RD", 3, 8},
        {"MENU", 3, 39}, {"CONTACT", 3, 40},
        {"REC", 3, 41}, {"IP", 3, 42},
        {"UNHOLD", 3, 43}, {"F_UNHOLD", 3, 43},
        {"L1", 3, 9}, {"L2", 3, 10}, {"L3", 3, 11}, {"L4", 3, 12}, {"L5", 3, 13}, {"L6", 3, 14},
        {"L7", 3, 15}, {"L8", 3, 16}, {"L9", 3, 17}, {"L10", 3, 18}, {"L11", 3, 19}, {"L12", 3, 20},
        {"L13", 3, 21}, {"L14", 3, 22}, {"L15", 3, 23}, {"L16", 3, 24}, {"L17", 3, 25}, {"L18", 3, 26},
        {"L19", 3, 27}, {"L20", 3, 28}, {"L21", 3, 29}, {"L22", 3, 30}, {"L23", 3, 31}, {"L24", 3, 32},
        {"L25", 3, 33}, {"L26", 3, 34}, {"L27", 3, 35},
    };
    count = sizeof(table) / sizeof(table[0]);
    return table;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    return CommonAPI_TranslateString(text, from, to);
}

// The allowed-server list: "" and "any" leave the decision to the gate.
bool SenderAllowed(const std::string& sender) {
    std::string limit = configParser_GetConfigString("AURILimitIP");
    std::string trimmed = CommonAPI_TrimWhitespaceFromString(limit, TRIM_BOTH);
    // "any" counts only as the whole setting; inside a comma list it is an ordinary entry.
    if (trimmed.empty() || trimmed == "any") return true;
    // Once a list is set, a request without a known sender cannot match it and is refused.
    if (sender.empty()) return false;
    std::list<std::string> allowed;
    CommonAPI_ParseStringBySeparator(trimmed, ',', allowed);
    // Entries are compared as whole text after trimming, so a range or a prefix would not match.
    for (const std::string& a : allowed)
        if (CommonAPI_TrimWhitespaceFromString(a, TRIM_BOTH) == sender) return true;
    return false;
}

}  // namespace

CActionUri* CActionUri::m_pInst = nullptr;

CActionUri* CActionUri::GetInstance() {
    if (!m_pInst) {
        // The static registers the reset hook once, however often the instance is released and
        // created again.
        static const bool hooked = (host::AddResetHook([] {
                                        delete m_pInst;
                                        m_pInst = nullptr;
                                    }),
                                    true);
        (void)hooked;
        m_pInst = new CActionUri();
        m_pInst->MyInit();
    }
    return m_pInst;
}

void CActionUri::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

// Frees the entries when the reset hook deletes the object without calling MyFinal. After MyFinal
// the map is empty, so nothing is freed twice.
CActionUri::~CActionUri() {
    for (auto& e : m_mapCmd) delete e.second;
}

bool CActionUri::MyInit() {
    size_t count = 0;
    const stTemp* table = CommandTable(count);
    for (size_t i = 0; i < count; ++i) {
        CommandData* d = new CommandData();
        d->name = table[i].name;
        d->kind = table[i].kind;
        d->code = table[i].code;
        m_mapCmd[d->name] = d;
    }
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_ACTION_URI, PHONE_MSG_ACTION_URI, OnMessage);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_ACTION_URI_3, PHONE_MSG_ACTION_URI_3, OnMessage);
    // Timer messages come through the same handler; OnTimer tells by the id which of the two
    // timers expired.
    RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, OnMessage);
    return true;
}

bool CActionUri::MyFinal() {
    for (auto& e : m_mapCmd) delete e.second;
    m_mapCmd.clear();
    RirMsgHandler_UnregisterMsgHandle(PHONE_MSG_ACTION_URI, PHONE_MSG_ACTION_URI, OnMessage);
    RirMsgHandler_UnregisterMsgHandle(PHONE_MSG_ACTION_URI_3, PHONE_MSG_ACTION_URI_3, OnMessage);
    RirMsgHandler_UnregisterMsgHandle(TM_TIMER, TM_TIMER, OnMessage);
    return true;
}

int CActionUri::OnMessage(msgObject& msg) {
    if (msg.message == TM_TIMER) {
        if (m_pInst) m_pInst->OnTimer((unsigned)msg.wParam);
        return 0;
    }
    if (msg.message != PHONE_MSG_ACTION_URI && msg.message != PHONE_MSG_ACTION_URI_3) return 0;
    // A list of allowed servers is checked before the user is asked.
    std::string sender;
    std::list<std::string> commands;
    // The result is kept for later: the sender is checked even when the request did not parse.
    bool parsed = ParseActionUriRequest(msg.GetExtraData(), msg.GetExtraSize(), sender, commands);
    if (!SenderAllowed(sender)) {
        AU_WARN("Action URI: request from %s refused, not an allowed server\n",
                sender.empty() ? "an unknown sender" : sender.c_str());
        return 1;
    }
    // The gate gets the whole message, not the parsed commands. When it returns false, this
    // handler stops before anything is queued.
    if (!accessCtr_Process(&msg)) return 1;
    // While the XML browser is the top window, the commands are dropped rather than queued.
    if (!m_pInst || LogicUIManager_IsTopWndXMLBrowser()) return 0;
    // Evaluated left to right: an unparsed request queues nothing, and an empty one does not start
    // the queue.
    return parsed && m_pInst->MyParseCode(commands) && m_pInst->ProcessCmdList() ? 1 : 0;
}

bool CActionUri::MyParseCode(std::list<std::string>& commands) {
    if (commands.empty()) return false;
    // Moves the nodes behind commands still waiting, so requests run in order of arrival; the
    // caller's list is left empty.
    m_listCmd.splice(m_listCmd.end(), commands);
    return true;
}

// Runs one command per call. With three queued, the first runs at once and starts the timer, the
// first expiry runs the second, and the next expiry runs the third and stops the timer.
// m_bTimerRunning keeps a request that arrives in between from setting the timer again.
bool CActionUri::ProcessCmdList() {
    if (m_listCmd.empty()) return false;
    std::string command = m_listCmd.front();
    DoCmd(command);
    // The command may have released nothing, but the list is ours: drop its head.
    if (!m_listCmd.empty()) m_listCmd.pop_front();
    UINT_PTR id = (UINT_PTR)&m_listCmd;
    if (m_listCmd.empty() && m_bTimerRunning) {
        timerKillThreadTimer(id);
        m_bTimerRunning = false;
    } else if (!m_listCmd.empty() && !m_bTimerRunning) {
        timerSetThreadTimer(id, 50);
        m_bTimerRunning = true;
    }
    return true;
}


int CActionUri::OnTimer(WPARAM id) {
    // The expiry carries the id in a 32-bit message word.
    if ((uint32_t)id == (uint32_t)(UINT_PTR)this) {
        // While a session exists the timer is left running, so each expiry tests again and the
        // reboot waits for the calls to end.
        if (!talkLogic_SessionExist(false)) {
            timerKillThreadTimer((UINT_PTR)this);
            backlight_RegisterEvent(1, true);
            // The shared routine announces the reboot and gives the accounts time to unregister.
            NS_SETTING::RebootPhone(1);
        }
    } else if ((uint32_t)id == (uint32_t)(UINT_PTR)&m_listCmd) {
        ProcessCmdList();
    }
    return 1;
}

bool CActionUri::DoCmd(const std::string& command) {
    if (command.empty()) return false;
    // Done first so that "12POUND" becomes "12#" and can be read as a run of keys.
    std::string text = ReplaceAll(command, "POUND", "#");
    // The first form that accepts the text ends the work. A false here is normal and passes the
    // text on to the key and word handling below.
    if (ProcessTrans(text) || ProcessSetForward(text) || ProcessRemoteReq(text)) return true;
    // Only the key road reads "OK" as the OK key; numbers and accounts keep it.
    bool hook = text.find("HOOK") != std::string::npos;
    std::string keyText = hook ? text : ReplaceAll(text, "OK", "~");

    std::string keys;
    bool run = true;
    // Tests whether the text is one unspaced run of kind 2 keys, reading at most 32 characters.
    // "12OK" arrives here as "12~" and becomes the words "1", "2" and "~". OK ends the run, and
    // what follows it is ignored. One character of another kind sends the whole text to the word
    // split instead.
    for (size_t i = 0; i < keyText.size() && i < 32; ++i) {
        std::string one(1, keyText[i]);
        const CommandData* d = MyFindCmd(one);
        if (!d || d->kind != 2) {
            run = false;
            break;
        }
        keys += one + " ";
        if (one == "~") break;
    }
    std::list<std::string> words;
    // Outside a run the original text is split, not keyText, so that an "OK" inside a number or
    // account name survives.
    CommonAPI_ParseStringBySeparator(run ? keys : text, ' ', words);
    if (words.empty()) return false;
    for (const std::string& word : words) {
        if (word.compare(0, 6, "number") == 0) {
            MyDoOperationNumber(word);
            continue;
        }
        // An unknown word is skipped and the words after it still run.
        const CommandData* d = MyFindCmd(hook ? word : ReplaceAll(word, "OK", "~"));
        if (d) MyDoCmd(*d);
    }
    return true;
}

// Handles name=target for the two transfers: "ATrans=100" is an attended transfer to 100,
// "BTrans=100" a blind one. "number=..." and "forward=set&..." also contain '=' but are not table
// names, so they log the warning and return false for the later steps to take up.
bool CActionUri::ProcessTrans(const std::string& command) {
    size_t eq = command.find('=');
    if (eq == std::string::npos) return false;
    std::string name = command.substr(0, eq);
    std::string target = command.substr(eq + 1);
    const CommandData* d = MyFindCmd(name);
    if (!d) {
        AU_WARN("code not found\n");
        return false;
    }
    if (d->kind != 3) return false;
    if (d->code == 6) {
        backlight_RegisterEvent(3, true);
        talkLogic_AttendedTransfer(target);
        return true;
    }
    if (d->code == 7) {
        backlight_RegisterEvent(3, true);
        talkLogic_BlindTransfer(target);
        return true;
    }
    return false;
}

bool CActionUri::ProcessSetForward(std::string& command) {
    AU_INFO("CActionUri::ProcessSetForward[%s]\n", command.c_str());
    size_t at = command.find("forward=set&");
    if (at == std::string::npos) return false;
    // 12 is the length of "forward=set&"; the settings after it are handed over as they stand.
    fwd_SetPhoneCfg(command.substr(at + 12).c_str());
    return true;
}

bool CActionUri::ProcessRemoteReq(const std::string& command) {
    // Split at the first colon, so a URL given after "IP:" keeps its own colon.
    size_t colon = command.find(':');
    if (colon == std::string::npos) return false;
    std::string name = command.substr(0, colon);
    std::string argument = CommonAPI_TrimWhitespaceFromString(command.substr(colon + 1), TRIM_BOTH);
    const CommandData* d = MyFindCmd(name);
    if (!d) return false;
    // "*" is the star key, whatever follows it.
    if (d->kind == 3 && d->code == 42) return SetRemoteController(argument);
    // Matched by code rather than name, so aliases work alike: "HOLD:2" and "F_HOLD:2" both hold
    // session 2. atoi turns an argument that does not start with a number into 0.
    if (d->kind == 3 && d->code == 43) return talkLogic_UnHoldSession(atoi(argument.c_str()));
    if (d->kind == 1 && d->code == 0x100003C) return talkLogic_ExitSession(atoi(argument.c_str()));
    if (d->kind == 1 && d->code == 0x1000043) return talkLogic_HoldSession(atoi(argument.c_str()));
    if (d->kind == 1 && d->code == 0x2000100) return talkLogic_AnswerCall(atoi(argument.c_str()));
    return false;
}

// Returns true for a refused address as well: the command was recognised, and a false would make
// DoCmd try the text as keys.
bool CActionUri::SetRemoteController(const std::string& argument) {
    // The controller receives every call's number and name: only an http or
    // https base is taken.
    std::string url = argument;
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        url = "http://" + url;
    } else {
        // Lowered for the comparison only; the address keeps its spelling. Clearing it lets the
        // common test below refuse it.
        std::string lower = CommonAPI_StringConvert(url.substr(0, scheme), STRING_CONVERT_TO_LOWER);
        if (lower != "http" && lower != "https") url.clear();
    }
    bool bad = url.empty() || argument.empty() || url.size() > 255;
    // Refuses blanks, control characters and DEL anywhere in the address.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) bad = true;
    if (bad) {
        AU_WARN("Action URI: remote controller address refused\n");
        return true;
    }
    if (url.back() != '/') url += '/';
    // Tested again because the added slash can turn an accepted 255 characters into 256.
    if (url.size() > 255) {
        AU_WARN("Action URI: remote controller address refused\n");
        return true;
    }
    backlight_RegisterEvent(1, true);
    configParser_SetConfigString("AURemoteIP", url.c_str());
    CActionUrl::GetInstance()->SendIpOk();
    return true;
}

// Dials one "number" word. "number=100&outgoing_uri=200@pbx" gives number 100 and account 200@pbx:
// the number ends at the next '&', while the account takes the rest of the word.
bool CActionUri::MyDoOperationNumber(const std::string& command) {
    std::string number;
    size_t at = command.find("number=");
    if (at != std::string::npos) {
        number = command.substr(at + 7);
        size_t amp = number.find('&');
        if (amp != std::string::npos) number.erase(amp);
    }
    std::string account;
    size_t uri = command.find("outgoing_uri=");
    if (uri != std::string::npos) account = command.substr(uri + 13);
    // An account without a server gets the default account's, so "200" becomes "200@pbx" when that
    // server is "pbx". With no default account it stays as it is.
    if (account.find('@') == std::string::npos) {
        CAccount* def = CAccountManager::GetInstance()->GetDefaultAccount();
        if (def) account += "@" + def->GetServerName();
    }
    std::string name = Directory_GetContactNameByNumber(number.c_str());
    backlight_RegisterEvent(3, true);
    CAccount* acc = CAccountManager::GetInstance()->GetAccountByFullName(account.c_str());
    // An account name that matches nothing does not stop the call; -1 is passed in place of an id.
    talkLogic_CallOut(number, name, acc ? acc->GetAccountId() : -1, nullptr);
    return true;
}

bool CActionUri::MyDoCmd(const CommandData& entry) {
    AU_INFO("Do command %d %d\n", entry.kind, entry.code);
    if (entry.kind == 1 || entry.kind == 2) {
        // The message key is handled directly and is not sent as a key event.
        if (entry.code == 0x100003F) {
            Setting_OnMsgKeyPress();
            return true;
        }
        backlight_RegisterEvent(1, true);
        // Press and release are sent as a pair, so that no key is left held down.
        inputHook_SendKey(entry.code, true);
        inputHook_SendKey(entry.code, false);
        return true;
    }
    if (entry.kind == 3) return MyDoOperation(entry);
    return false;
}

bool CActionUri::MyDoOperation(const CommandData& entry) {
    int code = entry.code;
    if (code >= 9 && code <= 35) {
        backlight_RegisterEvent(1, true);
        // Line key names count from 1 and the module's keys from 0: "L1" has code 9 and clicks key
        // 0, "L27" has code 35 and clicks key 26.
        return dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, code - 9, -1));
    }
    switch (code) {
    case 1:
        // With no session the phone reboots now. Otherwise the timer with this object's address as
        // its id is started, and OnTimer reboots once the sessions are gone.
        if (!talkLogic_SessionExist(false)) {
            backlight_RegisterEvent(1, true);
            NS_SETTING::RebootPhone(1);
        } else {
            timerSetThreadTimer((UINT_PTR)this, 3000);
        }
        return true;
    case 2:
        backlight_RegisterEvent(1, true);
        return msgPostMsgToThread(msgGetThreadByName("autoServer"), AUTOP_MSG_START, 0, 0);
    case 3:
        // The backlight event follows only when the call returns 1; the command counts as handled
        // either way.
        if (dnd_On(acc_GetDefaultAccountID()) == 1) backlight_RegisterEvent(1, true);
        return true;
    case 4:
        if (dnd_Off(acc_GetDefaultAccountID()) == 1) backlight_RegisterEvent(1, true);
        return true;
    case 8:
        return MyRedial();
    case 37:
        talkLogic_ExitFocusSession();
        return true;
    case 38:
        return msgBroadpostThreadMsg(BROAD_MSG_RESET_FACTORY, 0, 0);
    case 39:
    case 40:
        return true;
    case 41: {
        CBaseSession* session = CSessionManager::GetInstance()->GetFocusedSession();
        // Without a focused session nothing is recorded, and the command still counts as handled.
        if (session) session->SetRecord(30, DT_RECORD);
        return true;
    }
    case 6:
    case 7:
    case 42:
    case 43:
        // Written without a target or argument.
        backlight_RegisterEvent(1, true);
        return true;
    default:
        return false;
    }
}

// Calls the stored number again, or returns false when there is none. The name is looked up by the
// bare number before the server is added: "100" with server "pbx" is dialled as "100@pbx". A
// number without a contact name is shown as itself.
bool CActionUri::MyRedial() {
    std::string number = configParser_GetConfigString("RedialNumber");
    if (number.empty()) return false;
    std::string name = Directory_GetContactNameByNumber(number.c_str());
    std::string target = number;
    std::string server = configParser_GetConfigString("RedialServer");
    if (!server.empty()) target += "@" + server;
    backlight_RegisterEvent(3, true);
    talkLogic_CallOut(target, name.empty() ? number : name, -1, nullptr);
    return true;
}

// Uses find rather than operator[], which would add a null entry for each unknown name. The map
// keeps ownership of the entry returned.
const CActionUri::CommandData* CActionUri::MyFindCmd(const std::string& name) const {
    auto it = m_mapCmd.find(name);
    return it == m_mapCmd.end() ? nullptr : it->second;
}

CActionUri::CommandData* CActionUri::MyFindCmd(const std::string& name) {
    auto it = m_mapCmd.find(name);
    return it == m_mapCmd.end() ? nullptr : it->second;
}

}  // namespace NS_AU

bool ActionUr_Init() { return NS_AU::CActionUri::GetInstance() && NS_AU::CActionUrl::GetInstance(); }

void ActionUr_Final() { NS_AU::CActionUri::ReleaseInstance(); }
