// Free helpers of call control.
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/talk_ui.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"
#include "SipRecords.h"
#include "talk_log.h"
#include "talk_utility.h"

// Gives call control its small building blocks: timer values, key tests, number clean-up and
// masking, SIP address splitting, codec comparison, media logging, call ids and a packed clock
// value. Filters, masks and refuse codes read the config on each call and keep no copy of a
// setting here. Number handling runs in layers: an address is split into user and host, the user
// is filtered as UTF-16 and the parts are joined again. The random engine behind the call ids is
// the one piece of state that lasts between calls.
void SetTimer(int& timer) {
    if (timer <= 0) timer = 1;
    timerSetThreadTimer(TimerId(timer), timer);
}

// The value -1 marks a timer as not running, so a second cancel returns false and kills nothing.
bool CancelTimer(int& timer) {
    if (timer == -1) return false;
    timer = -1;
    timerKillThreadTimer(TimerId(timer));
    return true;
}

// Clamps to the int range instead of wrapping. 2147483 s with an offset of 647 gives exactly
// INT_MAX; an offset of 648 is already cut back to it.
int SecondsToTimerMs(long long seconds, int offsetMs) {
    // Beyond these bounds the product leaves the int range whatever the offset.
    const long long bound = 4LL * INT_MAX / 1000;
    // The bound is 8589934 s, about four times INT_MAX in ms. Past it even the most negative
    // offset cannot bring the sum back into range, and the early return keeps the multiplication
    // below from overflowing for huge inputs.
    if (seconds > bound) return INT_MAX;
    if (seconds < -bound) return INT_MIN;
    long long ms = seconds * 1000 + offsetMs;
    if (ms > INT_MAX) return INT_MAX;
    if (ms < INT_MIN) return INT_MIN;
    return (int)ms;
}

// Returns the configured code if it is in range, else a default for the key. The ranges differ: a
// forward may answer with 300 to 699, the other keys with 400 to 699.
int GetRefuseCode(const char* key) {
    int value = configParser_GetConfigInt(key);
    int code = value;
    if (strcmp(key, "FWDRefuseCode") == 0) {
        // Zero passes through for the forward key alone, with no warning. For the other keys 0 is
        // out of range and becomes 480 or 486.
        if (value != 0 && (value < 300 || value > 699)) code = 302;
    } else if (value < 400 || value > 699) {
        code = strcmp(key, "DNDRefuseCode") == 0 ? 480 : 486;
    }
    if (code != value) TALK_WARNING("%s %d is no refuse code, using %d\n", key, value, code);
    return code;
}

// Null and empty text both count as all digits, so a caller that needs at least one digit must
// test for that itself.
bool IsAllDigit(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

bool IsDigitKey(int key) {
    return (key >= '0' && key <= '9') || key == '*' || key == '#' || (key >= 'A' && key <= 'D');
}

// One setting picks the send key: 1 for '#', 2 for '*'. With any other value neither key sends.
bool IsSendDigitKey(int key) {
    int sw = configParser_GetConfigInt("KeyAsSendSwitch");
    return (sw == 1 && key == '#') || (sw == 2 && key == '*');
}

void ReplaceChar(std::string& text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
}

// Replaces from left to right without overlap: "aaa" with "aa" replaced by "b" becomes "ba".
void ReplaceSubString(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern is found at every position, so the loop would never end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skips the inserted text. Without this, replacing "a" by "aa" would keep finding its own
        // output.
        pos += to.size();
    }
}

namespace {
// UTF-8 to UTF-16 code units; a broken sequence gives its bytes one by one.
std::u16string ToUtf16(const std::string& in) {
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        unsigned char c = (unsigned char)in[i];
        unsigned cp = c;
        // Bytes below 0xC2 keep length 1 and stand for their own value: ASCII, stray continuation
        // bytes, and 0xC0 and 0xC1, which could only start an overlong form.
        size_t len = 1;
        if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else if (c >= 0xE0) len = 3, cp = c & 0x0F;
        else if (c >= 0xC2 && c < 0xE0) len = 2, cp = c & 0x1F;
        if (len > 1) {
            // A sequence cut off by the end of the text fails here, before the loop could read
            // past it.
            bool ok = i + len <= n;
            for (size_t k = 1; ok && k < len; ++k) {
                unsigned char d = (unsigned char)in[i + k];
                ok = (d & 0xC0) == 0x80;
                cp = (cp << 6) | (d & 0x3F);
            }
            // Falls back to the lead byte alone, so the bytes after it are looked at again as
            // possible starts. The range test catches sequences such as F4 90 80 80, which decodes
            // to 0x110000.
            if (!ok || cp > 0x10FFFF) len = 1, cp = c;
        }
        // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D
        // give D83D and lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back((char16_t)(0xD800 + (cp >> 10)));
            out.push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back((char16_t)cp);
        }
        i += len;
    }
    return out;
}

