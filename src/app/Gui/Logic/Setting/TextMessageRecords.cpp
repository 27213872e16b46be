/*
 * Turns incoming message bytes and the stored message file into records, and records back into
 * file text. An incoming block is split into its text and the header slots behind it, once the
 * lengths are known to fit. The file functions share one table of attribute names and one field
 * lookup, so reading and writing pair names and fields the same way. A caller has to look at the
 * result code before it uses the output.
 */
#include "TextMessageRecords.h"

#include <cstring>
#include <pugixml.hpp>
#include <sstream>

namespace NS_SETTING {

bool TextMessageItem::operator==(const TextMessageItem& o) const {
    return m_strFromName == o.m_strFromName && m_strFromUserName == o.m_strFromUserName &&
           m_strFromServer == o.m_strFromServer && m_strToName == o.m_strToName &&
           m_strToUserName == o.m_strToUserName && m_strToServer == o.m_strToServer && m_strText == o.m_strText &&
           m_nTime == o.m_nTime && m_nGroupType == o.m_nGroupType && m_nStatusType == o.m_nStatusType;
}

namespace {

// The length is measured within max first, so a full slot without a zero byte still gives exactly
// max characters.
std::string Bounded(const char* p, size_t max) { return std::string(p, strnlen(p, max)); }

const char* const kTexts[] = {"from_name", "from_user_name", "from_server", "to_name",
                              "to_user_name", "to_server", "text"};

// The order here must match kTexts, because index i picks both the attribute name and its field.
// The index is not checked; callers stay within 0 to 6.
std::string* TextField(TextMessageItem& m, int i) {
    std::string* fields[] = {&m.m_strFromName, &m.m_strFromUserName, &m.m_strFromServer, &m.m_strToName,
                             &m.m_strToUserName, &m.m_strToServer, &m.m_strText};
    return fields[i];
}

}  // namespace

IncomingReadResult ReadIncomingMessage(const void* data, size_t size, long long textLength,
                                       IncomingTextMessage& out) {
    out = IncomingTextMessage();
    if (textLength <= 0) return INCOMING_NO_TEXT;
    // The order of the tests matters: the subtraction is reached only when textLength is at most
    // size, so it cannot wrap around. A text of 10 bytes needs at least 1210.
    if (data == nullptr || (unsigned long long)textLength > size ||
        size - (size_t)textLength < kIncomingHeaderSize)
        return INCOMING_TOO_SHORT;
    const char* text = static_cast<const char*>(data);
    const char* header = text + textLength;
    out.m_strText = Bounded(text, (size_t)textLength);
    out.m_strName = Bounded(header, kIncomingSlotSize);
    out.m_strUser = Bounded(header + kIncomingSlotSize, kIncomingSlotSize);
    out.m_strServer = Bounded(header + 2 * kIncomingSlotSize, kIncomingSlotSize);
    return INCOMING_READ;
}

MessageFileResult ReadMessageFile(const char* data, size_t size, std::vector<TextMessageItem>& out) {
    out.clear();
    pugi::xml_document doc;
    if (data == nullptr || !doc.load_buffer(data, size)) return MESSAGE_FILE_DAMAGED;
    pugi::xml_node root = doc.child("root_message");
    if (!root) return MESSAGE_FILE_DAMAGED;
    pugi::xml_node node = root.child("item");
    // Only the first element is looked up by name; later sibling elements are taken whatever they
    // are called.
    for (; node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        TextMessageItem m;
        // A missing attribute reads as an empty text, and the numbers below as 0, so an incomplete
        // entry is still kept.
        for (int i = 0; i < 7; ++i) *TextField(m, i) = node.attribute(kTexts[i]).as_string();
        m.m_nTime = node.attribute("time").as_int();
        m.m_nGroupType = node.attribute("group_type").as_int();
        m.m_nStatusType = node.attribute("status_type").as_int();
        out.push_back(m);
    }
    return MESSAGE_FILE_READ;
}

std::string RenderMessageFile(const std::vector<TextMessageItem>& items) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("root_message");
    for (const TextMessageItem& item : items) {
        // A copy is needed because TextField hands out pointers to fields that can be changed.
        TextMessageItem m = item;
        pugi::xml_node node = root.append_child("item");
        if (!node) return std::string();
        for (int i = 0; i < 7; ++i) node.append_attribute(kTexts[i]) = TextField(m, i)->c_str();
        node.append_attribute("time") = m.m_nTime;
        node.append_attribute("group_type") = m.m_nGroupType;
        node.append_attribute("status_type") = m.m_nStatusType;
    }
    std::ostringstream text;
    doc.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

}  // namespace NS_SETTING
