// The keypad letters of dial-pad search and the emergency number lists.
#pragma once

#include <list>
#include <map>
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
    std::map<char, char> m_map;
    static CCharMap* m_pInst;
};

}  // namespace NS_CU