// Picks the shortest form for the value, with six payload bits in each byte after the first.
// U+20AC needs three bytes: E2 82 AC.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back((char)cp);
    } else if (cp < 0x800) {
        out.push_back((char)(0xC0 | (cp >> 6)));
        out.push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back((char)(0xE0 | (cp >> 12)));
        out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        out.push_back((char)(0xF0 | (cp >> 18)));
        out.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (cp & 0x3F)));
    }
}

std::string ToUtf8(const std::u16string& in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned cp = in[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
            // Reverses the split made in ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The low half is consumed with it, hence the extra step of the index.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, cp);
    }
    return out;
}
}  // namespace

// Treats the configured filter as a set of characters to drop, not as a pattern. With the filter
// "-()" the number "(05)12-34" becomes "051234". The text may end up empty; with no filter set it
// stays untouched.
void RemoveInvalidChar(std::string& number) {
    std::string filter = configParser_GetConfigString("CallNumFilter");
    if (number.empty() || filter.empty()) return;
    std::u16string f = ToUtf16(filter), n = ToUtf16(number), kept;
    kept.reserve(n.size());
    for (char16_t c : n)
        if (f.find(c) == std::u16string::npos) kept.push_back(c);
    number = ToUtf8(kept);
}

// Masks the digits that follow the password prefix and leaves the prefix and the rest readable.
// With prefix "*9" and length 4, "*91234567" becomes "*9****567". The result is a copy, so the
// number passed in can still be dialled.
std::string HidePSW(const std::string& number) {
    std::string prefix = configParser_GetConfigString("PSWDialPrefix");
    if (configParser_GetConfigInt("EnablePSWDial") == 0 || number.empty() || number.size() < prefix.size())
        return number;
    std::string out = number;
    if (!prefix.empty() && number.compare(0, prefix.size(), prefix) == 0) {
        int length = configParser_GetConfigInt("PSWDialLength");
        // A zero or negative length masks nothing; the loop also stops at the end of a number
        // shorter than the length.
        size_t count = length > 0 ? (size_t)length : 0;
        for (size_t i = prefix.size(); i < out.size() && count > 0; ++i, --count) out[i] = '*';
    }
    return out;
}

// The prefix test in HidePSW looks at the start of the text, so the scheme is taken off first and
// the host put back unmasked afterwards.
std::string HidePSWInTarget(const std::string& target) {
    if (target.compare(0, 4, "sip:") != 0) return HidePSW(target);
    size_t at = target.find('@', 4);
    std::string user = target.substr(4, at == std::string::npos ? std::string::npos : at - 4);
    return "sip:" + HidePSW(user) + (at == std::string::npos ? std::string() : target.substr(at));
}

// Returns how many parts were read: 0 without a user, 1 for a user alone, 2 for both. The user is
// overwritten in each case, the host only when the result is 2. "sip:100@ pbx x" gives user "100"
// and host "pbx", since the host runs from the first non-blank to the next blank.
int ReadUserAtHost(const std::string& text, std::string& user, std::string& host) {
    size_t start = text.compare(0, 4, "sip:") == 0 ? 4 : 0;
    size_t at = text.find('@', start);
    user = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (user.empty()) return 0;
    if (at == std::string::npos) return 1;
    size_t from = text.find_first_not_of(" \t\r\n\v\f", at + 1);
    if (from == std::string::npos) return 1;
    size_t to = text.find_first_of(" \t\r\n\v\f", from);
    host = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    return 2;
}

// An address that names its own host keeps it and ignores the server argument. The filter is
// applied to the user part, not to the host.
std::string FormatSIPNumber(const std::string& number, const std::string& server) {
    std::string user, host;
    if (ReadUserAtHost(number, user, host) == 2) {
        ReplaceChar(host, '*', '.');
        RemoveInvalidChar(user);
        return "sip:" + user + "@" + host;
    }
    // With no server to add, the number goes back as it came, without the filter.
    if (server.empty()) return number;
    std::string n = number;
    RemoveInvalidChar(n);
    return "sip:" + n + "@" + server;
}

