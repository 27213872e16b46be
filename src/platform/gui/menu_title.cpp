// The menu module's title manager of the GUI stand-in.
#include "gui/menu.h"
#include "gui_record.h"
#include "host/gui_state.h"

using namespace host::gui;

namespace NS_MENU {

// Hands out the one title manager while state().menuAvailable is set and null otherwise; titles
// set through it land in the map that CMenuController::GetTitleByClickAction reads.
CMenuTitleManager* CMenuTitleManager::GetInstance() {
    static CMenuTitleManager manager;
    CMenuTitleManager* p = state().menuAvailable ? &manager : nullptr;
    return Answer("CMenuTitleManager::GetInstance", {}, p, p ? "1" : "null");
}

void CMenuTitleManager::SetTitle(const std::string& clickAction, const std::string& title) {
    // A second title for the same action replaces the first.
    state().menuTitles[clickAction] = title;
    Call("CMenuTitleManager::SetTitle", {{"action", Text(clickAction)}, {"title", Text(title)}});
}

}  // namespace NS_MENU
