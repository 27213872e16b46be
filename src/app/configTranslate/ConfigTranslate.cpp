#include "ConfigTranslate.h"
#include "V4XData.h"

#include <climits>
#include <cstring>
#include <list>
#include <string>

#include "config/config_mapper.h"
#include "password/pw_data.h"
#include "plat/plat_fs.h"
#include "plat/plat_ini.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"

namespace {

const int kLogModule = 60;
const char kVersionIni[] = "/config/version.ini";
const char kUserIni[] = "/config/user/user.ini";
const char kFactoryUserIni[] = "/phone/factory/user/user.ini";
const char kTable[] = "/phone/resource/configTranslate.xml";
const char kAccountFile[] = "/config/user/voip/sipAccount";
const int kAccountFiles = 7;
// Longest stored value a password field may hold.
const size_t kMaxStored = 159;

const char* ModeName(int mode) { return mode == kModeEncrypt ? "encrypt" : "decrypt"; }

// EnLock of a settings file; false when the file does not exist.
bool LockModeOf(const char* file, int& mode) {
    if (!plat_ini::FileExists(file)) return false;
    mode = rirGetRegistryInt(file, "PhoneSetting", "EnLock", 0) != 0 ? kModeEncrypt : kModeDecrypt;
    return true;
}

}  // namespace

bool IsSyncFromOldEnabled() { return rirGetRegistryInt(kVersionIni, "SyncConfig", "bEnableFromOld", 1) != 0; }

void FixBacklightTime() {
    int t = rirGetRegistryInt(kUserIni, "Backlight", "nBacklightTime", 1);
    if (t > 59) return;
    // Far negative values would overflow when multiplied; long is 32 bits on the phone.
    long long v = (long long)t * 60;
    if (v < INT_MIN) v = INT_MIN;
    rirSetRegistryInt(kUserIni, "Backlight", "nBacklightTime", (int)v);
    app_log(kLogModule, 6, "backlight time %d set to %lld\n", t, v);
}

bool ReadTranslateSource(const TranslateRule& rule, std::string& value) {
    return rule.hasSource && plat_ini::Get(rule.srcFile.c_str(), rule.srcSec.c_str(), rule.srcKey.c_str(), value);
}

bool WriteTranslateTarget(const TranslateRule& rule, const std::string& value) {
    if (!rule.hasTarget) return false;
    plat_ini::SetResult r = plat_ini::Set(rule.dstFile.c_str(), rule.dstSec.c_str(), rule.dstKey.c_str(), value, true);
    return r.ok && r.saved;
}

// Returns false only when the table exists but cannot be used; no table or
// an empty one is nothing to do (true).
bool SyncConfigByTranslateTable() {
    if (!plat_fs::Exists(kTable)) {
        app_log(kLogModule, 4, "The file [%s] not exist !\n", kTable);
        return true;
    }
    std::string data;
    std::list<TranslateRule> rules;
    v4x::Read r = plat_fs::ReadFile(kTable, data) ? v4x::ParseTranslateTable(data.data(), data.size(), rules)
                                                   : v4x::Read::NotLoaded;
    if (r == v4x::Read::NotLoaded) {
        rirTrace(2, "Fail to load file [%s] !!", kTable);
        return false;
    }
    if (rules.empty()) {
        app_log(kLogModule, 4, "No config translate record!\n");
        return true;
    }
    for (const TranslateRule& rule : rules) {
        std::string value;
        // A rule without its source leaves the destination alone.
        if (!ReadTranslateSource(rule, value) || !WriteTranslateTarget(rule, value))
            app_log(kLogModule, 4, "Sync config fail!\n");
    }
    return true;
}