int GetSipInfoFromURI(const std::string& uri, std::string& user, std::string& server) {
    size_t start = uri.compare(0, 4, "sip:") == 0 ? 4 : 0;
    if (uri.find('@', start) == std::string::npos) {
        user = uri.substr(start);
        return 1;
    }
    // ReadUserAtHost overwrites its user argument even when it returns 0. Going through locals
    // leaves the caller's strings as they were for each part not found.
    std::string u, h;
    int parts = ReadUserAtHost(uri.substr(start), u, h);
    if (parts >= 1) user = u;
    if (parts == 2) server = h;
    return parts;
}

bool IsValidIP(const char* text) { return text && netIsValidIP(text); }

// Tells whether a channel key means that the last audio path was closed, so that the call should
// end. It reads the voice module's present state, so the result depends on when it is called.
bool IsChannelKeyToExit(int key) {
    switch (key) {
        case VOICE_KEY_HANDFREE:
            return !voice_GetHandfreeStatus() && !voice_GetHandsetStatus();
        // Going on hook does not end a call that runs on the headset, nor one in call centre mode.
        case VOICE_KEY_ONHOOK:
            if (voice_IsCallCenterMode()) return false;
            return !voice_GetHandfreeStatus() && !voice_GetHandsetStatus() &&
                   voice_GetCurrentChannel() != CHANNEL_HEADSET;
        case VOICE_KEY_EHS_CLOSE:
            return !voice_IsCallCenterMode() && voice_GetCurrentChannel() == CHANNEL_HEADSET;
        default:
            return false;
    }
}

std::string GetDigitKeyString(int key) {
    return talkUI_GetInputChar(configParser_GetConfigString("DialingIMEName"), key);
}

// A configured text replaces the message's own text for code 403 alone; other codes show what came
// with the message.
std::string GetCodeShowInfo(msgObject& msg) {
    std::string info = configParser_GetConfigString("Code403Info");
    if (msg.lParam == 403 && !info.empty()) return info;
    return talk_sip::ExtraText(msg.GetExtraData(), msg.GetExtraSize());
}

// Compares raw bytes, so what lies behind a text's terminator counts too. Two blocks match
// reliably only if one is a full copy of the other or both were filled the same way. Null equals
// nothing, not even null.
bool VoiceParamCompare(const VOICE_PARAM* a, const VOICE_PARAM* b) {
    return a && b && memcmp(a, b, 1120) == 0;
}

namespace {
bool HasAudio(const VOICE_PARAM* p) { return p->iAudioRemotePort != 0 || p->iAudioLocalPort != 0; }
bool HasVideo(const VOICE_PARAM* p) { return p->iVideoRemotePort != 0 || p->iVideoLocalPort != 0; }
// The limit covers names that fill all 16 bytes and have no terminator.
bool SameName(const char (&a)[16], const char (&b)[16]) { return strncmp(a, b, sizeof a) == 0; }

// Returns 2 when payload numbers and codec names agree in both directions, else 0. Decode is
// compared with decode and encode with encode, not crosswise.
int AudioAnswer(const VOICE_PARAM* l, const VOICE_PARAM* r) {
    if (!HasAudio(l) || !HasAudio(r)) return 0;
    bool same = l->iAudioDecodePayload == r->iAudioDecodePayload &&
                SameName(l->szAudioDecodeCodec, r->szAudioDecodeCodec) &&
                l->iAudioEncodePayload == r->iAudioEncodePayload &&
                SameName(l->szAudioEncodeCodec, r->szAudioEncodeCodec);
    return same ? 2 : 0;
}

// Returns 3 for the same video codecs, 4 when just one side has video, and 0 when the codecs
// differ or neither side has video.
int VideoAnswer(const VOICE_PARAM* l, const VOICE_PARAM* r) {
    bool lv = HasVideo(l), rv = HasVideo(r);
    if (lv && rv) {
        bool same = l->iVideoDecodePayload == r->iVideoDecodePayload &&
                    SameName(l->szVideoDecodeCodec, r->szVideoDecodeCodec) &&
                    l->iVideoEncodePayload == r->iVideoEncodePayload &&
                    SameName(l->szVideoEncodeCodec, r->szVideoEncodeCodec);
        return same ? 3 : 0;
    }
    return lv || rv ? 4 : 0;
}
}  // namespace

