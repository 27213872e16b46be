/*
 * Answers language requests from the state: the list of names there becomes the CLangInfo entries,
 * and a switch makes listing fail. GetLanguageHelper hands out one shared helper, or null when the
 * state has none.
 */
#include "gui/language.h"

#include <vector>

#include "gui_record.h"
#include "host/gui_state.h"
#include "rir/rir_array_fill.h"

bool CLanguageHelper::GetAllLangInfo(RIR_ArrayHelper::chObjArray<CLangInfo, true, 4>& all) {
    const host::gui::State& g = host::gui::state();
    bool ok = !g.languageListFails;
    if (ok) {
        std::vector<CLangInfo> values;
        for (const std::string& name : g.languages) {
            CLangInfo info;
            info.m_strName = name;
            // The file name is derived from the language name: "English" gives "English.lang".
            info.m_strFile = name + ".lang";
            info.m_strShowName = name;
            values.push_back(info);
        }
        // A failed fill is reported just like a failed listing.
        ok = RIR_ArrayHelper::base_array_fill::Fill(all, values);
    }
    return host::gui::Answer("CLanguageHelper::GetAllLangInfo", {}, ok, host::gui::Bool(ok));
}

void CLanguageHelper::InitializeLangHelper(const char* name) {
    host::gui::Call("CLanguageHelper::InitializeLangHelper", {{"name", host::gui::Text(name)}});
}

void CLanguageHelper::UninitializeLangHelper() { host::gui::Call("CLanguageHelper::UninitializeLangHelper"); }

// Unlike the other calls, this one is not recorded.
CLanguageHelper* GetLanguageHelper() {
    static CLanguageHelper helper;
    return host::gui::state().languageHelper ? &helper : nullptr;
}
