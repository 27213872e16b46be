// The XML browser's task actions: the parse of a local object file on a worker.
#pragma once

#include <string>

#include "TaskAction.h"
#include "XmlBrowserData.h"

// Load options; a load's options are an OR of these bits.
enum LOAD_OPT_TYPE : int {
    LOAD_OPT_DOWNLOAD = 1,
    LOAD_OPT_PARSE = 2,
    LOAD_OPT_SCALE = 4,
};

// The browser's own actions run on the general workers (request type 9).
class CXMLBrowserAction : public NS_TA::CTaskAction {
public:
    explicit CXMLBrowserAction(LOAD_OPT_TYPE type);
    ~CXMLBrowserAction() override;
    LOAD_OPT_TYPE GetLoadActionType() const { return m_eLoadActionType; }

protected:
    LOAD_OPT_TYPE m_eLoadActionType;
};

class CXMLParseAction : public CXMLBrowserAction {
public:
    explicit CXMLParseAction(const char* path);
    ~CXMLParseAction() override;
    // Reads and parses the file; true when the action holds a result.
    bool Exec() override;

    const std::string* GetFileName() const { return &m_strFileName; }
    int GetErrorCode() const { return m_nErrorCode; }
    // The result, handed over to the caller (null when there is none).
    XMLParseData* TakeoutData();
    void ReleaseData();

private:
    std::string m_strFileName;
    XMLParseData* m_pParseData = nullptr;
    int m_nErrorCode = 0;
};
