// BroadWorks Anywhere locations as the GUI reads and sets them.
#pragma once

#include <string>
#include <vector>

// One location, filled in part by either reader: the list answer gives strLocationUri, the single
// answer gives the alternate number and the extra flags. Fields that a reader does not name keep
// their defaults.
struct SAYWLocation {
    std::string strLocationUri;
    // The location's key.
    std::string strPhoneNumber;
    std::string strCountryCode;
    std::string strDescription;
    std::string strOutboundAlternateNumber;
    bool bActive = false;
    bool bUseDiversionInhibitor = false;
    bool bAnswerConfirmationRequired = false;
    bool bBroadworksCallControl = false;

    void clear() { *this = SAYWLocation(); }
    // Compares the phone number alone, so std::find can look up a location by a plain string.
    bool operator==(const std::string& number) const { return strPhoneNumber == number; }
};

struct SAYWLocationArray {
    bool bAlertAllLocationsForClickToDialCalls = false;
    bool bReserved = false;
    std::vector<SAYWLocation> m_locatArr;

    // Resets field by field, unlike SAYWLocation::clear(), so a field added to this struct needs
    // its own line here.
    void clear() {
        bAlertAllLocationsForClickToDialCalls = false;
        bReserved = false;
        m_locatArr.clear();
    }
    size_t size() const { return m_locatArr.size(); }
    std::vector<SAYWLocation>::iterator begin() { return m_locatArr.begin(); }
    std::vector<SAYWLocation>::iterator end() { return m_locatArr.end(); }
    std::vector<SAYWLocation>::const_iterator begin() const { return m_locatArr.begin(); }
    std::vector<SAYWLocation>::const_iterator end() const { return m_locatArr.end(); }
};
