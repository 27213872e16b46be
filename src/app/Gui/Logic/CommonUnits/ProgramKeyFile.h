// The programmable keys' file "/config/data/programkey.xml" read from bytes,
// and the texts of the key types.
#pragma once

#include <cstddef>
#include <string>

namespace NS_CU {

// One programmable key.
struct ProgrammableKey {
    int m_nDssKeyType = -1;
    int m_iLineId = -1;  // the account; for group and history pages the index
    std::string m_strLabel;
    std::string m_strValue;
    std::string m_strAction;
    std::string m_strExtension;

    void Reset() { *this = ProgrammableKey(); }
};

// Slot i holds item i of the file; 14 are reached by key codes.
constexpr int PROGRAMMABLE_KEY_SLOTS = 15;

// The action text and the name the GUI shows for a type; each false when the
// type has none.
bool ProgrammableKeyAction(int type, std::string& action);
bool ProgrammableKeyName(int type, std::string& name);

// Reads the file into the 15 slots: false (the slots unchanged) when it does
// not parse or has no "programkey" root. Items past the last slot are left
// out, a label is read for the first four slots only.
bool ReadProgramKeyFile(const char* data, size_t size, ProgrammableKey (&keys)[PROGRAMMABLE_KEY_SLOTS]);

}  // namespace NS_CU
