// Readers of what the SIP stack hands call control as message extra data:
// texts, the caller's record, a party record, the media block and the
// make-call request. Each reads only within the size it is given, keeps no
// state and touches nothing else, so a handler reads extra data only
// through them.
#pragma once

#include <cstring>
#include <string>

#include "msgdefs/sip_records.h"
#include "msgdefs/voice_param.h"

namespace talk_sip {

// Extra data as text: up to the first NUL inside the size, or the whole size;
// empty when there is none.
std::string ExtraText(const void* data, int size);

// The caller's record of an incoming or replaced call: a zero-filled copy of
// what was sent, every text terminated within its field. False (out zeroed)
// when the data is shorter than the party.
bool ReadCallerRecord(const void* data, int size, sipua_ext_user_info_t& out);

// A party record (forwarded, callee id, replaced): a copy whose texts end
// within their fields. False (out untouched) when shorter than the record.
bool ReadParty(const void* data, int size, sipua_user_info_t& out);

// A media block counts only whole; it is copied because extra data need not
// be aligned. False (out untouched) otherwise.
bool ReadMediaBlock(const void* data, int size, VOICE_PARAM& out);

// The make-call request's text, split by its kind (lParam): 2 carries
// "&local_number=", 0 "&specify_number=", each only with both parts present.
// The target is then split into user and server at its first "@", after an
// optional "sip:". Texts are kept whole: one cut to a buffer would dial
// another party.
struct MakeCallRequest {
    std::string text, target, localNumber, specifyNumber, user, server;
};
void ReadMakeCall(const void* data, int size, int kind, MakeCallRequest& out);

}  // namespace talk_sip

// The caller's record read from extra data (see ReadCallerRecord).
struct CallerRecord {
    sipua_ext_user_info_t rec;
    bool valid = false;

    CallerRecord() { std::memset(&rec, 0, sizeof rec); }
    CallerRecord(const void* data, int size) { Load(data, size); }
    void Load(const void* data, int size) { valid = talk_sip::ReadCallerRecord(data, size, rec); }
    bool Valid() const { return valid; }
};
