// The theme list and its entry points.
#include "ThemeManager.h"

#include "CommonUnits/common_units_api.h"
#include "gui/common_api.h"

namespace NS_CU {

namespace {
const char* const kThemeRoot = "/phone/resource/theme/";
}  // namespace

CThemeManager* CThemeManager::m_pInst = nullptr;

CThemeManager::CThemeManager() {
    m_strDefault = kThemeRoot;
    // kThemeRoot already ends in a slash, which gives "/phone/resource/theme/default". The check
    // matters only if the root is changed to one without it.
    if (m_strDefault.back() != '/') m_strDefault += "/";
    m_strDefault += "default";
}

CThemeManager* CThemeManager::GetInstance() {
    if (!m_pInst) {
        m_pInst = new CThemeManager();
        m_pInst->MyInit();
    }
    return m_pInst;
}

void CThemeManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

// If the root cannot be listed the result is 0 and the list stays empty. GetInstance ignores the
// result, so there is no new attempt until the manager is released and created again.
int CThemeManager::MyLoadThemeList() {
    std::list<std::string> folders;
    if (!CommonAPI_FindDirectoryInDirectory(folders, kThemeRoot, true)) return 0;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        ThemeData theme;
        theme.m_strPath = folder;
        // Full paths are compared, so the default theme gets index 0 if its folder exists. The
        // others keep the order in which they were found.
        if (folder == m_strDefault)
            m_listTheme.push_front(theme);
        else
            m_listTheme.push_back(theme);
    }
    return 1;
}

int CThemeManager::MyUnLoadThemeList() {
    m_listTheme.clear();
    return 1;
}

// Appends to the caller's list without clearing it. The result is 1 even when there are no themes;
// 0 means only that out is null.
int CThemeManager::GetThemeList(ThemeListData* out) const {
    if (!out) return 0;
    for (const ThemeData& theme : m_listTheme)
        if (!theme.m_strPath.empty()) out->m_listTheme.push_back(theme.m_strPath);
    return 1;
}

std::string CThemeManager::GetThemePathByIndex(int index) const {
    if (index < 0) return std::string();
    // The index counts non-empty paths only, matching what GetThemeList hands out. With index 1
    // the first theme lowers it to 0 and the second is returned.
    for (const ThemeData& theme : m_listTheme)
        if (!theme.m_strPath.empty() && index-- == 0) return theme.m_strPath;
    return std::string();
}

}  // namespace NS_CU

using NS_CU::CThemeManager;

int CommonUnits_GetThemeList(ThemeListData* out) {
    CThemeManager* m = CThemeManager::GetInstance();
    return m ? m->GetThemeList(out) : 0;
}
std::string CommonUnits_GetThemePathByIndex(int index) {
    CThemeManager* m = CThemeManager::GetInstance();
    return m ? m->GetThemePathByIndex(index) : std::string();
}
std::string CommonUnits_GetDefThemePath() {
    CThemeManager* m = CThemeManager::GetInstance();
    return m ? m->GetDefThemePath() : std::string();
}
