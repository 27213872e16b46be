// The directory shortcuts of the GUI's directory menu, read from
// "/config/data/favorite_setting.xml" and handed out with the switches of
// their services applied.
#pragma once

#include <list>
#include <string>
#include <vector>

struct DirShortcutData {
    std::string m_strIdName;
    void Reset() { m_strIdName.clear(); }
};

// The GUI's request (begin index, count) and the answer (the shortcuts
// appended, their number written).
struct DirShortcutListData {
    std::list<DirShortcutData> m_listShortcut;
    int m_nBeginIndex = 0;
    int m_nCount = 0;
    int m_nRetCount = 0;
};

namespace NS_DIRECTORY {

class CDirectoryShortcut {
public:
    struct ItemData {
        std::string m_strIdName;
        std::string m_strDisplayName;
        int m_nPriority = 0;
        bool m_bEnabled = false;
        // Lower priority first; a null record sorts after every record.
        static bool CompareVal(const ItemData* a, const ItemData* b);
    };

    static CDirectoryShortcut& GetInstance();
    static void ReleaseInstance();

    bool Init();
    bool ReloadConfigure();
    bool LoadConfigure();
    bool Final();
    bool ClearVec();
    bool GetShortcutList(DirShortcutListData* list);

private:
    CDirectoryShortcut() = default;
    ~CDirectoryShortcut();

    static CDirectoryShortcut* m_pInst;
    std::vector<ItemData*> m_vecItems;
};

}  // namespace NS_DIRECTORY
