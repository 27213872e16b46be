/*
 * Fills zeroed message records from plain test structs. Every record is cleared first, so unset
 * fields and the space after each text are zero, and Put copies a text into a fixed field, cutting
 * it to leave room for the terminator. TextMessageExtra builds a byte string instead, with fixed
 * slots behind the text.
 */
#include "records.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace testkit {

namespace {
// N is deduced from the array, so each field is cut to its own size: a 100-byte field keeps 99
// characters. A plain pointer does not compile here.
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
    // The defaults give local port 11780 for audio, 11781 for its RTCP, and 11782 and 11783 for
    // video.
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

std::string TextMessageExtra(const std::string& text, const std::string& name, const std::string& user,
                             const std::string& server) {
    std::string header(1200, '\0');
    const std::string* slots[] = {&name, &user, &server};
    // As many zeros are replaced as characters put in, so the header stays 1200 bytes: a
    // 120-character name takes 99, and the slot's last byte remains zero.
    for (size_t i = 0; i < 3; ++i) header.replace(i * 100, std::min<size_t>(slots[i]->size(), 99), *slots[i], 0, 99);
    return text + header;
}

sipua_ext_user_info_t ExtUserInfo(const SipParty& p) {
    sipua_ext_user_info_t r;
    memset(&r, 0, sizeof r);
    r.party = MakeSipUserInfo(p.display.c_str(), p.user.c_str(), p.server.c_str());
    Put(r.auto_answer, p.autoAnswer);
    Put(r.alert_info, p.alertInfo);
    Put(r.ring_extra, p.ringExtra);
    Put(r.forwarded_by_name, p.forwardedByName);
    Put(r.forwarded_by_number, p.forwardedByNumber);
    r.no_forward = p.noForward ? 1 : 0;
    r.has_picture = p.pictureUrl.empty() ? 0 : 1;
    // With a ring to download the picture URL follows the ring URL's NUL.
    std::string urls;
    if (!p.ringUrl.empty()) {
        Put(r.ring_header, "Alert-Info");
        // Ring r.wav and picture p.png give r.wav, a NUL, then p.png; without a picture the text
        // ends with the NUL.
        urls = p.ringUrl + std::string(1, '\0') + p.pictureUrl;
    } else {
        urls = p.pictureUrl;
    }
    // Put would stop at the NUL between the two URLs, so the bytes are copied by length; the last
    // byte of the field stays zero from the memset.
    memcpy(r.ring_url, urls.data(), std::min(urls.size(), sizeof r.ring_url - 1));
    return r;
}

PAGING_PARAM_T PageRecord(const Page& p) {
    PAGING_PARAM_T r;
    memset(&r, 0, sizeof r);
    r.direction = p.direction;
    r.payload = p.payload;
    Put(r.codec, p.codec);
    Put(r.multicastIP, p.multicastIp);
    r.multicastPort = p.multicastPort;
    Put(r.senderIP, p.senderIp);
    return r;
}

key_status KeyStatusRecord(const KeyStatus& k) {
    key_status r;
    memset(&r, 0, sizeof r);
    r.key = k.key;
    r.line = k.line;
    r.status = k.status;
    Put(r.remote, k.remote);
    Put(r.name, k.name);
    return r;
}

}  // namespace testkit
}  // namespace host
