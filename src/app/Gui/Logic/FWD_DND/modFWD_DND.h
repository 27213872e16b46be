// How the forward and DND managers reach out of the subsystem.
#pragma once

namespace NS_FD_EI {
int AccountNum();
int DefaultAccountID();
// 1 DND, 5 forward with a pointer to the kind.
int SyncToServer(int type, int line, void* data);
void UpdateDNDLight();
void UpdateStatusByDNDChanged(int unused, int line);
void UpdateDSSKeyStatusByFWDChanged();
void UpDateDSSKeyCustomFWDLight();
void UpdateWnd();
void IdleUpdate();
int RequestForward(int line, int callId, const char* target);
int SetFwdTarget(const char* target);
int SetStatus(int status, int value);
}  // namespace NS_FD_EI
