// Controls of the test doubles: what they answer. Every call is recorded as a
// "logic" event.
#pragma once

#include <string>

#include "DssKey/dsskey_api.h"

namespace doubles {
// ActionUR_SendUrlAndData / ActionUR_SendUrl answer this (default 1).
void SetActionUrlResult(int result);

// CommonUnits_Hide2Real turns `from` into `to`; unmapped paths stay unchanged.
void SetHide2Real(const std::string& from, const std::string& to);
// dsskey_EHSCtrl answers this (default 0).
void SetEHSCtrlResult(int result);

// The directory's contacts: local (name, photo, ring), remote and BroadSoft
// phonebook names, blacklist. Photos default to the default contact image.
struct Contact {
    std::string name, image, ring;
};
void SetContact(const std::string& number, const Contact& contact);
void SetRemoteContact(const std::string& number, const std::string& name);
void SetBstContact(const std::string& number, const std::string& name);
void SetBlackContact(const std::string& number);

// DSS keys by absolute index (0 to 29 the phone's line keys); the double owns
// them until the next reset. Every virtual call on one is recorded.
CDssKeyLine* AddLineKey(int index, int account);
CDssKeyBindSession* AddBindKey(int index, DssKey_Type type, const std::string& value, int account);
void RemoveDssKey(int index);
void SetNeedUpdateBlfList(bool need);

// Common units, settings: the remote-control gate lets everything through by
// default; no emergency numbers; no unread messages.
void SetAccessAllowed(bool allowed);
void SetEmergencyNumber(const std::string& number);
void SetIncomingEmergency(const std::string& number);
void SetAccountUnread(int count);
// The auto-provisioning code CAutoPCodePaser matches (none by default).
void SetAutoProvisionCode(const std::string& code);

// Shared call appearance: the first free appearance of every account (default
// 0, none free) and whether an appearance must be seized first (default yes).
void SetSCAFreeIndex(int index);
void SetSCANeedSeize(bool need);
}  // namespace doubles
