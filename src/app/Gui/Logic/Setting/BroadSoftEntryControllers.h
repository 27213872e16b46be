// The BroadSoft server entries: the directory page edits the directory's
// configured phonebooks and, per account, the entries of the configuration
// store; the call-log page edits the GUI call log's lists and keeps the same
// entries in the store for the GUI.
#pragma once

#include <string>

#include "PageController.h"

struct BroadSoftDirectoryData {
    std::string m_strDisplayName;
    std::string m_strServer;
    std::string m_strPort;
    std::string m_strUserName;
    std::string m_strPassword;  // never logged
};

namespace NS_SETTING {

// Entries 0 to 5 under "Account"+N; every setter writes and tells the GUI on
// every call, also when the value did not change.
class CBroadSoftDirectoryModel {
public:
    void SetDisplayNameByIndex(int index, const std::string& text);
    void SetServerByIndex(int index, const std::string& text);
    void SetPortByIndex(int index, const std::string& text);
    void SetUserNameByIndex(int index, const std::string& text);
    void SetPasswordByIndex(int index, const std::string& text);
    void SetBroadSoftDataByIndex(int index, const BroadSoftDirectoryData& data);
    bool GetBroadSoftDataByIndex(BroadSoftDirectoryData* data, int index) const;
};

// The same under "CallLog"+N.
class CBroadSoftCallLogModel {
public:
    void SetDisplayNameById(int index, const std::string& text);
    void SetServerById(int index, const std::string& text);
    void SetPortById(int index, const std::string& text);
    void SetUserNameById(int index, const std::string& text);
    void SetPasswordById(int index, const std::string& text);
    void SetBroadSoftDataById(int index, const BroadSoftDirectoryData& data);
    bool GetBroadSoftDataById(BroadSoftDirectoryData* data, int index) const;
};

class CBroadSoftDirectoryController
    : public CPageController<CBroadSoftDirectoryController, CBroadSoftDirectoryModel> {
public:
    // "item_x": the directory's phonebook of that index takes the five
    // values and keeps its URL; an index beyond the list changes nothing.
    void SetBroadSoftDataByClickAction(const std::string& clickAction, const BroadSoftDirectoryData& data);
    bool GetBroadSoftDataByClickAction(BroadSoftDirectoryData* data, const std::string& clickAction) const;
    void SetBroadSoftDataByAccountId(int index, const BroadSoftDirectoryData& data);
    bool GetBroadSoftDataByAccountId(BroadSoftDirectoryData* data, int index) const;
};

class CBroadSoftCallLogController : public CPageController<CBroadSoftCallLogController, CBroadSoftCallLogModel> {
public:
    // The index goes to the call log unchecked: the call log decides.
    void SetCallLogById(const BroadSoftDirectoryData& data, int index);
    void SetCallLogByClickAction(const BroadSoftDirectoryData& data, const std::string& clickAction);
    bool GetCallLogById(BroadSoftDirectoryData* data, int index) const;
    bool GetCallLogByClickAction(BroadSoftDirectoryData* data, const std::string& clickAction) const;
};

}  // namespace NS_SETTING
