// Script commands of the settings:
//   call Setting_GetUserDisplayName text= | Setting_SetUserMode N
//   call Setting_ShouldMenuShow text= | Setting_CallLogTime2String T
//   call CStatusController::GetPhoneStatusData    the five identity texts
//   call CResetAndRebootController::RebootNow N
//   call CAutoProvisionController::BeginAutoProvision
//   call CAccountController::SetAccountByClickAction ACTION [label= display= register= user= password=
//        server1= server2= proxy= stun= enable= proxyon= stunon= autoanswer=]   fields left out keep the stored value
//   call CCallForwardController::SetForwardDataByType KIND ACCOUNT [on=0|1] [target=T]
//   call CDndController::SetDndData ACCOUNT [on=0|1]
//   call CCallWaitingController::SetCallWaitingData [on=] [tone=] [oncode=] [offcode=]
//   call CDateAndTimeController::SetCurrentTimeZone text= | CDateAndTimeController::GetTimeZoneList
//        (one note line per zone, then the count)
//   call CDisplayController::SetGeneralData [active= inactive= time=]   fields left out keep the stored value
//   call CLanguageController::SetCurrentLanguage text= | CLanguageController::GetCurrentLanguage
//   call CDssKeyController::SetDssKeyDataById KEY SET MODULE [type= event= value= line= label=]
//        type= a key type number, event= a key-event list index; fields left out keep the key's
//   call CSetPasswordController::SetPassword USER old= new=   (both secrets from the start)
//   call CPhoneLockController::SetPhoneLockData N
//   call CBroadSoftDirectoryController::SetBroadSoftDataByAccountId N [name= server= port= user= password=]
//        fields left out keep the stored value (the password a secret from the start)
//   call Setting_GetAccountUnRead N | Setting_GetTotalUnReadMessage | Setting_OnMsgKeyPress
//   call CTextMessageController::SendTheMessage ACCOUNT text=T target=U
//   sms ACCOUNT FROM-NAME FROM-USER FROM-SERVER text=T   a text message from the SIP stack (0xA0010)
#include <climits>
#include <string>

#include "AccountController.h"
#include "BroadSoftEntryControllers.h"
#include "CallFeatureControllers.h"
#include "DateAndTimeController.h"
#include "DisplayController.h"
#include "DssKeySettingController.h"
#include "ForwardDndControllers.h"
#include "PhoneLockController.h"
#include "ProvisionControllers.h"
#include "SoundLanguageControllers.h"
#include "Setting/setting_api.h"
#include "StatusController.h"
#include "TextMessageController.h"
#include "device/device.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "records.h"
#include "call_table.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {

// Accepts the full range of a long, which the log time needs; callers that cast to something
// narrower test the int range themselves.
bool Number(const std::string& word, long long& v) { return ParseNumber(word, v, LONG_MIN, LONG_MAX); }

std::string Bool(bool b) { return b ? "1" : "0"; }

// A 0|1 field when given; false for any other value.
bool Flag(const Call& c, const char* name, bool& out) {
    // An absent field succeeds and leaves out alone. That lets a handler load the stored value
    // first and change just what the line names.
    if (!c.Has(name)) return true;
    const std::string& v = c.fields.at(name);
    if (v != "0" && v != "1") return false;
    out = v == "1";
    return true;
}
// Goes by presence, not content: "label=" clears the text, while leaving label out keeps it.
void Text(const Call& c, const char* name, std::string& out) {
    if (c.Has(name)) out = c.fields.at(name);
}
bool Int(const std::string& word, int& v) {
    long long n;
    // Checked before the cast, so 2147483648 is refused instead of wrapping to a negative number.
    // v keeps its value on failure.
    if (!Number(word, n) || n < INT_MIN || n > INT_MAX) return false;
    v = (int)n;
    return true;
}

