// The BroadWorks call-control services of the GUI: anonymous call and its
// rejection, remote office, simultaneous ring, and the account's XSI
// settings. Results come back as notifications once a request has finished.
#pragma once

#include "BWCallControlTypes.h"

extern const char* const kszBroadsoftACServiceName;
extern const char* const kszBroadsoftACRServiceName;
extern const char* const kszBroadsoftROServiceName;
extern const char* const kszBroadsoftSRPServiceName;
extern const char* const kszBroadsoftMobilityServiceName;
extern const char* const kszBroadsoftGNFServiceName;

bool CLID_QueryAnonymousCallState(int line);
bool CLID_SetAnonymousCallState(bool on, int line);
bool CLID_GetAnonymousCallState(int line);
bool CLID_QueryAnonymousCallRejectionState(int line);
bool CLID_SetAnonymousCallRejectonState(bool on, int line);
bool CLID_GetAnonymousCallRejectionState(int line);
void CLID_CancelRequest();

bool RO_QueryRemoteOffice(int line);
bool RO_SetRemoteOffice(bool active, const char* number, int line);
int RO_GetRemoteOfficeInfo(SRemoteOffice& out, int line);
void RO_CancelRequest();

bool SRP_QuerySimultaneousRing(int line);
bool SRP_SetSimultaneousRing(const SSimultaneousRing& ring, int line);
bool SRP_GetSimultaneousRingInfo(SSimultaneousRing& out, int line);
bool SRP_CheckNumberExit(const char* number);
void SRP_CancelRequest();

// These services are not offered: the entries do nothing.
int CFNR_SetForwardNotReachable(bool on, const char* number, int line);
int CFNR_QueryForwardNotReachable(int line);
void CFNR_GetForwardNotReachableInfo(SCallForwardNotReachable& out, int line);
void CFNR_CancelRequest();
int MBLT_SetMobility(const SMobility& value, int line);
int MBLT_QueryMobility(int line);
void MBLT_GetMobilityInfo(SMobility& out, int line);
void MBLT_CancelRequest();
int GNF_QueryGnf(int line);
void GNF_GetGnfInfo(SGroupNightForward& out, int line);
void GNF_CancelRequest();

int BWCallControl_SetAccountXSIPassword(const char* password, int account);
bool BWCallControl_IsAccountXSIEnable(int account);
bool BWCallControl_CheckPhoneNumberValid(const char* number, int maxLength);
