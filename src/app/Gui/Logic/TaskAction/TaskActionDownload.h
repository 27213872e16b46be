// What the file actions and the pool take from the download adapter.
#pragma once

namespace NS_TA {
class CNetworkFileActionDownloadHelper;
// Null until the download adapter lands: a transfer then answers 40.
CNetworkFileActionDownloadHelper* CreateDownloadHelper();
void DestroyDownloadHelper(CNetworkFileActionDownloadHelper* helper);
}  // namespace NS_TA
