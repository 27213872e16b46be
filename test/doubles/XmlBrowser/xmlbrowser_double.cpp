// Double of the XML browser service that call control calls.
#include "XmlBrowser/xmlbrowser_api.h"
#include "host/recorder.h"

void xmlbrowser_HideXmlBrowser(bool hide) {
    host::RecordCall(host::EvKind::Logic, "xmlbrowser_HideXmlBrowser", {{"hide", hide ? "1" : "0"}});
}
