// XML documents on phone paths (TinyXML), for the translation tool. Saving
// writes through a temporary file and a rename.
#pragma once

#include <tinyxml.h>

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
