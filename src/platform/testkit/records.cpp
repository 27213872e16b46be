#include "records.h"

#include <cstring>

namespace host {
namespace testkit {

namespace {
template <size_t N>
void Put(char (&field)[N], const std::string& s) {
    strncpy(field, s.c_str(), N - 1);
    field[N - 1] = 0;
}
}  // namespace

VOICE_PARAM MediaBlock(const Media& m) {
    VOICE_PARAM p;
    memset(&p, 0, sizeof p);
    Put(p.szLocalIP, m.localIp);
    Put(p.szAudioRemoteIP, m.remoteIp);
    p.iAudioLocalPort = m.localPort;
    p.iAudioLocalRtcpPort = m.localPort + 1;
    p.iAudioRemotePort = m.remotePort;
    p.iAudioRemoteRtcpPort = m.remotePort + 1;
    p.iAudioEncodePayload = p.iAudioDecodePayload = m.payload;
    Put(p.szAudioEncodeCodec, m.codec);
    Put(p.szAudioDecodeCodec, m.codec);
    p.iAudioCodecRate = m.rate;
    p.iDtmfPayload = m.dtmfPayload;
    if (m.video) {
        Put(p.szVideoRemoteIP, m.remoteIp);
        p.iVideoLocalPort = m.localPort + 2;
        p.iVideoLocalRtcpPort = m.localPort + 3;
        p.iVideoRemotePort = m.remotePort + 2;
        p.iVideoRemoteRtcpPort = m.remotePort + 3;
        p.iVideoEncodePayload = p.iVideoDecodePayload = 99;
        Put(p.szVideoEncodeCodec, "H264");
        Put(p.szVideoDecodeCodec, "H264");
        p.iVideoCodecRate = 90000;
    }
    return p;
}

}  // namespace testkit
}  // namespace host
