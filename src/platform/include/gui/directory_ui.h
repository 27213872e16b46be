// The GUI application's directory screens. Each is recorded and answers
// host::gui::State::dirOpens; `idle` is true when no call exists.
#pragma once

bool DM_EnterRemoteDir(int group, int mode, bool idle);
bool DM_EnterLocalDir(int group, int mode, bool idle);
bool DM_EnterBroadSoftUI(int index, int mode, bool idle);
bool DM_EnterLDAPDir(int group, int mode, bool idle);
