// The BroadWorks service states the GUI reads and sets: plain values.
#pragma once

#include <string>
#include <vector>

// An empty number is a valid state, sent as a nil element.
struct SRemoteOffice {
    bool bActive = false;
    std::string strRemoteOfficeNumber;
};

struct SSimRingLocation {
    bool bAnswerConfirmationRequired = false;
    std::string strAddress;
};

// Starts inactive, with the choice not to ring during a call. A GET begins from these defaults.
struct SSimultaneousRing {
    bool bActive = false;
    bool bDoNotRingIfOnCall = true;
    std::vector<SSimRingLocation> vecLocations;
};

// Defaults to inactive and "Fixed". ReadMobilityAnswer updates it in place, so absent children
// keep the caller's values.
struct SMobility {
    bool bActive = false;
    // Into the table "Fixed" 0, "Mobile" 1, "Both" 2.
    int nPhonesToRing = 0;
    std::string strMobilePhoneNumber;
    bool bAlertClickToDialCalls = false;
    bool bAlertGroupPagingCalls = false;
    bool bEnableDiversionInhibitor = false;
    bool bRequireAnswerConfirmation = false;
    bool bBroadworksCallControl = false;
};

// Schedule names and levels are kept as the answer's text, without a check against known values.
struct SGroupNightForward {
    std::string strUserNightForwardingMode;
    std::string strHolidayScheduleName;
    std::string strHolidayScheduleLevel;
    std::string strBusinessHoursName;
    std::string strBusinessHoursLevel;
    std::string strReserved;
};

struct SCallForwardNotReachable {};
