// The GUI's directory screens.
#pragma once

// Opens the remote directory.
void DM_EnterRemoteDir(int type, int index, bool flag);
