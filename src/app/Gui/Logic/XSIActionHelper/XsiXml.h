// The XML forms every XSI client shares: answers loaded without entities,
// xs:boolean and nil, request bodies with their declaration and charset.
// Header only, so clients that run their own queue need no link.
#pragma once

#include <pugixml.hpp>

#include <cstring>
#include <string>

#include "plat/plat_xml.h"

namespace xsixml {

constexpr const char* kNamespace = "http://schema.broadsoft.com/xsi";
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// The document of an answer, or false: it does not parse, its first element
// is not named root, or it declares entities (pugixml expands none; the
// DOCTYPE is kept only to be looked at).
inline bool LoadAnswer(pugi::xml_document& doc, const char* data, size_t size, const char* root) {
    if (!data || !doc.load_buffer(data, size, pugi::parse_default | pugi::parse_doctype)) return false;
    for (pugi::xml_node node : doc.children())
        if (node.type() == pugi::node_doctype && strstr(node.value(), "<!ENTITY")) return false;
    const pugi::xml_node element = doc.document_element();
    return element && strcmp(element.name(), root) == 0;
}

// xs:boolean: "true"/"1" and "false"/"0"; anything else (also "TRUE") is none.
inline bool ReadBool(const pugi::xml_node& node, bool& value) {
    if (!node) return false;
    const char* text = node.text().get();
    if (!strcmp(text, "true") || !strcmp(text, "1")) {
        value = true;
        return true;
    }
    if (!strcmp(text, "false") || !strcmp(text, "0")) {
        value = false;
        return true;
    }
    return false;
}

// True only for an xs:boolean true.
inline bool IsTrue(const pugi::xml_node& node) {
    bool value = false;
    return ReadBool(node, value) && value;
}

// The nil form under any prefix.
inline bool IsNil(const pugi::xml_node& node) {
    for (pugi::xml_attribute a : node.attributes()) {
        const char* colon = strchr(a.name(), ':');
        if (colon && !strcmp(colon + 1, "nil") && !strcmp(a.value(), "true")) return true;
    }
    return false;
}

// A body document: the declaration with the charset and the root in the XSI namespace.
inline pugi::xml_node NewBody(pugi::xml_document& doc, const std::string& charset, const char* root) {
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = charset.c_str();
    pugi::xml_node node = doc.append_child(root);
    node.append_attribute("xmlns") = kNamespace;
    return node;
}

inline void AppendBool(pugi::xml_node parent, const char* name, bool value) {
    parent.append_child(name).text() = value ? "true" : "false";
}

inline void AppendText(pugi::xml_node parent, const char* name, const std::string& value) {
    parent.append_child(name).text() = value.c_str();
}

// An element in the nil form (xs:nil with its namespace).
inline void AppendNil(pugi::xml_node parent, const char* name) {
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("xs:nil") = "true";
    node.append_attribute("xmlns:xs") = kSchemaInstance;
}

// Saved in its charset, one tab per level: "ISO-8859-1" in Latin-1, refused
// when a value has no Latin-1 form.
inline bool SaveBody(const pugi::xml_document& doc, const std::string& path, const std::string& charset) {
    const pugi::xml_encoding encoding = charset == "ISO-8859-1" ? pugi::encoding_latin1 : pugi::encoding_utf8;
    return plat_fs::SaveXml(doc, path.c_str(), "\t", pugi::format_indent, encoding);
}

}  // namespace xsixml
