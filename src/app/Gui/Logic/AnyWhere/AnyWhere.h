// The Anywhere locations of the GUI: requests and the cached results; the
// outcomes come back as notifications 0xA08 to 0xA0F.
#pragma once

#include <string>
#include <vector>

#include "AnywhereTypes.h"

// Gives the GUI free functions for Anywhere locations, with no object to hold. Most of the request
// functions return nothing, so a caller waits for the notification and then reads the data through
// the getters, which fill a location or array that the caller owns. Single locations are addressed
// by their number as text. The request for several locations takes both its lists by non-const
// reference.
void AnyWhere_SetLineID(int lineId);
int AnyWhere_GetLineID();
void AnyWhere_SetHost(const std::string& host);
void AnyWhere_SetTemporalDirPath(const std::string& dir);
bool AnyWhere_RequestAllLocationList();
void AnyWhere_RequestLocationDetail(const std::string& number);
void AnyWhere_RequestQueryLocationExist(const std::string& number);
void AnyWhere_RequestAddLocation(const SAYWLocation& location);
void AnyWhere_RequestModifyLocation(const std::string& number, const SAYWLocation& location);
bool AnyWhere_RequestModifyMutilLocations(std::vector<std::string>& numbers, SAYWLocationArray& locations);
void AnyWhere_RequestDeleteLocation(const std::string& number);
void AnyWhere_RequestDeleteAllLocation();
void AnyWhere_CancelLatestRequest();
void AnyWhere_CancelAllRequest();
void AnyWhere_GetAllLocationsQueryResultList(SAYWLocationArray& out);
int AnyWhere_GetCachedLocationCount();
bool AnyWhere_GetCachedLocationInfoByNumber(const std::string& number, SAYWLocation& out);
bool AnyWhere_GetLocationDetailQueryResult(SAYWLocation& out);
bool AnyWhere_CheckNumberExit(const char* number);
