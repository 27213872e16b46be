// The XML browser window: each call is recorded.
#include "gui/xmlbrowser_ui.h"

#include "gui_record.h"

using host::gui::Call;
using host::gui::Int;

// Passes each request for the XML browser window to Call with its arguments as text; no state is
// written here, so showing or destroying a message changes no later answer.
void XmlBrowserUI_UpdateWnd() { Call("XmlBrowserUI_UpdateWnd"); }
void XmlBrowserUI_ShowMessage(int tip, unsigned ms) {
    Call("XmlBrowserUI_ShowMessage", {{"tip", Int(tip)}, {"ms", Int((long)ms)}});
}
void XmlBrowserUI_DestroyMessage() { Call("XmlBrowserUI_DestroyMessage"); }
void XmlBrowserUI_ExitXBDlg(int id, bool flag) {
    Call("XmlBrowserUI_ExitXBDlg", {{"id", Int(id)}, {"flag", host::gui::Bool(flag)}});
}
