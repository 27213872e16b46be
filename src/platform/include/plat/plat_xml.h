// XML documents of the logic on phone paths (pugixml). Loading maps the path
// under the root; saving writes through a temporary file and a rename, so a
// failed save keeps the old file whole.
#pragma once

#include <pugixml.hpp>

#include <sstream>
#include <string>

#include "plat/plat_fs.h"

namespace plat_fs {

inline pugi::xml_parse_result LoadXml(pugi::xml_document& doc, const char* path,
                                      unsigned options = pugi::parse_default) {
    std::string data;
    if (!path || !ReadFile(path, data)) {
        pugi::xml_parse_result r;
        r.status = pugi::status_file_not_found;
        return r;
    }
    return doc.load_buffer(data.data(), data.size(), options);
}

inline bool SaveXml(const pugi::xml_document& doc, const char* path, const char* indent = "\t",
                    unsigned flags = pugi::format_default) {
    std::ostringstream out;
    doc.save(out, indent, flags);
    return path && WriteFileAtomic(path, out.str());
}

}  // namespace plat_fs
