// The text messages' outside input read over bytes: the SIP stack's incoming
// message and the store's file. Nothing here touches a model or a singleton,
// so the handlers and the fuzz targets share one code path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NS_SETTING {

// One stored message: the ten fields of the file's "item".
struct TextMessageItem {
    std::string m_strFromName;
    std::string m_strFromUserName;
    std::string m_strFromServer;
    std::string m_strToName;
    std::string m_strToUserName;
    std::string m_strToServer;
    std::string m_strText;
    int m_nTime;
    int m_nGroupType;
    int m_nStatusType;

    TextMessageItem() { Reset(); }
    void Reset() {
        m_strFromName.clear();
        m_strFromUserName.clear();
        m_strFromServer.clear();
        m_strToName.clear();
        m_strToUserName.clear();
        m_strToServer.clear();
        m_strText.clear();
        m_nTime = m_nGroupType = m_nStatusType = 0;
    }
    bool operator==(const TextMessageItem& o) const;
};

// The header the SIP stack puts after the text: three 100-byte slots (name,
// user, server) in 1200 bytes.
const size_t kIncomingHeaderSize = 1200;
const size_t kIncomingSlotSize = 100;

struct IncomingTextMessage {
    std::string m_strText;
    std::string m_strName;
    std::string m_strUser;
    std::string m_strServer;
};

enum IncomingReadResult {
    INCOMING_READ = 0,
    INCOMING_NO_TEXT = 1,  // a text length of 0 or less
    INCOMING_TOO_SHORT = 2,  // the text and its header do not fit the extra data
};

// The extra data (size bytes) of an incoming message whose text is
// textLength bytes long. Every text is read up to its first zero byte and
// never beyond its slot or the data.
IncomingReadResult ReadIncomingMessage(const void* data, size_t size, long long textLength,
                                       IncomingTextMessage& out);

enum MessageFileResult {
    MESSAGE_FILE_READ = 0,
    MESSAGE_FILE_DAMAGED = 1,  // not XML, or no "root_message"
};

// The messages of the store's file in file order, each as its attributes
// stand (no box or status check).
MessageFileResult ReadMessageFile(const char* data, size_t size, std::vector<TextMessageItem>& out);
// The file the store saves for these messages.
std::string RenderMessageFile(const std::vector<TextMessageItem>& items);

}  // namespace NS_SETTING
