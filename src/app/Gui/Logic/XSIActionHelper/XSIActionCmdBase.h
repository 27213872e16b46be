// One XSI-Actions request: its method, body, path below the user and answer.
#pragma once

#include <string>

#include "RIRLib.h"
#include "TaskAction.h"

// The XSI schema's namespace, used by the request bodies.
#define XSI_NAMESPACE_URI "http://schema.broadsoft.com/xsi"

enum EActionMethod {
    XSI_METHOD_NONE = 0,
    XSI_METHOD_POST = 1,
    XSI_METHOD_GET = 2,
    XSI_METHOD_PUT = 3,
    XSI_METHOD_DELETE = 4,
};

class CXSIActionCmdBase {
public:
    CXSIActionCmdBase() = default;
    explicit CXSIActionCmdBase(EActionMethod method) : m_eActionMethod(method) {}
    CXSIActionCmdBase(const CXSIActionCmdBase&) = delete;
    CXSIActionCmdBase& operator=(const CXSIActionCmdBase&) = delete;
    virtual ~CXSIActionCmdBase();

    // The path below the user's prefix.
    virtual RIR_StringHelper::chReferenceStringT<char> GetURISuffix() = 0;
    // Writes the body to path; true when it was written (or there is none).
    virtual bool SaveRequestCmdToFile(const char* path) = 0;
    virtual void OnRequestError(NS_TA::TaskActionErrorType error) = 0;
    // path: the answer for GET, the body sent for POST and PUT.
    virtual void OnXSIActionResponse(const char* path) = 0;

    void SetActionMethod(EActionMethod method) { m_eActionMethod = method; }
    EActionMethod GetActionMethod() const { return m_eActionMethod; }
    void SetCharset(const char* charset) { m_strCharset = charset ? charset : ""; }
    const char* GetCharset() const { return m_strCharset.c_str(); }
    void SetServiceName(const char* name) { m_strServiceName = name ? name : ""; }
    void GetFailCodeString(std::string& out, NS_TA::TaskActionErrorType error);

protected:
    EActionMethod m_eActionMethod = XSI_METHOD_NONE;
    std::string m_strCharset = "UTF-8";
    std::string m_strServiceName;
};
