/*
 * Converts the camera list between XML bytes and IPCameraData records, using a pugixml document
 * that lives only for the call. The reader and the writer share the attribute names, so a name
 * changed in one must change in the other. A round trip keeps just the nine attributes listed here
 * and writes each camera element back as "item".
 */
#include "IpCameraFile.h"

#include <pugixml.hpp>

#include <sstream>

namespace NS_SETTING {

IPCameraFileResult ReadIPCameraFile(const char* data, size_t size, std::vector<IPCameraData>& out) {
    // Cleared before any check, so the two failing or empty results also leave the caller with no
    // old cameras.
    out.clear();
    pugi::xml_document doc;
    if (data == nullptr || !doc.load_buffer(data, size)) return IPCAMERA_NOT_A_LIST;
    pugi::xml_node root = doc.child("IPCamera");
    if (!root) return IPCAMERA_NOT_A_LIST;
    pugi::xml_node item = root.child("item");
    if (!item) return IPCAMERA_NO_ITEM;
    // The name matters only for finding the start: children a, item, b give two cameras, item and
    // b, while a is passed over.
    for (; item; item = item.next_sibling()) {
        // Element siblings only: text between items is no camera.
        if (item.type() != pugi::node_element) continue;
        IPCameraData c;
        c.m_strIdName = item.attribute("id_name").as_string("");
        // A missing attribute gives 0 here, not the -1 that Reset sets.
        c.m_nDeviceModel = item.attribute("device_model").as_int(0);
        c.m_strDisplayName = item.attribute("display_name").as_string("");
        c.m_strPhoneNumber = item.attribute("phone_number").as_string("");
        c.m_nAccount = item.attribute("account").as_int(0);
        c.m_strAccessPin = item.attribute("access_pin").as_string("");
        // Only the number 1 sets a flag; 2, or a word such as "yes", reads as false.
        c.m_bNotSendAudio = item.attribute("not_send_audio").as_int(0) == 1;
        c.m_bNotSendVideo = item.attribute("not_send_video").as_int(0) == 1;
        c.m_bFullScreen = item.attribute("full_screen").as_int(0) == 1;
        out.push_back(c);
    }
    return IPCAMERA_READ;
}

std::string RenderIPCameraFile(const std::vector<const IPCameraData*>& cameras) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    // The root is written even for an empty list, so that file reads back as IPCAMERA_NO_ITEM and
    // not as IPCAMERA_NOT_A_LIST.
    pugi::xml_node root = doc.append_child("IPCamera");
    for (const IPCameraData* c : cameras) {
        if (c == nullptr) continue;
        pugi::xml_node item = root.append_child("item");
        // pugixml copies the text and escapes quotes and ampersands when saving, so names need no
        // preparation.
        item.append_attribute("id_name") = c->m_strIdName.c_str();
        item.append_attribute("device_model") = c->m_nDeviceModel;
        item.append_attribute("display_name") = c->m_strDisplayName.c_str();
        item.append_attribute("phone_number") = c->m_strPhoneNumber.c_str();
        item.append_attribute("account") = c->m_nAccount;
        item.append_attribute("access_pin") = c->m_strAccessPin.c_str();
        item.append_attribute("not_send_audio") = c->m_bNotSendAudio ? 1 : 0;
        item.append_attribute("not_send_video") = c->m_bNotSendVideo ? 1 : 0;
        item.append_attribute("full_screen") = c->m_bFullScreen ? 1 : 0;
    }
    std::ostringstream text;
    doc.save(text, "\t", pugi::format_indent, pugi::encoding_utf8);
    return text.str();
}

}  // namespace NS_SETTING
