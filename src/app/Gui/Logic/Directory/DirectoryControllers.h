// Thin singletons the GUI application calls: the group controller forwards
// to the local model, the editor controller changes nothing.
#pragma once

#include <string>

#include "DirectoryRecords.h"
#include "rir/rir_msg.h"

namespace NS_DIRECTORY {

class CContactGroupController {
public:
    static CContactGroupController* GetInstance();
    static void ReleaseInstance();

    bool IsBlacklistIndex(int index);
    int GetGIdByGName(const std::string& name);
    int GetGroupIdByGroupName(const std::string& name);
    int GetCurrentGroupCount();
    int GetMaxGroupCount();
    int SetMaxGroupCount(int n);
    bool SaveGroupToXml();
    bool ReloadGroupXml();
    bool OnTimeoutSaveGroup(unsigned int timerId);
    bool GetGroupSimpleList(ContactGroupSimpleListData* out);
    bool GetGroupList(ContactGroupListData* out, bool withBlacklist);
    bool GetGroupDataByClickAction(ContactGroupData* out, const std::string& clickAction);
    int AddGroup(const ContactGroupData& data);
    int UpdateGroupData(const std::string& name, const ContactGroupData& data);
    bool RemoveGroup(const std::string& name);

private:
    static CContactGroupController* m_pInst;
};

class CContactEditorController {
public:
    static CContactEditorController* GetInstance();
    static void ReleaseInstance();

    // Contacts are edited through the model; both answer -1.
    int AddContact(const ContactGeneralItemData& data);
    int UpdateContactData(const std::string& name, const ContactGeneralItemData& data);

private:
    static CContactEditorController* m_pInst;
};

// The handlers of 0x10007 and 0x8113.
int OnDirectoryMessage(RIR_MsgQueueHelper::msgObject& msg);
int OnTimerOut(RIR_MsgQueueHelper::msgObject& msg);

}  // namespace NS_DIRECTORY
