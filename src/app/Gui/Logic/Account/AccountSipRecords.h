// Readers of what the SIP stack hands the accounts: message extra data and
// the party record. Each reads only within the size it is given, keeps no
// state and touches nothing else, so a handler reads extra data only
// through them.
#pragma once

#include <cstddef>
#include <string>

struct sipua_user_info_t;

namespace account_sip {

// Extra data as text: up to the first NUL inside the size, or the whole
// size. False (out untouched) when there is none.
bool ExtraText(const void* data, int size, std::string& out);

// The read count of a new-voice-mail report: its extra data is two 32-bit
// words, the second the read count. 0 when the data is shorter.
unsigned VoiceMailReadCount(const void* data, int size);

// A registration failure report, <info failid="%d" failreason="%[^"]"/>
// with any run of blanks where the format has one: the number goes to id
// (kept when the text does not start with the pattern; clamped to int), the
// reason, at most 255 bytes, to reason (empty when there is none).
void ReadFailInfo(const char* text, int& id, std::string& reason);

// A text field of a SIP stack record: up to its NUL, or the whole field.
std::string FieldText(const char* field, size_t fieldSize);
// The party's user name and server, each read only inside its field.
std::string PartyUser(const sipua_user_info_t& info);
std::string PartyServer(const sipua_user_info_t& info);

}  // namespace account_sip
