// Background local-file actions from a script, answered by one receiver of
// the host program on "app_Dalmor".
#include "taskaction_commands.h"

#include "FileAction.h"
#include "TaskActionThread.h"
#include "host/recorder.h"
#include "ldap_hook.h"
#include "taskaction_api.h"

namespace hostapp {

namespace {

class ScriptReceiver : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        auto* file = dynamic_cast<NS_TA::CLocalFileAction*>(action);
        if (!file) return;
        Note(std::string("taskaction callback ") + (file->IsRead() ? "read " : "write ") + file->GetFilePath() +
             " error=" + std::to_string((int)file->GetTaskActionErrorType()) +
             " content=" + host::Quote(file->GetFileContent()));
        TaskAction_DestroyLocalFileAction(file);
    }
};

ScriptReceiver* g_receiver = nullptr;

}  // namespace

void DefineTaskActionCommands(Script& s) {
    // Call control's LDAP look-ups run as task actions, as in the GUI application.
    host::gui::InstallLdapSearchHook();
    s.Define("taskaction", 3, {}, [](Args& a, std::string& error) {
        bool read = !a.words.empty() && a.words[0] == "read";
        bool write = !a.words.empty() && a.words[0] == "write";
        if ((!read && !write) || a.words.size() != (read ? 2u : 3u)) {
            error = "usage: taskaction read PATH | taskaction write PATH TEXT";
            return false;
        }
        if (!g_receiver) g_receiver = new ScriptReceiver();
        NS_TA::CLocalFileAction* action = TaskAction_CreateLocalFileAction(a.words[1].c_str());
        action->SetRead(read);
        if (write) action->SetFileContent(a.words[2]);
        action->SetSync(false);
        action->SetCallback(g_receiver);
        if (!TaskAction_ExecAction(action)) {
            Note("taskaction " + a.words[0] + " " + a.words[1] + " not queued");
            TaskAction_DestroyLocalFileAction(action);
        }
        return true;
    });
}

void StopTaskAction() {
    delete g_receiver;
    g_receiver = nullptr;
    NS_TA::CTaskActionThreadManager::RemoveInstance();
}

}  // namespace hostapp
