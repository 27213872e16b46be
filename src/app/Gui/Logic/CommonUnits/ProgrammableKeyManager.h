// The programmable keys: the fixed keys of the phone that carry a function
// of "/config/data/programkey.xml", read once when the manager is made.
#pragma once

#include <string>

#include "DssKey/dsskey_types.h"
#include "ProgramKeyFile.h"

namespace NS_CU {

class __attribute__((visibility("default"))) CProgrammableKeyManager {
public:
    static CProgrammableKeyManager* GetInstance();
    static void ReleaseInstance();

    bool MyInit();
    void MyFinal();
    bool LoadProgramablekeysInfo();
    // The slot of a GUI key code, null for another code.
    ProgrammableKey* GetProgramableKeyInfo(int keyCode);
    bool GetTypeAction(DssKey_Type type, std::string& action);
    bool GetSoftkeyInfo(int keyCode, std::string& name, std::string& action, bool& defaultName);
    int ProcessProgramableKey(int keyCode);

private:
    CProgrammableKeyManager() = default;
    ~CProgrammableKeyManager() = default;

    ProgrammableKey m_keys[PROGRAMMABLE_KEY_SLOTS];
    static CProgrammableKeyManager* m_pManager;
};

}  // namespace NS_CU
