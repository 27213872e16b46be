/*
 * Reads or writes the group file and the contact file as one task action, working on lists of its
 * own and not on the model's. Exec picks the direction from the read flag; each direction handles
 * groups, then contacts, and succeeds only when both do. The dirty flags select the lists in both
 * directions, so they must be set, along with the paths, before the action runs. After a load the
 * model takes the lists over in a separate step.
 */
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

// Letter case is ignored, so "Bob" and "bob" compare as equal and neither sorts before the other.
bool CompareGroup(const LocalGroupData& a, const LocalGroupData& b) {
    return strcasecmp(a.m_strDisplayName.c_str(), b.m_strDisplayName.c_str()) < 0;
}

bool CompareItem(const LocalItemData& a, const LocalItemData& b) {
    return strcasecmp(a.m_strDisplayName.c_str(), b.m_strDisplayName.c_str()) < 0;
}

CContactLocalSaveAction::CContactLocalSaveAction() { m_nRequestType = kRequestType; }

bool CContactLocalSaveAction::Exec() { return IsRead() ? Load() : Save(); }

bool CContactLocalSaveAction::Load() {
    // Both files are tried even when the first fails, so one list may be filled although the
    // answer is false. A list that was not asked for counts as a failure as well.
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

namespace {
// One file into its list: empty names and names repeated byte for byte are
// dropped here; the take-over applies the model reader's own rules to the
// rest. The texts name the member ("LoadGroup") and its file ("GroupFile").
template <typename Record>
bool LoadList(NS_TA::CTaskAction& action, const char* member, const char* file, bool wanted, const std::string& path,
              bool (*parse)(const char*, size_t, std::vector<Record>&), std::list<Record>& out) {
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::%s begin\n", member);
    // Emptied before any test, so a skipped or failed load never leaves records from an earlier
    // run.
    out.clear();
    if (!wanted) return false;
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::%s %s[%s]\n", member, file, path.c_str());
    try {
        std::string text;
        std::vector<Record> records;
        if (!plat_fs::ReadFile(path.c_str(), text) || !parse(text.data(), text.size(), records)) {
            // An unreadable file and one the parser refuses are reported alike.
            action.SetTaskActionErrorType(NS_TA::TA_FILE_EMPTY);
            return false;
        }
        std::set<std::string> seen;
        // The file's order is kept and the first of equal names wins: "Bob", "bob", "Bob" leaves
        // "Bob" and "bob".
        for (Record& r : records)
            if (!r.m_strDisplayName.empty() && seen.insert(r.m_strDisplayName).second) out.push_back(std::move(r));
    } catch (const std::bad_alloc&) {
        app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::%s Fail to load file[%s]\n", member, path.c_str());
        // Memory may run out halfway through, so the partial list is dropped; otherwise it could
        // pass for a whole directory.
        out.clear();
        action.SetTaskActionErrorType(NS_TA::TA_FILE_OPEN_FAILED);
        return false;
    }
    app_log(kLogModule, kLogInfo, "CContactLocalSaveAction::%s end\n", member);
    return true;
}
}  // namespace

bool CContactLocalSaveAction::LoadGroup() {
    return LoadList(*this, "LoadGroup", "GroupFile", m_bGroupDirty, m_strGroupFile, ParseGroupFile, m_listGroup);
}

bool CContactLocalSaveAction::LoadItem() {
    return LoadList(*this, "LoadItem", "File", m_bItemDirty, m_strItemFile, ParseContactFile, m_listItem);
}

bool CContactLocalSaveAction::SaveGroup() {
    if (!m_bGroupDirty) return false;
    std::vector<LocalGroupData> out;
    // The records are converted as copies, so the action's list keeps its own form, and the whole
    // text is rendered before the store is called.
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