// Loads the stored account, lays the given fields over that copy and writes the whole record back.
// Without the load, a line that names one field would reset the others.
bool SetAccount(const Call& c) {
    auto* page = NS_SETTING::CAccountController::GetInstance();
    AccountDetailData d;
    if (!page->GetAccountByClickAction(&d, c.words[0])) return false;
    Text(c, "label", d.m_strLabel);
    Text(c, "display", d.m_strDisplayName);
    Text(c, "register", d.m_strRegisterName);
    Text(c, "user", d.m_strUserName);
    Text(c, "password", d.m_strPassword);
    Text(c, "server1", d.m_strSipServer1);
    Text(c, "server2", d.m_strSipServer2);
    Text(c, "proxy", d.m_strOutboundProxy);
    Text(c, "stun", d.m_strStunServer);
    // Tested before the write: one bad flag drops the local copy with its changes, and the stored
    // account stays as it was.
    if (!Flag(c, "enable", d.m_bEnabled) || !Flag(c, "proxyon", d.m_bOutboundProxyOn) ||
        !Flag(c, "stunon", d.m_bStunOn) || !Flag(c, "autoanswer", d.m_bAutoAnswer))
        return false;
    page->SetAccountByClickAction(c.words[0], d);
    return true;
}

// Starts from the key's present data, applies the given fields in a fixed order and stores the
// result. The order matters, since event= can override type= and the lock type depends on the
// final type.
bool SetDssKey(const Call& c, std::string& r) {
    int key, set, module;
    if (!Int(c.words[0], key) || !Int(c.words[1], set) || !Int(c.words[2], module)) return false;
    auto* page = NS_SETTING::CDssKeyController::GetInstance();
    DssKeyData d;
    page->GetDssKeyDataById(&d, key, set, module);
    int n = 0;
    if (c.Has("type")) {
        if (!Int(c.fields.at("type"), n)) return false;
        int listIndex = -1;
        // Splits one key type number into two parts. When it maps to a key event, the type becomes
        // 1 and listIndex goes to keyEvent; otherwise listIndex is the type itself and keyEvent is
        // cleared, so no old event stays behind.
        bool isEvent = page->MapDssKeyTypeToUI(n, listIndex);
        d.type = isEvent ? 1 : listIndex;
        d.keyEvent = isEvent ? listIndex : 0;
    }
    // Comes after type= and so wins when both are given: the type is forced to 1 and the event is
    // the index from the line.
    if (c.Has("event")) {
        if (!Int(c.fields.at("event"), d.keyEvent)) return false;
        d.type = 1;
    }
    if (c.Has("line") && !Int(c.fields.at("line"), d.line)) return false;
    // Has to come before the lock-type step below, which parses d.value. For a key of type 4,
    // "value=2" stores the text "2" and lockType 2, while "value=abc" refuses the line.
    Text(c, "value", d.value);
    Text(c, "label", d.label);
    // A Line key keeps its lock type as its value.
    if (d.type == 4 && c.Has("value") && !Int(d.value, d.lockType)) return false;
    // The controller's answer is the result text. A "0" here still returns true, because the line
    // itself was well formed.
    r = Bool(page->SetDssKeyDataById(d, key, set, module));
    return true;
}

}  // namespace

