// The date-and-time page: formats, time from DHCP, the time type, the NTP
// servers, daylight saving, the time zone and the clock. Its setters write
// every time and tell the GUI nothing; the phone's time service applies the
// values.
#pragma once

#include <ctime>
#include <list>
#include <string>

#include "PageController.h"
#include "TimeZoneTable.h"

struct DateAndTimeFormatData {
    int m_nDateFormatType = 0;
    int m_nTimeFormatType = 0;
};

struct DateTimeDHCPData {
    bool m_bDHCPTimeOn = false;
};

struct DateTimeGeneralData {
    int m_nTimeType = 0;
    std::string m_strTimeZone;  // offset and name joined by a blank
    std::string m_strNtpServer1;
    std::string m_strNtpServer2;
    int m_nDaylightSaving = 0;
};

struct TimeZoneListData {
    std::list<std::string> m_listTimeZone;
};

namespace NS_SETTING {

class CDateAndTimeModel {
public:
    using TimeZoneData = NS_SETTING::TimeZoneData;

    CDateAndTimeModel() = default;
    ~CDateAndTimeModel() { MyFinal(); }
    CDateAndTimeModel(const CDateAndTimeModel&) = delete;
    CDateAndTimeModel& operator=(const CDateAndTimeModel&) = delete;

    bool MyInit();
    bool MyFinal();

    int GetDateFormatType() const;
    void SetDateFormatType(int type);
    int GetTimeFormatType() const;
    void SetTimeFormatType(int type);
    bool IsDHCPOn() const;
    void SetDHCPStatus(bool on);
    int GetTimeType() const;
    void SetTimeType(int type);
    std::string GetNtpServer1() const;
    void SetNtpServer1(const std::string& server);
    std::string GetNtpServer2() const;
    void SetNtpServer2(const std::string& server);
    int GetDaylightSavingStatus() const;
    void SetDaylightSavingStatus(int mode);

    // Split at the first blank into the offset and the name keys.
    void SetCurrentTimeZone(const std::string& text);
    std::string GetCurrentTimeZone() const;

    bool GetTimeZoneList(TimeZoneListData* list) const;
    bool ReloadTimeZoneList();
    // Appends the zones of the named table: the configured copy, else the
    // factory copy.
    bool MyLoadXmlFile(const std::string& name);
    void MyClearTimeZone();

private:
    std::list<TimeZoneData*> m_listTimeZone;
};

class CDateAndTimeController : public CPageController<CDateAndTimeController, CDateAndTimeModel> {
public:
    bool MyInit();
    bool MyFinal();

    void SetDateAndTimeFormat(const DateAndTimeFormatData& data);
    bool GetDateAndTimeFormat(DateAndTimeFormatData* data) const;
    void SetDHCPData(const DateTimeDHCPData& data);
    bool GetDHCPData(DateTimeDHCPData* data) const;
    // Hands the record's fields to the device as they stand.
    bool SetLocalTime(const tm& time);
    time_t GetLocalTime() const;
    void SetCurrentTimeZone(const std::string& text);
    std::string GetCurrentTimeZone() const;
    void SetGeneralData(const DateTimeGeneralData& data);
    bool GetGeneralData(DateTimeGeneralData* data) const;
    bool GetTimeZoneList(TimeZoneListData* list) const;
    bool ReloadTimeZoneList();
};

}  // namespace NS_SETTING
