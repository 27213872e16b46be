// Background local-file actions from a script, answered by one receiver of
// the host program on "app_Dalmor".
#include "taskaction_commands.h"

#include "FileAction.h"
#include "TaskActionThread.h"
#include "host/recorder.h"
#include "ldap_hook.h"
#include "taskaction_api.h"
#ifdef HAVE_XML_BROWSER
#include "XmlBrowserAction.h"
#include "XmlObjectParse.h"
#endif

namespace hostapp {

namespace {

// Runs file reads, file writes and XML parses as queued actions and notes their outcome when they
// come back. The taskaction command builds an action, marks it as not synchronous, points it at
// the one shared receiver and queues it. From then on the receiver owns the clean-up: it writes
// the note and then destroys or releases the action. If queueing fails, the command does that
// clean-up itself, so each action is given up on one of the two paths.
class ScriptReceiver : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
#ifdef HAVE_XML_BROWSER
        if (auto* parse = dynamic_cast<CXMLParseAction*>(action)) {
            OnParsed(parse);
            return;
        }
#endif
        // An action of another kind gives null here and is left alone, with no note.
        auto* file = dynamic_cast<NS_TA::CLocalFileAction*>(action);
        if (!file) return;
        // The note reads path, error and content out of the action, so it has to come before the
        // destroy call.
        Note(std::string("taskaction callback ") + (file->IsRead() ? "read " : "write ") + file->GetFilePath() +
             " error=" + std::to_string((int)file->GetTaskActionErrorType()) +
             " content=" + host::Quote(file->GetFileContent()));
        TaskAction_DestroyLocalFileAction(file);
    }

#ifdef HAVE_XML_BROWSER
    // The type, the count of the record's main list and its title.
    static void OnParsed(CXMLParseAction* parse) {
        // The data is taken out of the action and from here on released separately. If it is null,
        // the note shows type=0, items=0 and an empty title.
        XMLParseData* data = parse->TakeoutData();
        int items = 0;
        std::string title;
        if (data && data->m_pData) {
            // The type field alone tells which record m_pData points to, so each case must cast to
            // the record that belongs to its type.
            switch (data->m_eType) {
                case XMT_TEXTMENU: {
                    auto* d = static_cast<XBTextMenuData*>(data->m_pData);
                    items = d->m_listItem.size();
                    title = d->m_attr.m_strTitle;
                    break;
                }
                // A text screen has no list to count, so items stays 0.
                case XMT_TEXTSCREEN: title = static_cast<XBTextScreenData*>(data->m_pData)->m_attr.m_strTitle; break;
                case XMT_INPUT: {
                    auto* d = static_cast<XBInputData*>(data->m_pData);
                    items = d->m_listField.size();
                    title = d->m_attr.m_strTitle;
                    break;
                }
                case XMT_DIRECTORY: {
                    auto* d = static_cast<XBDirectoryData*>(data->m_pData);
                    items = d->m_listItem.size();
                    title = d->m_attr.m_strTitle;
                    break;
                }
                case XMT_EXECUTE: items = static_cast<XBExecuteData*>(data->m_pData)->m_listItem.size(); break;
                case XMT_STATUS: items = static_cast<XBStatusData*>(data->m_pData)->m_listItem.size(); break;
                case XMT_CONFIG: items = static_cast<XBConfigData*>(data->m_pData)->m_listItem.size(); break;
                // Both image types are read through the same record, and only their image list is
                // counted.
                case XMT_IMAGEMENU:
                case XMT_IMAGESCREEN: items = static_cast<XBImageScreenData*>(data->m_pData)->m_listImage.size(); break;
                // The three parts are added up: one header line, five scroll lines and one footer
                // line give items=7.
                case XMT_FORMATTEDTEXT: {
                    auto* d = static_cast<XBFormattedTextData*>(data->m_pData);
                    items = d->m_listHeader.size() + d->m_listScroll.size() + d->m_listFooter.size();
                    break;
                }
                default: break;
            }
        }
        Note("taskaction callback xmlparse " + *parse->GetFileName() + " error=" +
             std::to_string(parse->GetErrorCode()) + " type=" + std::to_string(data ? data->m_eType : 0) +
             " items=" + std::to_string(items) + " title=" + host::Quote(title));
        ReleaseParseData(data);
        // Gives up the reference the command took with AddRef before queueing; the file name and
        // error code were read above, while the action was still held.
        parse->Release();
    }
#endif
};

// Null until the first taskaction command, then shared by all later actions.
ScriptReceiver* g_receiver = nullptr;

}  // namespace

void DefineTaskActionCommands(Script& s) {
    // Call control's LDAP look-ups run as task actions, as in the GUI application.
    host::gui::InstallLdapSearchHook();
    s.Define("taskaction", 3, {}, [](Args& a, std::string& error) {
        bool read = !a.words.empty() && a.words[0] == "read";
        bool write = !a.words.empty() && a.words[0] == "write";
        if (!g_receiver) g_receiver = new ScriptReceiver();
#ifdef HAVE_XML_BROWSER
        // Handled before the usage check, which knows only read and write. In a build without the
        // XML browser the word ends in the usage error.
        if (a.words.size() == 2 && a.words[0] == "xmlparse") {
            auto* parse = new CXMLParseAction(a.words[1].c_str());
            parse->AddRef();
            parse->SetCreatFlag(true);
            parse->SetSync(false);
            parse->SetCallback(g_receiver);
            // A refused action is noted and released here, yet the command still succeeds; the
            // script sees the failure only in the note.
            if (!TaskAction_ExecAction(parse)) {
                Note("taskaction xmlparse " + a.words[1] + " not queued");
                parse->Release();
            }
            return true;
        }
#endif
        // The counts include the verb: "read PATH" is two words, "write PATH TEXT" three. Past
        // this point the indexes 1 and, for a write, 2 are in range.
        if ((!read && !write) || a.words.size() != (read ? 2u : 3u)) {
            error = "usage: taskaction read PATH | taskaction write PATH TEXT | taskaction xmlparse PATH";
            return false;
        }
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
    // With null here a second stop deletes nothing, and a later command would create a new
    // receiver.
    g_receiver = nullptr;
    NS_TA::CTaskActionThreadManager::RemoveInstance();
}

}  // namespace hostapp
