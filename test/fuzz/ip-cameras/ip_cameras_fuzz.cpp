// The IP camera list's reader over any bytes (the whole input is the file):
// no cameras out of what is no list, and what the writer makes of the
// cameras read reads back as the same cameras.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "IpCameraFile.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "ip-cameras: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    std::vector<IPCameraData> cameras;
    NS_SETTING::IPCameraFileResult r =
        NS_SETTING::ReadIPCameraFile(size ? reinterpret_cast<const char*>(data) : nullptr, size, cameras);
    Check(r == NS_SETTING::IPCAMERA_READ || cameras.empty(), "cameras out of a file that is no list");
    std::vector<const IPCameraData*> refs;
    for (const IPCameraData& c : cameras) refs.push_back(&c);
    const std::string text = NS_SETTING::RenderIPCameraFile(refs);
    std::vector<IPCameraData> again;
    NS_SETTING::IPCameraFileResult r2 = NS_SETTING::ReadIPCameraFile(text.data(), text.size(), again);
    Check(r2 == (cameras.empty() ? NS_SETTING::IPCAMERA_NO_ITEM : NS_SETTING::IPCAMERA_READ), "the written file");
    Check(again.size() == cameras.size(), "a camera lost or gained in the written file");
    for (size_t i = 0; i < cameras.size(); ++i) Check(again[i] == cameras[i], "a camera changed by the written file");
    return 0;
}
