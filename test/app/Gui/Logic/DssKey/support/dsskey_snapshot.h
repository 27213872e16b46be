// What the key records hold, added to the key screen's redraw events.
#pragma once

namespace dsskeytest {
void InstallDsskeySnapshot();
}
