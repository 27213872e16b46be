/*
 * Registers functions that turn the data behind certain GUI calls into named text fields, which
 * tests can then match in the recorded events. Two of them read the record passed with the call,
 * while the pickup menu's ignores it and asks the key logic for the list. Install them before the
 * events of interest, since a snapshot is taken as a call is recorded.
 */
#include "dsskey_snapshot.h"

#include <string>

#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_types.h"
#include "gui/base_ui.h"
#include "host/gui_state.h"
#include "host/recorder.h"

namespace dsskeytest {

void InstallDsskeySnapshot() {
    // The pointer arrives untyped, so the cast holds only while the name is registered for a call
    // that passes a DssKeyLogicData.
    host::gui::SetRecordSnapshot("dsskeyUI_RefreshDsskey", [](const void* p) {
        const DssKeyLogicData* d = static_cast<const DssKeyLogicData*>(p);
        return host::gui::RecordFields{{"type", std::to_string((int)d->type)},
                                       {"key", std::to_string(d->keyInfo.KeyIndex())},
                                       {"module", std::to_string(d->keyInfo.RavoIndex())},
                                       {"label", host::Quote(d->label)},
                                       {"value", host::Quote(d->value)},
                                       {"line", std::to_string(d->line)},
                                       {"status", std::to_string(d->status)}};
    });
    // The call id a call-centre key hands to its sub page (none without one).
    host::gui::SetRecordSnapshot("BaseUI_CreateSubPage", [](const void* p) {
        const SubMenuData* d = static_cast<const SubMenuData*>(p);
        if (!d->pData) return host::gui::RecordFields{};
        return host::gui::RecordFields{{"call", std::to_string(*static_cast<const int*>(d->pData))}};
    });
    // The pickup menu's entries, read back as the GUI reads them.
    auto pickup = [](const void*) {
        QPList<std::string> lines;
        dsskey_GetPickupMenuList(lines);
        // The count comes first, then one "entry" field per line in list order, so the fields
        // repeat the same name.
        host::gui::RecordFields fields{{"entries", std::to_string(lines.size())}};
        for (auto* n = lines.begin(); n != lines.end(); n = n->next) fields.push_back({"entry", host::Quote(n->value)});
        return fields;
    };
    // Entering and updating the menu share one function, so both events show the same fields.
    host::gui::SetRecordSnapshot("talkUI_EnterPickupMenu", pickup);
    host::gui::SetRecordSnapshot("talkUI_UpdatePickupMenu", pickup);
}

}  // namespace dsskeytest
