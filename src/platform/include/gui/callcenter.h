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

// ACD_ReqChangeACDStatus's request: 1 asks for the available state.
enum ACD_ACTION {
    AA_AVAIL = 1,
};

// Queries of the call-centre features the keys use.
bool CallCenter_IsTraceOn();
bool CallCenter_IsDispCodeOn();
bool CallCenter_IsEmergencyEscalationOn();
// Requests to the server; each recorded with its answer.
int CallCenter_Logout();
int CallCenter_OriginatedTrace(int callId);
void CallCenter_SendDispCode(const std::string& code, int callId);
int CallCenter_EmergencyEscalation(const std::string& number, int callId);
int ACD_GetAccountId();
void ACD_ReqLogin();
int ACD_ReqChangeACDStatus(ACD_ACTION action);

int Hoteling_GetAccountId();
std::string Hoteling_GetDisplayName();
