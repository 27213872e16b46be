/*
 * Parses a local XML object file as a task action and holds the result until it is taken out or
 * released.
 */
#include "XmlBrowserAction.h"

#include "XmlObjectParse.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

CXMLBrowserAction::CXMLBrowserAction(LOAD_OPT_TYPE type) : m_eLoadActionType(type) { m_nRequestType = 9; }

CXMLBrowserAction::~CXMLBrowserAction() = default;

CXMLParseAction::CXMLParseAction(const char* path) : CXMLBrowserAction(LOAD_OPT_PARSE) {
    if (path) m_strFileName = path;
}

CXMLParseAction::~CXMLParseAction() { ReleaseData(); }

void CXMLParseAction::ReleaseData() {
    ReleaseParseData(m_pParseData);
    m_pParseData = nullptr;
}

// Clearing the pointer keeps the destructor from freeing the result; the caller must now release
// it.
XMLParseData* CXMLParseAction::TakeoutData() {
    XMLParseData* out = m_pParseData;
    m_pParseData = nullptr;
    return out;
}

bool CXMLParseAction::Exec() {
    m_nErrorCode = XB_PARSE_OK;
    // A repeated run frees a result nobody took.
    ReleaseData();
    std::string data;
    if (!RIR_MiscHelper::pathFileExist(m_strFileName.c_str())) {
        m_nErrorCode = XB_PARSE_NO_FILE;
    } else if (!plat_fs::ReadFile(m_strFileName.c_str(), data)) {
        // An unreadable file gets the same code as malformed XML; only a missing one is told
        // apart.
        m_nErrorCode = XB_PARSE_BAD_XML;
    } else {
        m_pParseData = ParseXmlObject(data.data(), data.size(), &m_nErrorCode);
    }
    SetTaskActionErrorType(m_pParseData ? NS_TA::TA_OK : NS_TA::TA_FAILED);
    return m_pParseData != nullptr;
}
