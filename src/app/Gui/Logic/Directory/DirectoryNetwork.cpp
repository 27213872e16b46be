/*
 * Asks the device anew on each call and keeps no state.
 */
#include "DirectoryNetwork.h"

#include "device/device.h"

namespace NS_DIRECTORY {

bool IsNetworkConnected() { return netIsNetworkReady(); }

}  // namespace NS_DIRECTORY
