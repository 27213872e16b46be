/*
 * Moves the date-and-time settings between the GUI's records and the configuration, and keeps the
 * selectable time zones in memory. The controller refuses null records and a missing model, then
 * hands the fields to the model, which stores each under its own key, the time zone taking two.
 * The zone list is filled from an XML table when the controller starts, and stays until MyFinal or
 * a reload. Reading and setting the clock bypass the model and go straight to the device calls.
 */
#include "DateAndTimeController.h"

#include "PageKeys.h"
#include "device/device.h"
#include "plat/plat_fs.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {
const char kTimeZoneFile[] = "AutoDST.xml";

// False for a missing file or one that is not XML.
bool LoadTable(const std::string& path, std::vector<TimeZoneData>& zones, TimeZoneTableResult& result) {
    std::string bytes;
    if (!plat_fs::ReadFile(path.c_str(), bytes)) return false;
    // Emptied before each parse, so rows left by a rejected configured table cannot mix with those
    // of the factory table.
    zones.clear();
    result = ReadTimeZoneTable(bytes.data(), bytes.size(), zones);
    // XML without a zone table still counts as loaded; the caller tells that case apart by result.
    return result != TIME_ZONE_NOT_PARSED;
}
}  // namespace

bool CDateAndTimeModel::MyInit() { return MyLoadXmlFile(kTimeZoneFile); }

bool CDateAndTimeModel::MyFinal() {
    // May run twice, from the controller and again from the destructor; the first pass leaves the
    // list empty, so the second deletes nothing.
    MyClearTimeZone();
    return true;
}

int CDateAndTimeModel::GetDateFormatType() const { return KeyInt("LocalTimeDateFormatType"); }
void CDateAndTimeModel::SetDateFormatType(int type) { WriteInt("LocalTimeDateFormatType", type); }
int CDateAndTimeModel::GetTimeFormatType() const { return KeyInt("LocalTimeTimeFormatType"); }
void CDateAndTimeModel::SetTimeFormatType(int type) { WriteInt("LocalTimeTimeFormatType", type); }
bool CDateAndTimeModel::IsDHCPOn() const { return KeySwitch("LocalTimeDhcpTimeSwitch"); }
void CDateAndTimeModel::SetDHCPStatus(bool on) { WriteInt("LocalTimeDhcpTimeSwitch", on ? 1 : 0); }
int CDateAndTimeModel::GetTimeType() const { return KeyInt("LocalTimeType"); }
void CDateAndTimeModel::SetTimeType(int type) { WriteInt("LocalTimeType", type); }
std::string CDateAndTimeModel::GetNtpServer1() const { return KeyText("LocalTimeServer1"); }
void CDateAndTimeModel::SetNtpServer1(const std::string& server) { WriteText("LocalTimeServer1", server); }
std::string CDateAndTimeModel::GetNtpServer2() const { return KeyText("LocalTimeServer2"); }
void CDateAndTimeModel::SetNtpServer2(const std::string& server) { WriteText("LocalTimeServer2", server); }
int CDateAndTimeModel::GetDaylightSavingStatus() const { return KeyInt("LocalTimeDaylightSaving"); }
void CDateAndTimeModel::SetDaylightSavingStatus(int mode) { WriteInt("LocalTimeDaylightSaving", mode); }

void CDateAndTimeModel::SetCurrentTimeZone(const std::string& text) {
    // Only the first blank splits, so a name may hold blanks itself: "+8 Some Town" is stored as
    // "+8" and "Some Town". Text without a blank is all offset, and the name key is then written
    // empty so that no old name stays behind.
    size_t blank = text.find(' ');
    WriteText("CurrentTimeZoneTime", blank == std::string::npos ? text : text.substr(0, blank));
    WriteText("CurrentTimeZoneZone", blank == std::string::npos ? std::string() : text.substr(blank + 1));
}

std::string CDateAndTimeModel::GetCurrentTimeZone() const {
    // The blank is put in even when the name is empty, so a stored "+8" alone reads back as "+8 "
    // with a trailing blank.
    return KeyText("CurrentTimeZoneTime") + " " + KeyText("CurrentTimeZoneZone");
}

bool CDateAndTimeModel::GetTimeZoneList(TimeZoneListData* list) const {
    if (list == nullptr) return false;
    // Appends to what the caller's list already holds, in the same "offset name" form that
    // GetCurrentTimeZone returns, so an entry can be handed to SetCurrentTimeZone.
    for (const TimeZoneData* zone : m_listTimeZone) list->m_listTimeZone.push_back(zone->m_strTime + " " + zone->m_strZone);
    return true;
}

