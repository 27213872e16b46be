// The status menu's record (ScaMenuData) as fields of its GUI event, for the
// tests and phone-host.
#pragma once

namespace scatest {
void InstallScaSnapshot();
}