int NegotiationParamCodec(const VOICE_PARAM* local, const VOICE_PARAM* remote, CODEC_TYPE kind) {
    if (!local || !remote) return 0;
    switch (kind) {
        case CODEC_TYPE_AUDIO:
            return AudioAnswer(local, remote);
        case CODEC_TYPE_VIDEO:
            return VideoAnswer(local, remote);
        case CODEC_TYPE_ALL: {
            int audio = AudioAnswer(local, remote);
            // Audio has to match before video is looked at. A video result of 3 or 4 then replaces
            // the 2; a video result of 0 leaves it at 2.
            if (audio != 2) return audio;
            int video = VideoAnswer(local, remote);
            return video != 0 ? video : 2;
        }
        default:
            return 0;
    }
}

namespace {
// A fixed text field, read within its size.
std::string Field(const char* data, size_t size) { return std::string(data, strnlen(data, size)); }
// SRTP options carry key material: only whether one is set is logged.
const char* OnOff(const char* data, size_t size) { return strnlen(data, size) ? "on" : "off"; }
}  // namespace

// Expects a pointer named p and a true array field, as sizeof sets the read limit. The temporary
// string lives until the end of the full expression, so use the macro only as a call argument.
#define TEXT(f) Field(p->f, sizeof p->f).c_str()
#define SRTP(f) OnOff(p->f, sizeof p->f)
void PrintVoice(const VOICE_PARAM* p) {
    if (!p) {
        rirWarningMessage(0, "CommonFunctions", __LINE__, "pTalkParam != NULL");
        return;
    }
    TALK_INFO("Voice Param:\n");
    TALK_INFO("DTMF Payload:%d\n", (int)p->iDtmfPayload);
    TALK_INFO("Local IP Address:%s\n", TEXT(szLocalIP));
    TALK_INFO("Audio Param\n");
    TALK_INFO("Audio Remote IP Address:%s\n", TEXT(szAudioRemoteIP));
    TALK_INFO("Audio Local Port:%d\n", (int)p->iAudioLocalPort);
    TALK_INFO("Audio Local Bandwidth:%d\n", (int)p->iAudioLocalBandwidth);
    TALK_INFO("Audio Local RTCP Port:%d\n", (int)p->iAudioLocalRtcpPort);
    TALK_INFO("Audio Remote Port:%d\n", (int)p->iAudioRemotePort);
    TALK_INFO("Audio Remote Bandwidth:%d\n", (int)p->iAudioRemoteBandwidth);
    TALK_INFO("Audio Remote RTCP Port:%d\n", (int)p->iAudioRemoteRtcpPort);
    TALK_INFO("Audio Codec Rate:%d\n", (int)p->iAudioCodecRate);
    TALK_INFO("Audio Dec Codec Payload:%d\n", (int)p->iAudioDecodePayload);
    TALK_INFO("Audio Dec Codec Name:%s\n", TEXT(szAudioDecodeCodec));
    TALK_INFO("Audio Dec Codec Para:%s\n", TEXT(szAudioDecodeParam));
    TALK_INFO("Audio Enc Codec Payload:%d\n", (int)p->iAudioEncodePayload);
    TALK_INFO("Audio Enc Codec Name:%s\n", TEXT(szAudioEncodeCodec));
    TALK_INFO("Audio Enc Codec Para:%s\n", TEXT(szAudioEncodeParam));
    TALK_INFO("Audio SRTP Encode Option:(%s)\n", SRTP(szAudioSrtpEncode));
    TALK_INFO("Audio SRTP Decode Option:(%s)\n", SRTP(szAudioSrtpDecode));
    TALK_INFO("Audio Send Recv:%d\n", (int)p->iAudioSendRecvMode);
    TALK_INFO("Video Param\n");
    TALK_INFO("Video Remote IP Address:%s\n", TEXT(szVideoRemoteIP));
    TALK_INFO("Video Local Port:%d\n", (int)p->iVideoLocalPort);
    TALK_INFO("Video Local Bandwidth:%d\n", (int)p->iVideoLocalBandwidth);
    TALK_INFO("Video Local RTCP Port:%d\n", (int)p->iVideoLocalRtcpPort);
    TALK_INFO("Video Remote Port:%d\n", (int)p->iVideoRemotePort);
    TALK_INFO("Video Remote Bandwidth:%d\n", (int)p->iVideoRemoteBandwidth);
    TALK_INFO("Video Remote RTCP Port:%d\n", (int)p->iVideoRemoteRtcpPort);
    TALK_INFO("Video Local xPos:%d\n", (int)p->rcVideoLocal.x);
    TALK_INFO("Video Local yPos:%d\n", (int)p->rcVideoLocal.y);
    TALK_INFO("Video Local Width:%d\n", (int)p->rcVideoLocal.width);
    TALK_INFO("Video Local Height:%d\n", (int)p->rcVideoLocal.height);
    TALK_INFO("Video Remote xPos:%d\n", (int)p->rcVideoRemote.x);
    TALK_INFO("Video Remote yPos:%d\n", (int)p->rcVideoRemote.y);
    TALK_INFO("Video Remote Width:%d\n", (int)p->rcVideoRemote.width);
    TALK_INFO("Video Remote Height:%d\n", (int)p->rcVideoRemote.height);
    TALK_INFO("Video Codec Rate:%d\n", (int)p->iVideoCodecRate);
    TALK_INFO("Video Dec Codec Payload:%d\n", (int)p->iVideoDecodePayload);
    TALK_INFO("Video Dec Codec Name:%s\n", TEXT(szVideoDecodeCodec));
    TALK_INFO("Video Dec Codec Para:%s\n", TEXT(szVideoDecodeParam));
    TALK_INFO("Video Enc Codec Payload:%d\n", (int)p->iVideoEncodePayload);
    TALK_INFO("Video Enc Codec Name:%s\n", TEXT(szVideoEncodeCodec));
    TALK_INFO("Video Enc Codec Para:%s\n", TEXT(szVideoEncodeParam));
    TALK_INFO("Video SRTP Encode Option:(%s)\n", SRTP(szVideoSrtpEncode));
    TALK_INFO("Video SRTP Decode Option:(%s)\n", SRTP(szVideoSrtpDecode));
    TALK_INFO("Video Send Recv:%d\n", (int)p->iVideoSendRecvMode);
}
#undef TEXT
#undef SRTP