bool CDateAndTimeModel::ReloadTimeZoneList() {
    // Loading only appends, so without this every reload would list each zone again. When the load
    // then fails, the list stays empty.
    MyClearTimeZone();
    return MyLoadXmlFile(kTimeZoneFile);
}

bool CDateAndTimeModel::MyLoadXmlFile(const std::string& name) {
    std::vector<TimeZoneData> zones;
    TimeZoneTableResult result = TIME_ZONE_NOT_PARSED;
    std::string path = "/config/data/" + name;
    // The factory copy is read only when the configured one is missing or is not XML.
    if (!LoadTable(path, zones, result)) {
        SETTING_ERROR("Warning! Can't load timezone from [%s] !\n", path.c_str());
        path = "/phone/factory/data/" + name;
        if (!LoadTable(path, zones, result)) {
            SETTING_ERROR("Error !! Can't load timezone from factory config [%s] !\n", path.c_str());
            return false;
        }
    }
    // XML that parses but holds no zone table ends the load with nothing added; if it was the
    // configured copy, the factory copy is not tried.
    if (result == TIME_ZONE_NO_TABLE) return false;
    // The list owns these heap copies; MyClearTimeZone is the one place that deletes them.
    for (const TimeZoneData& zone : zones) m_listTimeZone.push_back(new TimeZoneData(zone));
    return true;
}

void CDateAndTimeModel::MyClearTimeZone() {
    for (TimeZoneData* zone : m_listTimeZone) delete zone;
    m_listTimeZone.clear();
}

bool CDateAndTimeController::MyInit() {
    if (!CPageController::MyInit()) return false;
    // The result is not passed on: without a zone table the page still starts, with an empty zone
    // list.
    m_pModel->MyInit();
    return true;
}

bool CDateAndTimeController::MyFinal() {
    // The model drops its zones before the base class does its own shutdown, while m_pModel can
    // still be used.
    if (m_pModel != nullptr) m_pModel->MyFinal();
    return CPageController::MyFinal();
}

void CDateAndTimeController::SetDateAndTimeFormat(const DateAndTimeFormatData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetDateFormatType(data.m_nDateFormatType);
    m_pModel->SetTimeFormatType(data.m_nTimeFormatType);
}

bool CDateAndTimeController::GetDateAndTimeFormat(DateAndTimeFormatData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_nDateFormatType = m_pModel->GetDateFormatType();
    data->m_nTimeFormatType = m_pModel->GetTimeFormatType();
    return true;
}

void CDateAndTimeController::SetDHCPData(const DateTimeDHCPData& data) {
    if (m_pModel != nullptr) m_pModel->SetDHCPStatus(data.m_bDHCPTimeOn);
}

bool CDateAndTimeController::GetDHCPData(DateTimeDHCPData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bDHCPTimeOn = m_pModel->IsDHCPOn();
    return true;
}

bool CDateAndTimeController::SetLocalTime(const tm& time) {
    netSetLocalTime(time.tm_year, time.tm_mon, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return true;
}

time_t CDateAndTimeController::GetLocalTime() const { return netGetLocalTime(); }

void CDateAndTimeController::SetCurrentTimeZone(const std::string& text) {
    if (m_pModel != nullptr) m_pModel->SetCurrentTimeZone(text);
}

std::string CDateAndTimeController::GetCurrentTimeZone() const {
    return m_pModel == nullptr ? std::string() : m_pModel->GetCurrentTimeZone();
}

void CDateAndTimeController::SetGeneralData(const DateTimeGeneralData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetTimeType(data.m_nTimeType);
    m_pModel->SetCurrentTimeZone(data.m_strTimeZone);
    m_pModel->SetNtpServer1(data.m_strNtpServer1);
    m_pModel->SetNtpServer2(data.m_strNtpServer2);
    m_pModel->SetDaylightSavingStatus(data.m_nDaylightSaving);
}

bool CDateAndTimeController::GetGeneralData(DateTimeGeneralData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_nTimeType = m_pModel->GetTimeType();
    // Gives the joined text, so a record read here can go back through SetGeneralData and be split
    // into the same two keys.
    data->m_strTimeZone = m_pModel->GetCurrentTimeZone();
    data->m_strNtpServer1 = m_pModel->GetNtpServer1();
    data->m_strNtpServer2 = m_pModel->GetNtpServer2();
    data->m_nDaylightSaving = m_pModel->GetDaylightSavingStatus();
    return true;
}

bool CDateAndTimeController::GetTimeZoneList(TimeZoneListData* list) const {
    // A null list is refused by the model, so only the model pointer is checked here.
    return m_pModel != nullptr && m_pModel->GetTimeZoneList(list);
}

bool CDateAndTimeController::ReloadTimeZoneList() { return m_pModel != nullptr && m_pModel->ReloadTimeZoneList(); }

}  // namespace NS_SETTING
