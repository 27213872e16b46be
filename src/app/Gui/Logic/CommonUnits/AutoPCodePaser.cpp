// The auto-provision codes that the dial screen matches while the user dials.
#include <cstdio>
#include <cstring>

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "host/recorder.h"
#include "rir/rir_registry.h"

namespace {
const char* kCodeFile = "/config/system/autop_code.cfg";

// Reads a key into a fixed field, cut to fit and always terminated.
void ReadField(RIR_RegistryHelper::regSection* section, const char* key, char* field, int size) {
    registryGetString(section, key, field, size, "");
    field[size - 1] = '\0';
}

// 1 whole code, 0 the text begins it, -1 otherwise.
int Classify(const std::string& code, const std::string& dialled) {
    // With the code "*12#", the text "*1" gives 0, "*12#" gives 1, and "*13" or "*12#5" gives -1.
    if (dialled.size() > code.size() || code.compare(0, dialled.size(), dialled) != 0) return -1;
    return dialled.size() == code.size() ? 1 : 0;
}
}  // namespace

// Zeroing makes the text fields empty strings until Init fills them. The block belongs to this
// object and goes with it.
Autop_data::Autop_data() : info(new autop_info) { std::memset(info, 0, sizeof *info); }
Autop_data::~Autop_data() { delete info; }

CAutoPCodePaser::~CAutoPCodePaser() {
    for (Autop_data* d : m_codes) delete d;
}

CAutoPCodePaser* GetParserInstance() {
    static CAutoPCodePaser parser;
    return &parser;
}

void CAutoPCodePaser::Release() {
    CU_INFO("release auto provision code\n");
    for (Autop_data* d : m_codes) delete d;
    m_codes.clear();
    // The pointer refers to an entry just deleted, so it has to be dropped together with the list.
    m_pMatched = nullptr;
}

void CAutoPCodePaser::Init() {
    // Emptying the list first makes a second Init replace the codes instead of adding to them. If
    // the profile does not open, the list stays empty.
    Release();
    RIR_RegistryHelper::regProfile* profile = profileOpen(kCodeFile);
    if (!profile) return;
    // Sections are numbered from 1. A missing section or an empty code skips that number only, so
    // gaps do not hide the later sections.
    for (int n = 1; n <= m_iMaxSection; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "autoprovision%d", n);
        RIR_RegistryHelper::regSection* section = registryOpen(kCodeFile, name);
        if (!section) continue;
        char code[256];
        ReadField(section, "code", code, sizeof code);
        if (!code[0]) continue;
        Autop_data* d = new Autop_data;
        d->code = code;
        autop_info* info = d->info;
        ReadField(section, "server_address", info->server_address, sizeof info->server_address);
        ReadField(section, "user", info->user, sizeof info->user);
        ReadField(section, "password", info->password, sizeof info->password);
        ReadField(section, "Name", info->name, sizeof info->name);
        ReadField(section, "AES", info->aes, sizeof info->aes);
        ReadField(section, "MAC_AES", info->mac_aes, sizeof info->mac_aes);
        // Credentials and keys never reach a log line.
        for (const char* secret : {info->password, info->aes, info->mac_aes})
            if (*secret) host::AddSecret(secret);
        m_codes.push_back(d);
    }
    profileClose(profile);
}

int CAutoPCodePaser::MatchAutopEnterCode(const std::string& dialled) {
    // An empty text would pass as the beginning of a code, hence the early -1.
    if (dialled.empty()) return -1;
    int result = Classify(m_strEnterCode, dialled);
    // The flag tells which kind of code matched in full: false for the enter code, true for one
    // from the list.
    if (result == 1) m_bEnterByCfgCode = false;
    CU_INFO("MatchAutopEnterCode iResult = %d\n", result);
    return result;
}

int CAutoPCodePaser::MatchAutoPCodePrefix(const std::string& dialled) {
    if (dialled.empty()) return -1;
    m_bEnterByCfgCode = false;
    CU_INFO("auto provision matched num = %s\n", dialled.c_str());
    // The previous match is forgotten before the search, so while the user dials on, m_pMatched
    // belongs to the text looked up last and not to a shorter one.
    m_pMatched = nullptr;
    int result = -1;
    for (Autop_data* d : m_codes) {
        // Compares the first dialled.size() characters of the code. A code shorter than the text
        // yields a shorter piece and so does not match.
        if (d->code.compare(0, dialled.size(), dialled) != 0) continue;
        CU_INFO("MatchAutoPCodePrefix = %s, %s\n", d->code.c_str(), dialled.c_str());
        if (d->code.size() == dialled.size()) {
            m_bEnterByCfgCode = true;
            m_pMatched = d;
            result = 1;
        } else {
            result = 0;
        }
        // The first code that fits decides, so the order of the sections matters when one code
        // begins another.
        break;
    }
    CU_INFO("MatchAutoPCodePrefix iResult = %d\n", result);
    return result;
}

int CAutoPCodePaser::MatchAutoProvisionPrefix(const std::string& dialled) {
    int r = MatchAutopEnterCode(dialled);
    // The enter code goes first, and even a partial match of it ends the search.
    if (r == 1 || r == 0) return r;
    // The configured codes count only while no account is usable; otherwise the text is treated as
    // no match.
    if (CAccountManager::GetInstance()->GetUsableAccountCount() != 0) return -1;
    int b = MatchAutoPCodePrefix(dialled);
    if (b == 0) return 0;
    if (b == 1 && GetMatchedAutopData()) return 1;
    return -1;
}

autop_info* CAutoPCodePaser::GetMatchedAutopData() {
    if (!m_pMatched) {
        CU_INFO("no matched autop code\n");
        return nullptr;
    }
    // The result points into the parser's own entry and is valid until the next Release or Init.
    return m_pMatched->info;
}
