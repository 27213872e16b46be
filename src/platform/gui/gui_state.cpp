/*
 * Keeps the one State that the GUI functions answer from, and two tables, keyed by function name,
 * that shape how calls with a record are logged. A snapshot picks the fields to record, and a
 * check may reject the record first. CallWithSnapshot brings both together. Each reset puts State
 * back to its defaults but leaves the tables as they are.
 */
#include "host/gui_state.h"

#include "gui/app_hooks.h"
#include "gui_record.h"
#include "host/host.h"

#include <map>

int g_bAfterInit = 0;

namespace host {
namespace gui {

// Built on first use, so code running during static initialisation can already call it.
State& state() {
    static State s;
    return s;
}

namespace {

struct ResetRegistrar {
    ResetRegistrar() {
        AddResetHook([] {
            state() = State{};
            // After a reset the flag reads 1, although it starts as 0 when the program loads.
            g_bAfterInit = 1;
        });
    }
} registrar;

}  // namespace

}  // namespace gui
}  // namespace host

namespace host {
namespace gui {
namespace {
// Looked up by the caller's name as it stands (std::less<>): the key screen
// redraws every key through here, recording on or off.
std::map<std::string, std::function<RecordFields(const void*)>, std::less<>>& Snapshots() {
    static std::map<std::string, std::function<RecordFields(const void*)>, std::less<>> snapshots;
    return snapshots;
}
}  // namespace

// A second registration for the same name replaces the first, and an empty function counts as
// none.
void SetRecordSnapshot(const std::string& function, std::function<RecordFields(const void*)> fields) {
    Snapshots()[function] = std::move(fields);
}

namespace {
std::map<std::string, std::function<std::string(const void*)>, std::less<>>& Checks() {
    static std::map<std::string, std::function<std::string(const void*)>, std::less<>> checks;
    return checks;
}
}  // namespace

void SetRecordCheck(const std::string& function, std::function<std::string(const void*)> check) {
    Checks()[function] = std::move(check);
}

RecordFields SnapshotFields(const char* function, const void* record) {
    auto it = Snapshots().find(function);
    if (it == Snapshots().end() || !it->second || !record) return {};
    return it->second(record);
}

// The check runs even with recording off, so a bad record is still reported. In that case the call
// is logged without fields, since the snapshot is not asked to read a rejected record.
void CallWithSnapshot(const char* function, const void* record) {
    auto check = Checks().find(function);
    if (record && check != Checks().end() && check->second) {
        std::string wrong = check->second(record);
        if (!wrong.empty()) {
            host::Fail(std::string(function) + ": " + wrong);
            if (RecordingOn()) Call(function);
            return;
        }
    }
    // Leaving here spares the snapshot's work when nothing is recorded.
    if (!RecordingOn()) return;
    auto it = Snapshots().find(function);
    RecordFields fields;
    if (it != Snapshots().end() && it->second && record) fields = it->second(record);
    Call(function, std::move(fields));
}

}  // namespace gui
}  // namespace host
