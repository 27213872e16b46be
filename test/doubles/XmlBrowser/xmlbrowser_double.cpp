// Double of the XML browser service that call control calls.
#include "XmlBrowser/xmlbrowser_api.h"
#include "host/recorder.h"

#include <string>

void xmlbrowser_HideXmlBrowser(bool hide) {
    host::RecordCall(host::EvKind::Logic, "xmlbrowser_HideXmlBrowser", {{"hide", hide ? "1" : "0"}});
}

void xmlbrowser_Enter(const char* url, bool exitOthers) {
    host::RecordCall(host::EvKind::Logic, "xmlbrowser_Enter",
                     {{"url", host::Quote(url ? url : "")}, {"exitOthers", exitOthers ? "1" : "0"}});
}
