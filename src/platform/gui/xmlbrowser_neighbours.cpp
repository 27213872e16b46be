// GUI modules the XML browser's commands reach: call log, directory.
#include "gui/calllog.h"
#include "gui/directory_ui.h"
#include "gui_record.h"

using host::gui::Call;

bool NS_CALLLOG::CCallLogModel::RemoveAllLogsByClickAction(const std::string& clickAction) {
    Call("CCallLogModel::RemoveAllLogsByClickAction", {{"action", host::gui::Text(clickAction)}});
    return true;
}

