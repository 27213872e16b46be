// Builders of the records that outside processes attach to their messages.
#pragma once

#include <string>

#include "msgdefs/key_status.h"
#include "msgdefs/paging_param.h"
#include "msgdefs/sip_records.h"
#include "msgdefs/voice_param.h"

namespace host {
namespace testkit {

// A negotiated audio call: local and remote address and port, one codec.
struct Media {
    std::string localIp = "10.0.0.2";
    int localPort = 11780;
    std::string remoteIp = "10.0.0.9";
    int remotePort = 11790;
    std::string codec = "PCMU";
    int payload = 0;
    int rate = 8000;
    int dtmfPayload = 101;
    bool video = false;  // a video stream on the next ports, codec H264
};

// The 1124-byte media block; unnamed fields are zero.
VOICE_PARAM MediaBlock(const Media& m = Media());

// The caller of an incoming call.
struct SipParty {
    std::string display, user, server;
    std::string autoAnswer;  // "0" marks an intercom call
    std::string alertInfo;
    bool noForward = false;
    std::string ringUrl;     // a ring to download ("Alert-Info" header)
    std::string ringExtra;
    std::string pictureUrl;  // a caller picture
    std::string forwardedByName, forwardedByNumber;
};

// The caller's record as the SIP stack attaches it; texts are cut to their fields.
sipua_ext_user_info_t ExtUserInfo(const SipParty& p);

// The extra data of an incoming text message (0xA0010, lParam the text's
// length): the text without its zero, then the 1200-byte header with the
// sender's name, user and server in its first three 100-byte slots (cut to 99).
std::string TextMessageExtra(const std::string& text, const std::string& name, const std::string& user,
                             const std::string& server);

// A page as the paging library reports it; an empty codec name leaves only
// the payload number.
struct Page {
    int direction = 1;
    std::string codec = "G722";
    int payload = 9;
    std::string multicastIp = "224.0.1.10";
    int multicastPort = 10000;
    std::string senderIp = "10.0.0.9";
};

// The 180-byte paging record; texts are cut to their fields, the rest is zero.
PAGING_PARAM_T PageRecord(const Page& p = Page());

// A BLF-list key's watched party (name) and its caller (remote); status 1
// rings.
struct KeyStatus {
    int key = 0;
    int line = 0;
    int status = 1;
    std::string name, remote;
};

// The 212-byte key-status record; texts are cut to 99 characters.
key_status KeyStatusRecord(const KeyStatus& k);

}  // namespace testkit
}  // namespace host