bool TransPasswordField(int mode, const char* file, const char* section, const char* key, const char* def) {
    (void)def;  // a missing key reads as its default in either mode: nothing to switch
    if (!file || !section || !key) return false;
    if (!plat_ini::FileExists(file)) return true;
    std::string value;
    if (!plat_ini::Get(file, section, key, value) || value.empty()) return true;
    char out[PW_DATA_MAX];
    std::memset(out, 0, sizeof out);
    bool ok = true;
    if (value.size() > kMaxStored) {
        ok = false;
    } else if (mode == kModeEncrypt) {
        // Never enciphered twice.
        if (pw_data_decrypt(value.c_str(), out) != 0) {
            ok = pw_data_encrypt(value.c_str(), out) == 0;
            if (ok) ok = plat_ini::Set(file, section, key, out, false).ok;
        }
    } else if (value.compare(0, 3, "v1:") == 0) {
        ok = pw_data_decrypt(value.c_str(), out) == 0;
        if (ok) ok = plat_ini::Set(file, section, key, out, false).ok;
    }
    std::memset(out, 0, sizeof out);
    std::fill(value.begin(), value.end(), '\0');
    if (!ok) {
        // Names only: the value is never logged.
        rirTrace(3, "Fail to %s password field [%s] [%s] in [%s] !!", ModeName(mode), section, key, file);
        return false;
    }
    if (!plat_ini::Flush(file)) {
        rirTrace(3, "Fail to save file [%s] !!", file);
        return false;
    }
    return true;
}

bool TransAllPasswordFields(int mode) {
    std::list<CIniConfigInfo*> fields;
    if (!CConfigMapper::GetAllEncryptConfig(fields)) {
        rirTrace(3, "Fail to get encrypt config !!");
        return false;
    }
    bool ok = true;
    for (const CIniConfigInfo* f : fields) {
        if (!f || !f->bEncrypt) continue;
        if (!f->bPerAccount) {
            ok = TransPasswordField(mode, f->strFile.c_str(), f->strSection.c_str(), f->strKey.c_str(),
                                    f->strDefault.c_str()) &&
                 ok;
            continue;
        }
        for (int id = 0; id < kAccountFiles; ++id) {
            char file[64];
            snprintf(file, sizeof file, "%s%d.cfg", kAccountFile, id);
            ok = TransPasswordField(mode, file, f->strSection.c_str(), f->strKey.c_str(), f->strDefault.c_str()) && ok;
        }
    }
    // One-shot: the store follows the mode once every field is in it.
    if (ok) {
        plat_ini::SetResult r = plat_ini::Set(kUserIni, "PhoneSetting", "EnLock", mode == kModeEncrypt ? "1" : "0", true);
        ok = r.ok && r.saved;
        if (!ok) rirTrace(3, "Fail to save file [%s] !!", kUserIni);
    }
    return ok;
}

bool TransPasswordFiles() {
    int current = kModeDecrypt, wanted = kModeDecrypt;
    if (!LockModeOf(kUserIni, current)) {
        app_log(kLogModule, 4, "Can's load user's inifile!\n");
        return false;
    }
    if (!LockModeOf(kFactoryUserIni, wanted)) {
        app_log(kLogModule, 4, "Can's load factory user's inifile!\n");
        return false;
    }
    if (current == wanted) {
        app_log(kLogModule, 6, "No need trans password file !! Current status [%s]\n", ModeName(current));
        return true;
    }
    app_log(kLogModule, 6, "trans password files to %s\n", ModeName(wanted));
    return TransAllPasswordFields(wanted);
}

int RunConfigTranslate(const char* program, const char* arg) {
    std::string a = arg ? arg : "";
    if (a != "all" && a != "dev" && a != "pwd") {
        app_log(kLogModule, 3, "Usage: \n#%s [all|dev|pwd]\n", program ? program : "config-translate");
        return 2;
    }
    bool ok = true;
    if (a != "pwd" && IsSyncFromOldEnabled()) {
        FixBacklightTime();
        ok = SyncConfigByTranslateTable() && ok;
        ok = TranslateV4XDataFiles() && ok;
        // The data steps run once: a second run must not undo what the user changed since.
        rirSetRegistryInt(kVersionIni, "SyncConfig", "bEnableFromOld", 0);
    }
    if (a != "dev") ok = TransPasswordFiles() && ok;
    return ok ? 0 : 1;
}
