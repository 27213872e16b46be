// Call control's free helpers.
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "host/clock.h"
#include "SipRecords.h"
#include "host_test.h"
#include "talk_utility.h"

using host::testkit::CountSeen;
using host::testkit::HostTest;

namespace {
class TalkUtilityTest : public HostTest {};

VOICE_PARAM Media(int audioPort, int videoPort) {
    VOICE_PARAM p;
    memset(&p, 0, sizeof p);
    p.iAudioLocalPort = audioPort;
    p.iVideoRemotePort = videoPort;
    p.iAudioEncodePayload = p.iAudioDecodePayload = 8;
    strcpy(p.szAudioEncodeCodec, "PCMA");
    strcpy(p.szAudioDecodeCodec, "PCMA");
    p.iVideoEncodePayload = p.iVideoDecodePayload = 99;
    strcpy(p.szVideoEncodeCodec, "H264");
    strcpy(p.szVideoDecodeCodec, "H264");
    return p;
}
}  // namespace

TEST_F(TalkUtilityTest, SipTargetsAreCleanedAndCompleted) {
    configParser_SetConfigString("CallNumFilter", "- ");
    struct Row {
        const char* number;
        const char* server;
        const char* target;
    } rows[] = {
        {"0 12-34", "pbx.example", "sip:01234@pbx.example"},
        {"bob-1@10.0.0.1", "", "sip:bob1@10.0.0.1"},
        {"sip:alice@10*0*0*1", "pbx.example", "sip:alice@10.0.0.1"},
        {"123*1", "", "123*1"},  // nothing to complete it with: unchanged, not cleaned
        {"1 2", "", "1 2"},
        {"", "pbx.example", "sip:@pbx.example"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.target, FormatSIPNumber(r.number, r.server)) << r.number;
}

TEST_F(TalkUtilityTest, LongNumbersStayWholeInTargetsAndURIs) {
    const std::string number(300, '7');
    EXPECT_EQ("sip:" + number + "@10.0.0.1", FormatSIPNumber("sip:" + number + "@10*0*0*1", "pbx.example"));
    EXPECT_EQ("sip:" + number + "@pbx.example", FormatSIPNumber(number, "pbx.example"));
    struct Row {
        std::string uri;
        int parts;
        std::string user, server;
    } rows[] = {
        {"sip:" + number + "@far.example", 2, number, "far.example"},
        {number, 1, number, "kept"},
        {"sip:" + number + "@", 1, number, "kept"},
        {"@far.example", 0, "kept", "kept"},
    };
    for (const Row& r : rows) {
        std::string user = "kept", server = "kept";
        EXPECT_EQ(r.parts, GetSipInfoFromURI(r.uri, user, server)) << r.uri.substr(0, 12);
        EXPECT_EQ(r.user, user);
        EXPECT_EQ(r.server, server);
    }
}

TEST_F(TalkUtilityTest, NumberFilterWorksOnCharactersNotBytes) {
    struct Row {
        const char* filter;
        const char* number;
        const char* kept;
    } rows[] = {
        {"", "0 12-34", "0 12-34"},
        {"- ", "0 12-34", "01234"},
        // "é" is two bytes (C3 A9); "ü" shares its first byte and must survive.
        {"\xC3\xA9", "1\xC3\xA9" "2\xC3\xBC" "3", "12\xC3\xBC" "3"},
        {"\xF0\x9F\x93\x9E", "\xF0\x9F\x93\x9E" "100", "100"},
        {"x", "", ""},
    };
    for (const Row& r : rows) {
        configParser_SetConfigString("CallNumFilter", r.filter);
        std::string n = r.number;
        RemoveInvalidChar(n);
        EXPECT_EQ(r.kept, n) << "filter " << r.filter;
    }
}

TEST_F(TalkUtilityTest, PasswordDigitsAreMaskedInTheCopyOnly) {
    struct Row {
        int enable;
        const char* prefix;
        int length;
        const char* number;
        const char* shown;
    } rows[] = {
        {1, "9", 4, "912345678", "9****5678"},
        {1, "9", 4, "812345678", "812345678"},
        {1, "9", 4, "9", "9"},          // the prefix alone
        {1, "9", 4, "912", "9**"},      // fewer digits than the length
        {1, "", 4, "912345678", "912345678"},
        {0, "9", 4, "912345678", "912345678"},
        {1, "99", 4, "9", "9"},         // shorter than the prefix
        {1, "9", -3, "912", "912"},
    };
    for (const Row& r : rows) {
        configParser_SetConfigInt("EnablePSWDial", r.enable);
        configParser_SetConfigString("PSWDialPrefix", r.prefix);
        configParser_SetConfigInt("PSWDialLength", r.length);
        const std::string number = r.number;
        EXPECT_EQ(r.shown, HidePSW(number)) << r.number << " prefix " << r.prefix;
        EXPECT_EQ(r.number, number);
    }
}

TEST_F(TalkUtilityTest, CodecNegotiation) {
    VOICE_PARAM both = Media(5000, 6000), audio = Media(5000, 0), none = Media(0, 0);
    VOICE_PARAM otherAudio = both;
    strcpy(otherAudio.szAudioDecodeCodec, "PCMU");
    VOICE_PARAM otherVideo = both;
    otherVideo.iVideoEncodePayload = 100;
    struct Row {
        const VOICE_PARAM *local, *remote;
        int kind, answer;
    } rows[] = {
        {&both, &both, 2, 2},        {&both, &otherAudio, 2, 0}, {&none, &both, 2, 0},
        {&both, &both, 3, 3},        {&both, &otherVideo, 3, 0}, {&both, &audio, 3, 4},
        {&audio, &audio, 3, 0},      {&both, &both, 1, 3},       {&both, &audio, 1, 4},
        {&audio, &audio, 1, 2},      {&both, &otherAudio, 1, 0}, {&both, &otherVideo, 1, 2},
        {&both, &both, 4, 0},        {nullptr, &both, 1, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].answer, NegotiationParamCodec(rows[i].local, rows[i].remote, (CODEC_TYPE)rows[i].kind))
            << "row " << i;

    VOICE_PARAM tail = both;
    tail.szVideoSrtpDecode[99] = 'x';  // the last 4 bytes are not compared
    EXPECT_TRUE(VoiceParamCompare(&both, &tail));
    EXPECT_FALSE(VoiceParamCompare(&both, &otherVideo));
    EXPECT_FALSE(VoiceParamCompare(&both, nullptr));
}

TEST_F(TalkUtilityTest, FailureTextPrefers403InfoThenTheMessageText) {
    struct Row {
        const char* info;
        long code;
        const char* extra;  // null: none
        int size;
        const char* shown;
    } rows[] = {
        {"Not allowed", 403, "Forbidden", 10, "Not allowed"},
        {"", 403, "Forbidden", 10, "Forbidden"},
        {"Not allowed", 486, nullptr, 0, ""},
        {"Not allowed", 486, "Busy Here", 10, "Busy Here"},
        {"", 480, "Away!!", 4, "Away"},  // no NUL inside its size
    };
    for (const Row& r : rows) {
        configParser_SetConfigString("Code403Info", r.info);
        msgObject msg(0xA0010, 0, (LPARAM)r.code);
        if (r.extra) msg.SetExtra(r.extra, r.size);
        EXPECT_EQ(r.shown, GetCodeShowInfo(msg)) << r.code << " " << r.info;
    }
}

TEST_F(TalkUtilityTest, ChannelKeysThatHangUp) {
    voice_Init();
    host::RunUntilIdle();
    EXPECT_TRUE(IsChannelKeyToExit(VOICE_KEY_HANDFREE)) << "nothing open";
    EXPECT_TRUE(IsChannelKeyToExit(VOICE_KEY_ONHOOK));
    EXPECT_FALSE(IsChannelKeyToExit(VOICE_KEY_EHS_CLOSE)) << "not on the headset";
    EXPECT_FALSE(IsChannelKeyToExit(VOICE_KEY_OFFHOOK));
    voice_SwitchChannel(CHANNEL_HEADSET);
    host::RunUntilIdle();
    EXPECT_FALSE(IsChannelKeyToExit(VOICE_KEY_ONHOOK)) << "on the headset";
    EXPECT_TRUE(IsChannelKeyToExit(VOICE_KEY_EHS_CLOSE));
    EXPECT_FALSE(IsDigitKey('E'));
    EXPECT_FALSE(IsDigitKey('+'));
    EXPECT_TRUE(IsDigitKey('D'));
}

TEST_F(TalkUtilityTest, TickPacksLocalTimeAndKeepsItsSignAfter2032) {
    host::SetTimeZoneOffset(3600);
    struct Row {
        time_t utc;
        int64_t tick;
    } rows[] = {
        {1939972496, 2108597176},   // 2031-06-23 09:14:56 UTC, 10:14:56 local
        {1988244245, -2075905787},  // 2033-01-02 02:04:05 UTC, 03:04:05 local
    };
    for (const Row& r : rows) {
        host::SetWallTime(r.utc);
        EXPECT_EQ(r.tick, GetCurrentTick()) << r.utc;
    }
}

TEST_F(TalkUtilityTest, TimerIntervalsAreClampedToInt) {
    struct Row {
        long long seconds;
        int offset;
        int ms;
    } rows[] = {
        {0, 0, 0},
        {5, 1, 5001},
        {3, -499, 2501},
        {-5, 1, -4999},
        {2147483, 647, INT_MAX},
        {2147483, 648, INT_MAX},
        {-2147483, -648, INT_MIN},
        {-2147483, -649, INT_MIN},
        {4294968, 0, INT_MAX},
        {LLONG_MAX, INT_MAX, INT_MAX},
        {LLONG_MIN, INT_MIN, INT_MIN},
    };
    for (const Row& r : rows) EXPECT_EQ(r.ms, SecondsToTimerMs(r.seconds, r.offset)) << r.seconds << " " << r.offset;
}

TEST_F(TalkUtilityTest, RefuseCodesAreGuarded) {
    const int values[] = {0, 1, 299, 300, 399, 400, 699, 700};
    struct Row {
        const char* key;
        int codes[8];
    } rows[] = {
        {"NormalRefuseCode", {486, 486, 486, 486, 486, 400, 699, 486}},
        {"DNDRefuseCode", {480, 480, 480, 480, 480, 400, 699, 480}},
        {"FWDRefuseCode", {0, 302, 302, 300, 399, 400, 699, 302}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.key[0] == 'F' ? 302 : r.key[0] == 'D' ? 480 : 486, GetRefuseCode(r.key)) << "default";
        for (int i = 0; i < 8; ++i) {
            configParser_SetConfigInt(r.key, values[i]);
            uint64_t mark = host::Mark();
            EXPECT_EQ(r.codes[i], GetRefuseCode(r.key)) << r.key << " " << values[i];
            EXPECT_EQ(r.codes[i] != values[i] ? 1 : 0, CountSeen("log 3 4 \"*is no refuse code*\"", mark)) << values[i];
        }
    }
}

TEST_F(TalkUtilityTest, TimerMembers) {
    int timer = -1;
    SetTimer(timer);
    EXPECT_EQ(1, timer);
    EXPECT_TRUE(CancelTimer(timer));
    EXPECT_EQ(-1, timer);
    EXPECT_FALSE(CancelTimer(timer));
}

TEST_F(TalkUtilityTest, IdsDrawnAtOneInstantDiffer) {
    std::set<int> ids;
    for (int i = 0; i < 200; ++i) {
        int id = GetRand();
        EXPECT_GE(id, 1);
        ids.insert(id);
    }
    EXPECT_EQ(200u, ids.size());
}

TEST_F(TalkUtilityTest, ASeedRepeatsTheDraws) {
    SeedRand(7);
    int first = GetRand(), second = GetRand();
    SeedRand(7);
    EXPECT_EQ(first, GetRand());
    EXPECT_EQ(second, GetRand());
}

TEST_F(TalkUtilityTest, MakeCallTextsSplitByKind) {
    struct Row {
        const char* text;
        int size;  // -1: the text and its NUL
        int kind;
        const char *target, *local, *specify, *user, *server;
    } rows[] = {
        {"sip:1002@pbx&local_number=1001", -1, 2, "sip:1002@pbx", "1001", "", "1002", "pbx"},
        {"1002@pbx&specify_number=alice", -1, 0, "1002@pbx", "", "alice", "1002", "pbx"},
        // The marker of the other kind, an empty part or no marker: the whole text is the target.
        {"1002@pbx&specify_number=alice", -1, 2, "1002@pbx&specify_number=alice", "", "", "1002",
         "pbx&specify_number=alice"},
        {"&local_number=1001", -1, 2, "&local_number=1001", "", "", "&local_number=1001", ""},
        {"1002&local_number=", -1, 2, "1002&local_number=", "", "", "1002&local_number=", ""},
        {"1002&x", -1, 1, "1002&x", "", "", "1002&x", ""},
        // Only the first "@" splits; "sip:" only as a prefix.
        {"a@b@c", -1, 1, "a@b@c", "", "", "a", "b@c"},
        {"sip:", -1, 1, "sip:", "", "", "", ""},
        {"1002@", -1, 1, "1002@", "", "", "1002", ""},
        // Read within the size: no NUL inside it.
        {"1002@pbxEXTRA", 8, 1, "1002@pbx", "", "", "1002", "pbx"},
        {"", 0, 1, "", "", "", "", ""},
    };
    for (const Row& r : rows) {
        talk_sip::MakeCallRequest req;
        talk_sip::ReadMakeCall(r.text, r.size < 0 ? (int)strlen(r.text) + 1 : r.size, r.kind, req);
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.target, req.target);
        EXPECT_EQ(r.local, req.localNumber);
        EXPECT_EQ(r.specify, req.specifyNumber);
        EXPECT_EQ(r.user, req.user);
        EXPECT_EQ(r.server, req.server);
    }
}

TEST_F(TalkUtilityTest, MediaLogShowsNoSrtpKeys) {
    VOICE_PARAM p = Media(5000, 0);
    strcpy(p.szAudioSrtpEncode, "AES_CM_128_HMAC_SHA1_80 inline:S3cr3tKeyMaterial");
    uint64_t mark = host::Mark();
    PrintVoice(&p);
    std::string all = host::testkit::Transcript(mark);
    EXPECT_EQ(std::string::npos, all.find("S3cr3t")) << all;
    EXPECT_NE(std::string::npos, all.find("Audio SRTP Encode Option:(on)")) << all;
    EXPECT_NE(std::string::npos, all.find("Audio SRTP Decode Option:(off)")) << all;
    EXPECT_NE(std::string::npos, all.find("Audio Enc Codec Name:PCMA")) << all;
    PrintVoice(nullptr);
    EXPECT_NE(std::string::npos, host::testkit::Transcript(mark).find("pTalkParam != NULL"));
}
