// Parsing documents in tests: the result freed whatever the test checks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XmlObjectParse.h"

namespace xbtest {

struct Freer {
    void operator()(XMLParseData* d) const { ReleaseParseData(d); }
};
using Parsed = std::unique_ptr<XMLParseData, Freer>;

inline Parsed Parse(const std::string& doc, int* code) {
    return Parsed(ParseXmlObject(doc.data(), doc.size(), code));
}

template <typename T>
T* Record(const Parsed& p) {
    return p ? static_cast<T*>(p->m_pData) : nullptr;
}

template <typename T>
std::vector<T*> Items(const QPList<T*>& list) {
    std::vector<T*> out;
    for (auto* n = list.begin(); n != list.end(); n = n->next) out.push_back(n->value);
    return out;
}

inline std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace xbtest
