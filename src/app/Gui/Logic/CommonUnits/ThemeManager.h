// The installed themes: the sub-folders of the theme root, listed once, the
// default theme first.
#pragma once

#include <list>
#include <string>

struct ThemeListData;

namespace NS_CU {

class CThemeManager {
public:
    struct ThemeData {
        std::string m_strPath;
        ThemeData() { Reset(); }
        void Reset() { m_strPath.clear(); }
    };

    static CThemeManager* GetInstance();
    static void ReleaseInstance();

    int GetThemeList(ThemeListData* out) const;
    std::string GetThemePathByIndex(int index) const;
    std::string GetDefThemePath() const { return m_strDefault; }

private:
    CThemeManager();
    int MyInit() { return MyLoadThemeList(); }
    int MyFinal() { return MyUnLoadThemeList(); }
    int MyLoadThemeList();
    int MyUnLoadThemeList();

    std::list<ThemeData> m_listTheme;
    std::string m_strDefault;

    static CThemeManager* m_pInst;
};

}  // namespace NS_CU