// Defines "sms" as a command of its own and adds the rest as rows of "call". A row's handler
// returns false when its words or fields do not parse, or when data it needs cannot be read, and
// otherwise leaves its result text in r. Rows that change part of a record read it first and write
// it back whole.
void DefineSettingCommands(Script& s) {
    s.Define("sms", 4, {"text"}, [](Args& a, std::string& error) {
        int account;
        // The limit of 4 given to Define already refuses extra words, so the count catches lines
        // with too few. text= is optional and defaults to an empty message.
        if (a.words.size() != 4 || !Int(a.words[0], account)) {
            error = "sms ACCOUNT FROM-NAME FROM-USER FROM-SERVER text=T";
            return false;
        }
        std::string text = a.Field("text");
        std::string extra = host::testkit::TextMessageExtra(text, a.words[1], a.words[2], a.words[3]);
        // LPARAM carries the byte length of the text alone, while the last size covers the whole
        // extra block with the sender's names. Post does not wait for an answer; Execute then runs
        // the host until idle, which gives the message its chance to be handled.
        host::Post("app_Dalmor", PHONE_MSG_INSTANCE_MESSAGE, (WPARAM)account, (LPARAM)text.size(), extra.data(),
                   (int)extra.size(), "sip");
        return true;
    });
    AddCallRows({
        {"Setting_GetAccountUnRead",
         {"N", 1, [](const Call& c, std::string& r) {
              int account;
              if (!Int(c.words[0], account)) return false;
              r = std::to_string(Setting_GetAccountUnRead(account));
              return true;
          }}},
        {"Setting_GetTotalUnReadMessage",
         {"", 0, [](const Call&, std::string& r) {
              r = std::to_string(Setting_GetTotalUnReadMessage());
              return true;
          }}},
        {"Setting_OnMsgKeyPress",
         {"", 0, [](const Call&, std::string& r) {
              r = Bool(Setting_OnMsgKeyPress());
              return true;
          }}},
        {"CTextMessageController::SendTheMessage",
         {"ACCOUNT text=T target=U", 1,
          [](const Call& c, std::string& r) {
              TextMsgSendItemData item;
              // Parsed straight into the item; a bad account returns before anything is sent.
              if (!Int(c.words[0], item.m_nAccountId)) return false;
              item.m_strText = c.text;
              Text(c, "target", item.m_strTarget);
              // Stamped with the local time at the moment of the call, since the row has no field
              // for a time.
              item.m_nTime = (int)netGetLocalTime();
              r = Bool(NS_SETTING::CTextMessageController::GetInstance()->SendTheMessage(item));
              return true;
          },
          0, false, {"target"}}},
        {"Setting_GetUserDisplayName",
         {"text=", 0, [](const Call& c, std::string& r) {
              r = Setting_GetUserDisplayName(c.text);
              return true;
          }, 0, true}},
        {"Setting_SetUserMode",
         {"N", 1,
          [](const Call& c, std::string&) {
              long long n;
              // The enum cast would hide a value that does not fit, so the int range is tested
              // first. Nothing here checks that N is a named mode.
              if (!Number(c.words[0], n) || n < INT_MIN || n > INT_MAX) return false;
              Setting_SetUserMode((UserMode)n);
              return true;
          }}},
        {"Setting_ShouldMenuShow",
         {"text=", 0, [](const Call& c, std::string& r) {
              r = Bool(Setting_ShouldMenuShow(c.text));
              return true;
          }}},
        {"Setting_CallLogTime2String",
         {"T", 1, [](const Call& c, std::string& r) {
              long long t;
              // No int test here: the time is passed as a long, so values above 2147483647 are
              // accepted where long has 64 bits.
              if (!Number(c.words[0], t)) return false;
              r = Setting_CallLogTime2String((long)t, "");
              return true;
          }, 0, true}},
        {"CStatusController::GetPhoneStatusData",
         {"", 0, [](const Call&, std::string& r) {
              PhoneStatusData d;
              // Fails the row when the controller has no data, rather than printing five empty
              // texts as if they were real.
              if (!NS_SETTING::CStatusController::GetInstance()->GetPhoneStatusData(&d)) return false;
              r = "model=" + d.m_strModel + " hardware=" + d.m_strHardware + " firmware=" + d.m_strFirmware +
                  " productid=" + d.m_strProductId + " mac=" + d.m_strMac;
              return true;
          }, 0, true}},
        {"CResetAndRebootController::RebootNow",
         {"N", 1, [](const Call& c, std::string& r) {
              long long n;
              // Same int test as for the user mode: without it a large N could be cut down to
              // another, valid number and reboot the phone.
              if (!Number(c.words[0], n) || n < INT_MIN || n > INT_MAX) return false;
              r = Bool(NS_SETTING::CResetAndRebootController::GetInstance()->RebootNow((int)n));
              return true;
          }}},
        {"CAccountController::SetAccountByClickAction",
         {"ACTION [label= display= register= user= password= server1= server2= proxy= stun= enable= proxyon= "
          "stunon= autoanswer=]",
          1, [](const Call& c, std::string&) { return SetAccount(c); }, 0, false,
          {"label", "display", "register", "user", "password", "server1", "server2", "proxy", "stun", "enable",
           "proxyon", "stunon", "autoanswer"}}},
        {"CCallForwardController::SetForwardDataByType",
         {"KIND ACCOUNT [on=0|1] [target=T]", 2,
          [](const Call& c, std::string& r) {
              int kind, account;
              if (!Int(c.words[0], kind) || !Int(c.words[1], account)) return false;
              auto* page = NS_SETTING::CCallForwardController::GetInstance();
              ForwardData d;
              // Loads the entry for this kind and account first, so "on=1" alone keeps the stored
              // target and "target=T" alone keeps the stored switch.
              page->GetForwardDataByType(&d, (ForwardType)kind, account);
              // A value other than 0 or 1 leaves here, before SetForwardDataByType is reached, so
              // the target is not changed either.
              if (!Flag(c, "on", d.m_bEnabled)) return false;
              Text(c, "target", d.m_strTarget);
              r = Bool(page->SetForwardDataByType((ForwardType)kind, d, account));
              return true;
          },
          0, false, {"on", "target"}}},
        {"CDndController::SetDndData",
         {"ACCOUNT [on=0|1]", 1,
          [](const Call& c, std::string& r) {
              int account;
              if (!Int(c.words[0], account)) return false;
              auto* page = NS_SETTING::CDndController::GetInstance();
              DndData d;
              // The stored data fills d first. Without on= the row therefore writes the present
              // state back and reports the controller's answer to that.
              page->GetDndData(&d, account);
              if (!Flag(c, "on", d.m_bOn)) return false;
              r = Bool(page->SetDndData(d, account));
              return true;
          },
          0, false, {"on"}}},
        {"CCallWaitingController::SetCallWaitingData",
         {"[on=0|1] [tone=0|1] [oncode=] [offcode=]", 0,
          [](const Call& c, std::string&) {
              auto* page = NS_SETTING::CCallWaitingController::GetInstance();
              CallWaitingData d;
              // Stops when the stored data cannot be read; going on would write defaults over the
              // fields the line leaves out.
              if (!page->GetCallWaitingData(&d)) return false;
              if (!Flag(c, "on", d.m_bOn) || !Flag(c, "tone", d.m_bPlayTone)) return false;
              Text(c, "oncode", d.m_strOnCode);
              Text(c, "offcode", d.m_strOffCode);
              // Reached after both flags have parsed, so the switches and the codes are stored
              // together or not at all. The row leaves its result text empty.
              page->SetCallWaitingData(d);
              return true;
          },
          0, false, {"on", "tone", "oncode", "offcode"}}},
        {"CDateAndTimeController::SetCurrentTimeZone",
         {"text=", 0, [](const Call& c, std::string&) {
              // Passes the text on unchecked and gives no result; GetTimeZoneList below shows the
              // names that the controller lists.
              NS_SETTING::CDateAndTimeController::GetInstance()->SetCurrentTimeZone(c.text);
              return true;
          }}},
        {"CDateAndTimeController::GetTimeZoneList",
         {"", 0, [](const Call&, std::string& r) {
              TimeZoneListData list;
              if (!NS_SETTING::CDateAndTimeController::GetInstance()->GetTimeZoneList(&list)) return false;
              // Each zone becomes an event of its own, which an expect can match, in list order.
              // An empty list writes no notes and gives the result "0".
              for (const std::string& zone : list.m_listTimeZone) Note("time zone " + host::Quote(zone));
              r = std::to_string(list.m_listTimeZone.size());
              return true;
          }}},
        {"CDisplayController::SetGeneralData",
         {"[active=] [inactive=] [time=]", 0,
          [](const Call& c, std::string&) {
              auto* page = NS_SETTING::CDisplayController::GetInstance();
              DisplayGeneralData d;
              if (!page->GetGeneralData(&d)) return false;
              // The numbers are parsed into the local copy one after another. If the last one is
              // bad, the earlier ones are dropped with it, because nothing is stored until
              // SetGeneralData. The test is for an int alone, not for the range of a level or a
              // time.
              if ((c.Has("active") && !Int(c.fields.at("active"), d.m_nActiveLevel)) ||
                  (c.Has("inactive") && !Int(c.fields.at("inactive"), d.m_nInactiveLevel)) ||
                  (c.Has("time") && !Int(c.fields.at("time"), d.m_nBacklightTime)))
                  return false;
              page->SetGeneralData(d);
              return true;
          },
          0, false, {"active", "inactive", "time"}}},
        {"CLanguageController::SetCurrentLanguage",
         {"text=", 0, [](const Call& c, std::string&) {
              NS_SETTING::CLanguageController::GetInstance()->SetCurrentLanguage(c.text);
              return true;
          }}},
        {"CLanguageController::GetCurrentLanguage",
         {"", 0, [](const Call&, std::string& r) {
              r = NS_SETTING::CLanguageController::GetInstance()->GetCurrentLanguage();
              return true;
          }, 0, true}},
        {"CDssKeyController::SetDssKeyDataById",
         {"KEY SET MODULE [type=] [event=] [value=] [line=] [label=]", 3, SetDssKey, 0, false,
          {"type", "event", "value", "line", "label"}}},
        {"CSetPasswordController::SetPassword",
         {"USER old= new=", 1,
          [](const Call& c, std::string& r) {
              // Starts from an empty record instead of a stored one, so a missing old= or new= is
              // not filled in from the present password.
              PasswordData d;
              Text(c, "old", d.m_strOldPassword);
              Text(c, "new", d.m_strNewPassword);
              // Gives "1" or "0" as the controller decides. A refused password is thus a result
              // the script can look at, not a failed line.
              r = Bool(NS_SETTING::CSetPasswordController::GetInstance()->SetPassword(c.words[0], d));
              return true;
          },
          0, false, {"old", "new"}}},
        {"CPhoneLockController::SetPhoneLockData",
         {"N", 1, [](const Call& c, std::string&) {
              // Nothing is loaded first: N sets the lock type, and anything else in the record
              // goes out with its default value.
              PhoneLockData d;
              if (!Int(c.words[0], d.m_eLockType)) return false;
              NS_SETTING::CPhoneLockController::GetInstance()->SetPhoneLockData(d);
              return true;
          }}},
        {"CBroadSoftDirectoryController::SetBroadSoftDataByAccountId",
         {"N [name=] [server=] [port=] [user=] [password=]", 1,
          [](const Call& c, std::string&) {
              int index;
              if (!Int(c.words[0], index)) return false;
              auto* page = NS_SETTING::CBroadSoftDirectoryController::GetInstance();
              BroadSoftDirectoryData d;
              // Loaded by the same index that is written below, so fields the line leaves out go
              // back unchanged.
              page->GetBroadSoftDataByAccountId(&d, index);
              // name= is the call command's own field.
              if (!c.name.empty()) d.m_strDisplayName = c.name;
              Text(c, "server", d.m_strServer);
              Text(c, "port", d.m_strPort);
              Text(c, "user", d.m_strUserName);
              Text(c, "password", d.m_strPassword);
              page->SetBroadSoftDataByAccountId(index, d);
              return true;
          },
          0, false, {"server", "port", "user", "password"}}},
        {"CAutoProvisionController::BeginAutoProvision",
         {"", 0, [](const Call&, std::string& r) {
              // Reports what the controller returns for the start of provisioning; the row itself
              // does not wait for it to finish.
              r = Bool(NS_SETTING::CAutoProvisionController::GetInstance()->BeginAutoProvision());
              return true;
          }}},
    });
}

}  // namespace hostapp
