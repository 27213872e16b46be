// The media block of a call (1124 bytes) as the SIP stack delivers it and the
// voice module takes it. It holds no pointer, so its layout is the same on
// the target and on the host.
#pragma once

#include <cstddef>
#include <cstdint>

// Four 4-byte integers make 16 bytes. VOICE_PARAM embeds two of these back to back, so a member
// added here would move everything after the first one and fail the checks below.
struct VOICE_RECT {
    int32_t x, y, width, height;
};

// Every member is a 4-byte integer, a VOICE_RECT or a char array whose length is a multiple of 4,
// so no padding arises between members. A new array of, say, 50 bytes before an integer would
// bring in 2 padding bytes. Nothing here has an initialiser, so a local block holds indeterminate
// bytes until it is zeroed or filled.
struct VOICE_PARAM {
    char szLocalIP[48];
    int32_t iAudioLocalPort;  // 0: no audio on this side
    int32_t iVideoLocalPort;
    int32_t iAudioLocalRtcpPort;
    int32_t iVideoLocalRtcpPort;
    char szAudioRemoteIP[48];
    char szVideoRemoteIP[48];
    int32_t iAudioRemotePort;
    int32_t iVideoRemotePort;
    int32_t iAudioRemoteRtcpPort;
    int32_t iVideoRemoteRtcpPort;
    int32_t iAudioEncodePayload;
    int32_t iAudioDecodePayload;
    char szAudioEncodeCodec[16];
    char szAudioDecodeCodec[16];
    char szAudioEncodeParam[100];
    char szAudioDecodeParam[100];
    int32_t iAudioCodecRate;
    int32_t iVideoEncodePayload;
    int32_t iVideoDecodePayload;
    char szVideoEncodeCodec[16];
    char szVideoDecodeCodec[16];
    char szVideoEncodeParam[100];
    char szVideoDecodeParam[100];
    int32_t iVideoCodecRate;
    int32_t iDtmfPayload;
    VOICE_RECT rcVideoRemote;
    VOICE_RECT rcVideoLocal;
    int32_t iAudioRemoteBandwidth;
    int32_t iVideoRemoteBandwidth;
    int32_t iAudioLocalBandwidth;
    int32_t iVideoLocalBandwidth;
    int32_t iAudioSendRecvMode;  // 1: far mute
    int32_t iVideoSendRecvMode;
    char szAudioSrtpEncode[100];
    char szAudioSrtpDecode[100];
    char szVideoSrtpEncode[100];
    char szVideoSrtpDecode[100];
};

// The total alone would not notice two equal-sized members trading places, hence the offset checks
// that follow. They pin selected members; those between two pinned ones keep their place only by
// declaration order.
static_assert(sizeof(VOICE_PARAM) == 1124, "media block size");
static_assert(offsetof(VOICE_PARAM, iAudioLocalPort) == 48, "layout");
static_assert(offsetof(VOICE_PARAM, szAudioRemoteIP) == 64, "layout");
static_assert(offsetof(VOICE_PARAM, iAudioRemotePort) == 160, "layout");
static_assert(offsetof(VOICE_PARAM, iAudioEncodePayload) == 176, "layout");
static_assert(offsetof(VOICE_PARAM, szAudioEncodeCodec) == 184, "layout");
static_assert(offsetof(VOICE_PARAM, szAudioEncodeParam) == 216, "layout");
static_assert(offsetof(VOICE_PARAM, iAudioCodecRate) == 416, "layout");
// Three integers follow the rate's offset: 416 + 3 * 4 = 428.
static_assert(offsetof(VOICE_PARAM, szVideoEncodeCodec) == 428, "layout");
static_assert(offsetof(VOICE_PARAM, iVideoCodecRate) == 660, "layout");
static_assert(offsetof(VOICE_PARAM, iDtmfPayload) == 664, "layout");
static_assert(offsetof(VOICE_PARAM, rcVideoRemote) == 668, "layout");
static_assert(offsetof(VOICE_PARAM, rcVideoLocal) == 684, "layout");
static_assert(offsetof(VOICE_PARAM, iAudioRemoteBandwidth) == 700, "layout");
static_assert(offsetof(VOICE_PARAM, iAudioSendRecvMode) == 716, "layout");
static_assert(offsetof(VOICE_PARAM, iVideoSendRecvMode) == 720, "layout");
static_assert(offsetof(VOICE_PARAM, szAudioSrtpEncode) == 724, "layout");
static_assert(offsetof(VOICE_PARAM, szAudioSrtpDecode) == 824, "layout");
static_assert(offsetof(VOICE_PARAM, szVideoSrtpEncode) == 924, "layout");
// The last of four 100-byte texts starting at 724: 724 + 3 * 100 = 1024, and its end gives the
// 1124 bytes.
static_assert(offsetof(VOICE_PARAM, szVideoSrtpDecode) == 1024, "layout");
