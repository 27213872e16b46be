// Call-centre module of the GUI application: ACD agent state and hoteling.
#pragma once

#include <string>

enum ACD_STATUS {
    AS_LOGOUT = 0,
    AS_AVAILABLE = 1,
    AS_UNAVAILABLE = 2,
    AS_WRAPUP = 3,
};

// Queue state of the ACD queue the agent serves.
struct ACDQueueStatus {
    int status = 0;  // 2 = queue alert
};

bool CallCenter_IsACDOn();
bool CallCenter_IsHotelingOn();
bool CallCenter_IsCallInfoOn();
bool CallCenter_IsEnableQueueStatusLightOn();
// 1 when the hoteling guest is logged in.
int CallCenter_GetHotelingStatus();

ACD_STATUS ACD_GetAcdStatus();
// 1 or 2.
int Get_ACDType();
ACDQueueStatus ACD_GetQueueStatus();
// Asks the module to synchronise the agent state with the server.
void ACD_Sync_On();
// The agent has logged on at the server: the module takes up its state.
bool ACD_ProcessAfterLogin();

int Hoteling_GetAccountId();
std::string Hoteling_GetDisplayName();
