// The keypad letters of dial-pad search and the emergency number lists.
#pragma once

#include <string>

namespace NS_CU {

// Letter to keypad digit (A B C -> 2 ... W X Y Z -> 9, both cases) and the
// blank to 0.
class CCharMap {
public:
    static CCharMap* GetInstance();
    static void ReleaseInstance();
    // The mapped character, or 0 when the character has none.
    char MyFind(char c) const;
    std::string ToMapped(const std::string& text) const;

private:
    void MyInit();
    // Indexed by the byte; 0 where a character has no key. A table, since
    // every contact's name passes here at each directory load.
    char m_map[256] = {};
    static CCharMap* m_pInst;
};

}  // namespace NS_CU
