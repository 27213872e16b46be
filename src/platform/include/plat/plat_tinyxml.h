// XML documents on phone paths (TinyXML), for the translation tool. Saving
// writes through a temporary file and a rename.
#pragma once

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "plat/plat_fs.h"

namespace plat_fs {

inline bool LoadTinyXml(TiXmlDocument& doc, const char* path) {
    std::string data;
    if (!path || !ReadFile(path, data)) return false;
    doc.Clear();
    doc.Parse(data.c_str());
    return !doc.Error();
}

inline bool SaveTinyXml(const TiXmlDocument& doc, const char* path) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return path && WriteFileAtomic(path, printer.CStr());
}

}  // namespace plat_fs

// The attribute's text, or def when the element or the attribute is missing.
inline std::string TinyXml_GetStringAttr(const TiXmlElement* element, const char* name, const std::string& def) {
    const char* v = element && name ? element->Attribute(name) : nullptr;
    return v ? std::string(v) : def;
}

// The attribute as a leading decimal (0 when it holds none), clamped to the
// int range; def when the element or the attribute is missing.
inline int TinyXml_GetIntAttr(const TiXmlElement* element, const char* name, int def) {
    const char* v = element && name ? element->Attribute(name) : nullptr;
    if (!v) return def;
    long long n = strtoll(v, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return (int)n;
}
