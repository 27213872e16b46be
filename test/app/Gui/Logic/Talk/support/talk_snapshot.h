// What call control's records hold, added to the GUI events that take them.
#pragma once

namespace talktest {
void InstallTalkSnapshots();
}
