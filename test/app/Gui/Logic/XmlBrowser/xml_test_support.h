// Parsing documents in tests: the result freed whatever the test checks; the
// browser's top object as the GUI reads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XmlObjectParse.h"
#include "xmlbrowser_api.h"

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

// The type and id of the object the GUI would show; -1 when none.
inline int TopType() {
    XMLLogicToUIData d;
    return xmlbrowser_GetData(d) ? d.m_eType : -1;
}
inline int TopId() {
    XMLLogicToUIData d;
    return xmlbrowser_GetData(d) ? d.m_nID : -1;
}

}  // namespace xbtest
