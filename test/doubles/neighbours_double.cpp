// Doubles of the neighbours call control calls: shared call appearance,
// Bluetooth, auto-provisioning codes, XML browser, call park.
#include <string>

#include "BroadSoftSCA/sca_api.h"
#include "CallPark/callpark_api.h"
#include "CommonUnits/common_units_api.h"
#include "Talk/CallInfo.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "host/recorder.h"

void bsSCA_SeizeLine(void* call, bool seize) {
    auto* info = static_cast<CCallInfo*>(call);
    if (!info || !info->m_bUseSharedLine || info->m_bLineSeized == seize || !info->m_pSipAccount) return;
    host::RecordCall(host::EvKind::Logic, "bsSCA_SeizeLine",
                     {{"call", std::to_string(info->m_iCallId)}, {"seize", seize ? "1" : "0"}});
    info->m_bLineSeized = seize;
}

int Bluetooth_EndCall() {
    host::RecordCall(host::EvKind::Logic, "Bluetooth_EndCall", {});
    return 1;
}

void CAutoPCodePaser::Init() { host::RecordCall(host::EvKind::Logic, "CAutoPCodePaser::Init", {}); }
int CAutoPCodePaser::MatchAutoProvisionPrefix(const std::string& text) {
    host::RecordCall(host::EvKind::Logic, "CAutoPCodePaser::MatchAutoProvisionPrefix", {{"text", host::Quote(text)}});
    return -1;
}
CAutoPCodePaser* GetParserInstance() {
    static CAutoPCodePaser parser;
    return &parser;
}

void xmlbrowser_HideXmlBrowser(bool hide) {
    host::RecordCall(host::EvKind::Logic, "xmlbrowser_HideXmlBrowser", {{"hide", hide ? "1" : "0"}});
}

void callPark_RetrieveCallPark(const RIR_StringHelper::chReferenceStringT<char>& extension, int accountId) {
    host::RecordCall(host::EvKind::Logic, "callPark_RetrieveCallPark",
                     {{"extension", host::Quote((const char*)extension)}, {"account", std::to_string(accountId)}});
}
