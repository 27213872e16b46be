#pragma once

namespace NS_DIRECTORY {

// True exactly when the device reports the network ready; the network
// phonebooks ask it before every download or request.
bool IsNetworkConnected();

}  // namespace NS_DIRECTORY
