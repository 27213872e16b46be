// The configuration changes of the network phonebooks and the shortcuts.
#pragma once

namespace NS_DIRECTORY {

// The reply word of configuration change 0x10007 for the areas 35, 47, 49,
// 52, 54, 55 and 56, after their reload.
int OnNetworkConfigChange(unsigned long area, long lParam);

}  // namespace NS_DIRECTORY
