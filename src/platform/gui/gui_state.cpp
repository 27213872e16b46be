#include "host/gui_state.h"

#include "gui/app_hooks.h"
#include "host/host.h"

int g_bAfterInit = 0;

namespace host {
namespace gui {

State& state() {
    static State s;
    return s;
}

namespace {

struct ResetRegistrar {
    ResetRegistrar() {
        AddResetHook([] {
            state() = State{};
            g_bAfterInit = 1;
        });
    }
} registrar;

}  // namespace

}  // namespace gui
}  // namespace host
