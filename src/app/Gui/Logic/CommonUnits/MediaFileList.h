// The design the four media file lists share: a list file names the folders,
// the readable ones are scanned, and the list keeps the full paths sorted
// folder by folder behind a two-character prefix ("A_", "B_", ...; "Z_" for
// a path in no folder, "@_" for a default listed first).
#pragma once

#include <list>
#include <string>

namespace NS_CU {

class CMediaFileList {
public:
    // One entry: the sort prefix followed by the full path.
    struct MediaData {
        std::string m_strSortKey;
        MediaData() { Reset(); }
        void Reset() { m_strSortKey.clear(); }
        std::string Path() const { return m_strSortKey.size() < 2 ? std::string() : m_strSortKey.substr(2); }
    };
    // One folder of the list file; the path is relative to "/".
    struct ConfigureItem {
        std::string m_strPath;
        std::string m_strSortIndex;
        std::string m_strShortName;
        bool m_bCanRead;
        bool m_bCanWrite;
        ConfigureItem() { Reset(); }
        void Reset() {
            m_strPath.clear();
            m_strSortIndex.clear();
            m_strShortName.clear();
            m_bCanRead = m_bCanWrite = false;
        }
    };
    struct ConfigureListData {
        std::string m_strFilter;
        std::list<ConfigureItem> m_listItem;
        void Reset() {
            m_strFilter.clear();
            m_listItem.clear();
        }
    };
    struct ImportConfigureItem {
        std::string m_strPath;
        std::string m_strFilter;
        void Reset() {
            m_strPath.clear();
            m_strFilter.clear();
        }
    };

    // What tells the lists apart.
    struct Kind {
        const char* listFile;     // under "/phone/resource/mediafile/"
        const char* rootElement;  // its document element
        const char* kindFolder;   // the folder of the kind in each family ("sound/")
        int listedAdd;            // add of a listed path
        int emptyDelete;          // delete of an empty path
        bool defaultRefusedFirst; // the default path is refused before the look-up
        bool defaultEntry;        // the default path is listed first
        bool readImport;          // the "Import" element is read
    };

protected:
    explicit CMediaFileList(const Kind& kind) : m_kind(kind) {}
    virtual ~CMediaFileList() = default;
    CMediaFileList(const CMediaFileList&) = delete;
    CMediaFileList& operator=(const CMediaFileList&) = delete;

    // Reads the list file (once per process: callers keep the records).
    bool LoadConfigure();
    // Puts the default entry first where the list has one, then scans every
    // readable folder; false when a scan failed.
    bool LoadList();
    bool LoadFolder(const std::string& folder, const std::string& filter);
    void ClearList() { m_listData.clear(); }
    void ClearConfigure() { m_configure.Reset(); }

    int Add(const std::string& path);
    int Remove(const std::string& path);
    bool CanRemove(const std::string& path) const;
    bool Exist(const std::string& path) const;
    std::string PathAt(int index) const;
    int AppendAll(std::list<std::string>* out) const;

    const MediaData* FindByPath(const std::string& path) const;
    const MediaData* FindByIndex(int index) const;
    const ConfigureItem* FindConfigure(const std::string& path) const;
    std::string FindSortIndex(const std::string& path) const;

    // A delete request for a path that is not listed.
    virtual void OnNotListed() {}
    // After a file was deleted and its entry removed.
    virtual void OnRemoved(const std::string& /*path*/) {}

    std::list<MediaData> m_listData;
    ConfigureListData m_configure;
    ImportConfigureItem m_import;
    std::string m_strDefault;

private:
    const Kind& m_kind;
};

// True for a full path in normal form: no "." or ".." component, no doubled
// or trailing "/". Only such paths are added or deleted.
bool IsNormalMediaPath(const std::string& path);

}  // namespace NS_CU
