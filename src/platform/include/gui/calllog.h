// Call-log module of the GUI application.
#pragma once

#include <list>
#include <string>

// The entry record of call control; the module copies what it keeps during the call.
struct CallLogAddItemData;

void CallLog_AddLog(CallLogAddItemData* item);

// The directory's records: a contact's numbers with its name ("" withdraws
// the name), and a name with one number.
struct CallLogUpdateData;
struct SuperSearchItemData;

// The log's entries of those numbers take the name.
void CallLog_UpdateLog(CallLogUpdateData& data);
// Every entry shows its number again, without a contact's name.
void CallLog_ResetLogContactName();

namespace NS_CALLLOG {
class CCallLogModel {
public:
    static CCallLogModel* GetInstance();
    // The names of the contacts, number by number, after the directory loaded.
    void UpdateDispName(const std::list<SuperSearchItemData>& names);
    // Empties the list the click action opens.
    bool RemoveAllLogsByClickAction(const std::string& clickAction);

private:
    CCallLogModel() = default;
};
}  // namespace NS_CALLLOG
// Last dialled number ("" when none) and its account (-1 when none).
std::string CallLog_GetLastOutCall();
int CallLog_GetLastOutCallAccountID();

// The network call log's configured lists, one BroadSoftConfigItem each (the
// directory's record).
struct BroadSoftConfigItem;
namespace NS_CALLLOG {
class CBSCallLogModel {
public:
    static CBSCallLogModel* GetInstance();
    // The list at that index, or null; owned by the module.
    BroadSoftConfigItem* GetConfigDataByIndex(int index);
    // Replaces the list at that index; nothing for an index it has not.
    void SetConfigDataByIndex(int index, const BroadSoftConfigItem& item);

private:
    CBSCallLogModel() = default;
};
}  // namespace NS_CALLLOG
