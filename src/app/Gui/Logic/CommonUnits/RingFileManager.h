// The ring list: created on first use, re-scanned on configuration change 53.
#pragma once

#include "MediaFileList.h"
#include "msghandler/rir_msg_handler.h"

struct RingFileListData;

namespace NS_CU {

// Puts ring names on the list that CMediaFileList keeps: adding, removing and looking up are
// forwarded to the base. What this class adds is the default ring, the folder queries and the
// reaction to a configuration change.
class CRingFileManager : public CMediaFileList {
public:
    using RingFileData = MediaData;

    static CRingFileManager* GetInstance();
    static void ReleaseInstance();

    int AddRingFile(const std::string& path) { return Add(path); }
    int RemoveRingFile(const std::string& path) { return Remove(path); }
    bool IsCanRemove(const std::string& path) const { return CanRemove(path); }
    bool IsRingExist(const std::string& path) const { return Exist(path); }
    std::string GetRingByIndex(int index) const { return PathAt(index); }
    int GetRingList(RingFileListData* out) const;
    int GetIndexByName(const std::string&) const { return -1; }

    void SetDefaultRingFile(int index);
    std::string GetDefaultRingFile() const { return m_strDefault; }
    std::string GetDefaultRingFolder() const;
    // Takes the folder from m_import, whereas GetDefaultRingFolder searches the configured items;
    // both add the leading slash.
    std::string GetUserUploadRingFolder() const { return "/" + m_import.m_strPath; }

    int OnConfigChange(msgObject& msg);

private:
    CRingFileManager();
    int MyInit();
    int MyFinal();
    bool MyLoadConfigreFile() { return LoadConfigure(); }
    bool MyLoadRingFileList() { return LoadList(); }
    void MyClearRingFileList() { ClearList(); }
    int MyHandleConfigureMessage(msgObject& msg);

    // Null before the first GetInstance and after ReleaseInstance, so pointers from GetInstance
    // must not be kept across a release.
    static CRingFileManager* m_pInst;
};

}  // namespace NS_CU
