// The emergency numbers (always dialled, whatever the dial plan) and the
// callers that pass DND; both lists follow the configuration lazily.
#include <list>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "gui/common_api.h"

namespace NS_CU {

namespace {
const char* kDefaultEmergency = "110,119,120,999";

// Rebuilds the list when the configuration text differs from the one it was
// last built from.
void Reload(const std::string& text, std::string& last, std::list<std::string>& list, const char* note) {
    // Compares the whole text, so a lookup with unchanged configuration costs one comparison and
    // no parsing. At the start last is empty, so an empty setting leaves the list empty without a
    // log line.
    if (text == last) return;
    last = text;
    CU_INFO("%s", note);
    list.clear();
    CommonAPI_ParseStringBySeparator(text, ',', list);
}
}  // namespace

CEmergencyManager* CEmergencyManager::m_pManager = nullptr;

CEmergencyManager* CEmergencyManager::GetInstance() {
    if (!m_pManager) {
        m_pManager = new CEmergencyManager;
        m_pManager->MyInit();
    }
    return m_pManager;
}

void CEmergencyManager::ReleaseInstance() {
    delete m_pManager;
    m_pManager = nullptr;
}

void CEmergencyManager::MyInit() {
    MyLoadEmergency();
    LoadDNDEmergency();
}

void CEmergencyManager::MyLoadEmergency() {
    std::string text = configParser_GetConfigString("EmergencyNumberList");
    // Clearing the setting brings back the four default numbers and not an empty list; the DND
    // list has no such default.
    if (text.empty()) text = kDefaultEmergency;
    Reload(text, m_emergencyText, m_emergency, "[Emergency] Reload emergency number list.\n");
}

void CEmergencyManager::LoadDNDEmergency() {
    Reload(configParser_GetConfigString("DNDEmergencyNumberList"), m_dndEmergencyText, m_dndEmergency,
           "[Emergency] Reload DND emergency number list.\n");
}

bool CEmergencyManager::IsEmergencyNumber(const std::string& number, bool prefix) {
    if (number.empty()) return false;
    // Checked at each query, so a changed setting takes effect at the next number without a change
    // message.
    MyLoadEmergency();
    for (const std::string& entry : m_emergency) {
        // An empty entry would match every number in the prefix case, since comparing zero
        // characters gives equality.
        if (entry.empty()) continue;
        // With prefix set, "1105" matches the entry "110"; without it only "110" does. A number
        // shorter than the entry, such as "11", matches neither way.
        if (prefix ? number.compare(0, entry.size(), entry) == 0 : number == entry) return true;
    }
    return false;
}

bool CEmergencyManager::IsEmergencyImcomingCall(const std::string& number) {
    // The switch comes first: while it is 0, no caller passes, whatever the list holds. When it is
    // on, a number has to equal an entry in full.
    if (number.empty() || configParser_GetConfigInt("DNDEmergencySwitch") == 0) return false;
    LoadDNDEmergency();
    for (const std::string& entry : m_dndEmergency)
        if (entry == number) return true;
    return false;
}

}  // namespace NS_CU

bool CommonUnits_IsIncomingEmergency(const std::string& number) {
    NS_CU::CEmergencyManager* manager = NS_CU::CEmergencyManager::GetInstance();
    return manager && manager->IsEmergencyImcomingCall(number);
}