namespace {
std::mt19937& Generator() {
    // Seeded once: a reseed per call would give one id per instant.
    static std::mt19937 gen([] {
        // Microseconds stay below 1000000, so the factor 1000003 keeps the sums of different
        // seconds apart before any wraparound.
        struct timeval tv = {};
        plat_time::GetTimeOfDay(&tv);
        return (std::mt19937::result_type)((unsigned long)tv.tv_sec * 1000003UL + (unsigned long)tv.tv_usec);
    }());
    return gen;
}
}  // namespace

bool IsCallIdInUse(int callId);

// Restarts the shared engine: the same seed gives the same sequence of draws, for instance in a
// repeatable run.
void SeedRand(unsigned seed) { Generator().seed(seed); }

// Draws from 1 to INT_MAX, so an id is never 0 or negative, and draws again while the id is taken.
// The id is not reserved: it has to be in use before the next draw for the test to see it.
int GetRand() {
    std::uniform_int_distribution<int> draw(1, INT_MAX);
    int id;
    do id = draw(Generator());
    while (IsCallIdInUse(id));
    return id;
}

// Packs local date and time into bit fields: seconds from bit 0, minutes 6, hours 12, day 17,
// month 22, year 26. 2024-01-02 03:04:05 gives 1615081733. Differences are not seconds: from
// 10:00:59 to 10:01:00 the value grows by 5. Returns 0 if the time cannot be converted.
int64_t GetCurrentTick() {
    time_t now = netGetLocalTime();
    struct tm t = {};
    if (!plat_time::LocalTime(&now, &t)) return 0;
    // Summed unsigned: from 2032 on the year's bits reach the sign bit.
    uint32_t v = (uint32_t)(t.tm_year % 100) * (1u << 26) + (uint32_t)(t.tm_mon + 1) * (1u << 22) +
                 (uint32_t)t.tm_mday * (1u << 17) + (uint32_t)t.tm_hour * (1u << 12) + (uint32_t)t.tm_min * (1u << 6) +
                 (uint32_t)t.tm_sec;
    return (int64_t)(int32_t)v;
}
