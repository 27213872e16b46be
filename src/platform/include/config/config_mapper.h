// Where the configuration store keeps its password fields, for tools that
// rewrite them in the INI files directly.
#pragma once

#include <list>
#include <string>

class CIniConfigInfo {
public:
    std::string strDefault;  // default value
    std::string strFile;     // INI file; per-account fields name the account file with "<id>"
    std::string strSection;
    std::string strKey;
    bool bPerAccount = false;  // one field in each /config/user/voip/sipAccount<N>.cfg
    bool bEncrypt = false;
};

class CConfigMapper {
public:
    // Appends the password fields of the key table. The records belong to
    // the mapper and live as long as the process.
    static bool GetAllEncryptConfig(std::list<CIniConfigInfo*>& out);
};
