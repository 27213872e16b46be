// The GUI application's language helper, as the settings use it: the list of
// installed languages and the loading of one of them.
#pragma once

#include <string>

namespace RIR_ArrayHelper {
template <class T, bool b, int n>
class chObjArray;
}

// One installed language: four texts, the first its name.
class CLangInfo {
public:
    std::string m_strName;
    std::string m_strFile;
    std::string m_strShowName;
    std::string m_strFont;
};

class CLanguageHelper {
public:
    // Fills all with one element per installed language; false when the
    // languages cannot be listed.
    bool GetAllLangInfo(RIR_ArrayHelper::chObjArray<CLangInfo, true, 4>& all);
    // Loads the named language; drops the loaded one.
    void InitializeLangHelper(const char* name);
    void UninitializeLangHelper();
};

// The helper; null while the GUI has none.
CLanguageHelper* GetLanguageHelper();
