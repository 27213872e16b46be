/*
 * Turns text into the digits of a phone keypad through a 256-entry table, built once when the
 * instance is first asked for. CommonUnits_ToKeyString is the way in, and the text keeps its
 * length.
 */
#include "CharMap.h"

#include "CommonUnits/common_units_api.h"

namespace NS_CU {

CCharMap* CCharMap::m_pInst = nullptr;

CCharMap* CCharMap::GetInstance() {
    if (!m_pInst) {
        m_pInst = new CCharMap;
        m_pInst->MyInit();
    }
    return m_pInst;
}

void CCharMap::ReleaseInstance() {
    delete m_pInst;
    m_pInst = nullptr;
}

void CCharMap::MyInit() {
    static const char* const kKeys[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    for (int digit = 2; digit <= 9; ++digit) {
        for (const char* p = kKeys[digit - 2]; *p; ++p) {
            m_map[static_cast<unsigned char>(*p)] = (char)('0' + digit);
            // Digit 7 takes kKeys[5], "PQRS", so both 'S' and 's' become '7'.
            m_map[static_cast<unsigned char>(*p - 'A' + 'a')] = (char)('0' + digit);
        }
    }
    m_map[static_cast<unsigned char>(' ')] = '0';
}

char CCharMap::MyFind(char c) const {
    // char may be signed: without the cast, byte 0xC3 would index at -61.
    return m_map[static_cast<unsigned char>(c)];
}

std::string CCharMap::ToMapped(const std::string& text) const {
    std::string out = text;
    for (char& c : out) {
        char mapped = MyFind(c);
        // Characters without a key stay as they are: "Bob 7" becomes "26207".
        if (mapped) c = mapped;
    }
    return out;
}

}  // namespace NS_CU

std::string CommonUnits_ToKeyString(const std::string& text) {
    NS_CU::CCharMap* map = NS_CU::CCharMap::GetInstance();
    return map ? map->ToMapped(text) : text;
}
