// Free helpers of call control: timers, key classes, number clean-up and SIP
// targets, password-dial masking, failure texts, media records, ids and ticks.
#pragma once

#include <cstdint>
#include <string>

#include "msgdefs/voice_param.h"
#include "rir/rir_msg.h"

// Timer members: the interval in ms while running, -1 stopped; the member's
// address is the thread-timer id.
void SetTimer(int& timer);
bool CancelTimer(int& timer);
// The timer id of a member, as the host delivers it in TM_TIMER's wParam.
inline UINT_PTR TimerId(const int& timer) { return (UINT_PTR)&timer; }

// seconds * 1000 + offsetMs in 64 bits, clamped to the int range.
int SecondsToTimerMs(long long seconds, int offsetMs);
// "NormalRefuseCode", "DNDRefuseCode" or "FWDRefuseCode", guarded against
// values the SIP stack would read as "forwarded" or "rings".
int GetRefuseCode(const char* key);

bool IsAllDigit(const char* text);
// The dial-pad characters '0' to '9', '*', '#' and 'A' to 'D'.
bool IsDigitKey(int key);
bool IsSendDigitKey(int key);
void ReplaceChar(std::string& text, char from, char to);
void ReplaceSubString(std::string& text, const std::string& from, const std::string& to);
// Removes the characters of "CallNumFilter".
void RemoveInvalidChar(std::string& number);
// The number with its password digits masked (for display and logs).
std::string HidePSW(const std::string& number);
// The same for a SIP target: the user part of "sip:USER@..." masked.
std::string HidePSWInTarget(const std::string& target);
// "[sip:]USER@HOST" as sscanf's "%[^@]@%s" reads it, of any length: 0 without
// a user, 1 with the user only, 2 with both (the host ends at a blank).
int ReadUserAtHost(const std::string& text, std::string& user, std::string& host);
std::string FormatSIPNumber(const std::string& number, const std::string& server);
// The parts of a URI; what is not found is left as it was.
int GetSipInfoFromURI(const std::string& uri, std::string& user, std::string& server);
bool IsValidIP(const char* text);
bool IsChannelKeyToExit(int key);
std::string GetDigitKeyString(int key);
std::string GetCodeShowInfo(msgObject& msg);

enum CODEC_TYPE { CODEC_TYPE_ALL = 1, CODEC_TYPE_AUDIO = 2, CODEC_TYPE_VIDEO = 3, CODEC_TYPE_VIDEO_ONE_SIDE = 4 };
bool VoiceParamCompare(const VOICE_PARAM* a, const VOICE_PARAM* b);
int NegotiationParamCodec(const VOICE_PARAM* local, const VOICE_PARAM* remote, CODEC_TYPE kind);
void PrintVoice(const VOICE_PARAM* param);

// A new call id, 1 to 2147483647, never one a live call record holds.
int GetRand();
// Starts the draws of GetRand again from a seed (a run that must repeat).
void SeedRand(unsigned seed);
// Packed local date and time: yy<<26 | month<<22 | day<<17 | h<<12 | m<<6 | s.
int64_t GetCurrentTick();
