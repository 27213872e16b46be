// The zero-touch wizard's window and sub pages: each call is recorded.
#include "gui/zero_ui.h"

#include "gui/base_ui.h"
#include "gui_record.h"
#include "host/gui_state.h"

using host::gui::Answer;
using host::gui::Args;
using host::gui::Bool;
using host::gui::Call;
using host::gui::Int;
using host::gui::Text;

// Records requests to the zero-touch wizard and answers its questions from the shared state().
// Opening or destroying the dialog does not touch state().top, so LogicUIManager_IsTopWndZero
// follows only what is set there separately.
void ZeroSPTouch_OpenDlg(const std::string& page, bool modal) {
    Call("ZeroSPTouch_OpenDlg", {{"page", Text(page)}, {"modal", Bool(modal)}});
}

void ZeroSPTouch_Destroy() { Call("ZeroSPTouch_Destroy"); }

bool LogicUIManager_IsTopWndZero() {
    const bool v = host::gui::state().top == host::gui::Window::Zero;
    return Answer("LogicUIManager_IsTopWndZero", {}, v, Bool(v));
}

bool CNetworkChangeObject::GetNetworkChangeFlag() const {
    const bool v = host::gui::state().networkChanged;
    return Answer("CNetworkChangeObject::GetNetworkChangeFlag", {}, v, Bool(v));
}

CNetworkChangeObject* GetNetworkChangeObjectInstance() {
    // One object for all callers, returned unrecorded; the record shows the flag query instead.
    static CNetworkChangeObject object;
    return &object;
}

void BaseUI_CreateSubPage(const SubMenuData& data) {
    Args args{{"page", Text(data.strPageName)}, {"mode", Int(data.eMode)}};
    // The snapshot's fields follow page and mode in the same argument list, so one call holds
    // both.
    for (auto& f : host::gui::SnapshotFields("BaseUI_CreateSubPage", &data)) args.push_back(std::move(f));
    Call("BaseUI_CreateSubPage", std::move(args));
}
