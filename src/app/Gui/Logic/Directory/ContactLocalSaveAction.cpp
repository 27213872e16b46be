#include "ContactLocalSaveAction.h"

#include <strings.h>

#include <new>
#include <set>
#include <vector>

#include "LocalDirectoryForm.h"
#include "LocalDirectoryStore.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const int kRequestType = 10;
}  // namespace

bool CompareGroup(const LocalGroupData& a, const LocalGroupData& b) {
    return strcasecmp(a.m_strDisplayName.c_str(), b.m_strDisplayName.c_str()) < 0;
}

bool CompareItem(const LocalItemData& a, const LocalItemData& b) {
    return strcasecmp(a.m_strDisplayName.c_str(), b.m_strDisplayName.c_str()) < 0;
}

CContactLocalSaveAction::CContactLocalSaveAction() { m_nRequestType = kRequestType; }

bool CContactLocalSaveAction::Exec() { return IsRead() ? Load() : Save(); }

bool CContactLocalSaveAction::Load() {
    const bool group = LoadGroup();
    const bool item = LoadItem();
    if (group && item) SetTaskActionErrorType(NS_TA::TA_OK);
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::Load isGroupSucc[%d] isItemSucc[%d]\n", group, item);
    return group && item;
}

bool CContactLocalSaveAction::Save() {
    const bool group = SaveGroup();
    const bool item = SaveItem();
    if (group && item) SetTaskActionErrorType(NS_TA::TA_OK);
    return group && item;
}

// Empty names and names repeated byte for byte are dropped here; the
// take-over applies the model reader's own rules to the rest.
bool CContactLocalSaveAction::LoadGroup() {
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadGroup begin\n");
    m_listGroup.clear();
    if (!m_bGroupDirty) return false;
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadGroup GroupFile[%s]\n", m_strGroupFile.c_str());
    try {
        std::string text;
        std::vector<LocalGroupData> records;
        if (!plat_fs::ReadFile(m_strGroupFile.c_str(), text) || !ParseGroupFile(text.data(), text.size(), records)) {
            SetTaskActionErrorType(NS_TA::TA_FILE_EMPTY);
            return false;
        }
        std::set<std::string> seen;
        for (LocalGroupData& r : records)
            if (!r.m_strDisplayName.empty() && seen.insert(r.m_strDisplayName).second)
                m_listGroup.push_back(std::move(r));
    } catch (const std::bad_alloc&) {
        app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadGroup Fail to load file[%s]\n",
                m_strGroupFile.c_str());
        m_listGroup.clear();
        SetTaskActionErrorType(NS_TA::TA_FILE_OPEN_FAILED);
        return false;
    }
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadGroup end\n");
    return true;
}

bool CContactLocalSaveAction::LoadItem() {
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadItem begin\n");
    m_listItem.clear();
    if (!m_bItemDirty) return false;
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadItem File[%s]\n", m_strItemFile.c_str());
    try {
        std::string text;
        std::vector<LocalItemData> records;
        if (!plat_fs::ReadFile(m_strItemFile.c_str(), text) || !ParseContactFile(text.data(), text.size(), records)) {
            SetTaskActionErrorType(NS_TA::TA_FILE_EMPTY);
            return false;
        }
        std::set<std::string> seen;
        for (LocalItemData& r : records)
            if (!r.m_strDisplayName.empty() && seen.insert(r.m_strDisplayName).second)
                m_listItem.push_back(std::move(r));
    } catch (const std::bad_alloc&) {
        app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadItem Fail to load file[%s]\n",
                m_strItemFile.c_str());
        m_listItem.clear();
        SetTaskActionErrorType(NS_TA::TA_FILE_OPEN_FAILED);
        return false;
    }
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::LoadItem end\n");
    return true;
}

bool CContactLocalSaveAction::SaveGroup() {
    if (!m_bGroupDirty) return false;
    std::vector<LocalGroupData> out;
    for (const LocalGroupData& g : m_listGroup) out.push_back(ToFileForm(g));
    CLocalFileStore store;
    return store.Write(m_strGroupFile, RenderGroupFile(out));
}

bool CContactLocalSaveAction::SaveItem() {
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::SaveItem()\n");
    if (!m_bItemDirty) return false;
    std::vector<LocalItemData> out;
    for (const LocalItemData& c : m_listItem) out.push_back(ToFileForm(c));
    CLocalFileStore store;
    return store.Write(m_strItemFile, RenderContactFile(out));
}

}  // namespace NS_DIRECTORY
