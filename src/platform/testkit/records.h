// Builders of the records that outside processes attach to their messages.
#pragma once

#include <string>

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

}  // namespace testkit
}  // namespace host
