#include "logic_start.h"

#include "host/host.h"

#ifdef HAVE_PLAT_GUI
#include "gui/app_hooks.h"
#endif

namespace hostapp {

namespace {
bool g_started = false;
}

void DefineLogicCommands(Script& s) {
    s.Define("start", [](Args& a, std::string& error) {
        if (g_started) {
            error = "already started";
            return false;
        }
        bool ready = a.words.empty() || a.words[0] != "not-ready";
        // The libraries' start-up functions are called here, in the GUI's order,
        // as each subsystem lands.
        g_started = true;
        host::RunUntilIdle();
#ifdef HAVE_PLAT_GUI
        g_bAfterInit = ready ? 1 : 0;
#else
        (void)ready;
#endif
        return true;
    });
    s.Define("ready", [](Args&, std::string&) {
#ifdef HAVE_PLAT_GUI
        g_bAfterInit = 1;
#endif
        return true;
    });
}

void StopLogic() {
    if (!g_started) return;
    g_started = false;
}

}  // namespace hostapp
