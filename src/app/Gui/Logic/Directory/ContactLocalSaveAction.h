// Reading or writing both local directory files on a task-action worker
// (request type 10). The action touches only its own lists, paths and flags;
// the model takes a read's lists over on "app_Dalmor" in its callback.
#pragma once

#include <list>
#include <string>

#include "LocalDirectoryFile.h"
#include "TaskAction/TaskAction.h"

namespace NS_DIRECTORY {

// Sort predicates: the first record's name before the second's, without case.
bool CompareGroup(const LocalGroupData& a, const LocalGroupData& b);
bool CompareItem(const LocalItemData& a, const LocalItemData& b);

class CContactLocalSaveAction : public NS_TA::CTaskAction {
public:
    CContactLocalSaveAction();
    ~CContactLocalSaveAction() override = default;

    bool Exec() override;

    void SetGroupDirty(bool dirty) { m_bGroupDirty = dirty; }
    bool IsGroupDirty() const { return m_bGroupDirty; }
    void SetItemDirty(bool dirty) { m_bItemDirty = dirty; }
    bool IsItemDirty() const { return m_bItemDirty; }
    void SetGroupFilePath(const std::string& path) { m_strGroupFile = path; }
    void SetItemFilePath(const std::string& path) { m_strItemFile = path; }
    void SetGroupList(std::list<LocalGroupData>& groups) { m_listGroup = groups; }
    void SetItemList(std::list<LocalItemData>& items) { m_listItem = items; }
    // A read's records in file order, paths in their alias form: the
    // take-over converts and sorts them on the model's thread.
    std::list<LocalGroupData>& GetGroupList() { return m_listGroup; }
    std::list<LocalItemData>& GetItemList() { return m_listItem; }

    // Which reload this is; the model applies only the newest result.
    void SetSerial(unsigned serial) { m_nSerial = serial; }
    unsigned GetSerial() const { return m_nSerial; }

    bool Load();
    bool Save();
    bool LoadGroup();
    bool LoadItem();
    bool SaveGroup();
    bool SaveItem();

private:
    std::list<LocalItemData> m_listItem;
    std::list<LocalGroupData> m_listGroup;
    std::string m_strGroupFile;
    std::string m_strItemFile;
    bool m_bGroupDirty = false;
    bool m_bItemDirty = false;
    unsigned m_nSerial = 0;
};

}  // namespace NS_DIRECTORY
