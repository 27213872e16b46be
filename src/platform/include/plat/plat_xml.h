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

// The UTF-8 text in Latin-1, false when a character has no Latin-1 form or
// the text is no UTF-8 (a body is refused rather than garbled).
inline bool Utf8ToLatin1(const std::string& in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < in.size() &&
                   (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(in[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

// encoding: pugi::encoding_utf8 or pugi::encoding_latin1 (refused when a
// value does not fit); the declaration node, if any, is the caller's.
inline bool SaveXml(const pugi::xml_document& doc, const char* path, const char* indent = "\t",
                    unsigned flags = pugi::format_default, pugi::xml_encoding encoding = pugi::encoding_utf8) {
    std::ostringstream out;
    doc.save(out, indent, flags, pugi::encoding_utf8);
    if (!path) return false;
    if (encoding != pugi::encoding_latin1) return WriteFileAtomic(path, out.str());
    std::string latin1;
    if (!Utf8ToLatin1(out.str(), latin1)) return false;
    std::ostringstream bytes;
    doc.save(bytes, indent, flags, pugi::encoding_latin1);
    return WriteFileAtomic(path, bytes.str());
}

}  // namespace plat_fs
