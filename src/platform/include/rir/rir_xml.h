// Node of the RIR base library's XML tree: what walking siblings needs.
#pragma once

namespace RIR_FileHelper {

enum xmlNodeType {
    XML_NODE_DOCUMENT = 1,
    XML_NODE_COMMENT = 2,
    XML_NODE_TEXT = 3,
    XML_NODE_ELEMENT = 4,
};

struct xmlBaseNode {
    int nodeType = XML_NODE_ELEMENT;
    xmlBaseNode* next = nullptr;  // the next sibling, null at the end
};

}  // namespace RIR_FileHelper
