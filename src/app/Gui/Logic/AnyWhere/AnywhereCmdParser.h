// The Anywhere requests: each command knows its path, writes its body and
// reads its answer.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "AnywhereReaders.h"
#include "AnywhereTypes.h"

// Base of the commands the queue runs. The queue owns a command from DoAction on and deletes it,
// so it must be created with new; copying is ruled out.
class IAnywhereCmdParser {
public:
    enum EActionMethod { ACTION_METHOD_NONE = 0, ACTION_METHOD_POST = 1, ACTION_METHOD_GET = 2, ACTION_METHOD_PUT = 3,
                         ACTION_METHOD_DELETE = 4 };

    explicit IAnywhereCmdParser(EActionMethod method) : m_eActionMethod(method) {}
    IAnywhereCmdParser(const IAnywhereCmdParser&) = delete;
    IAnywhereCmdParser& operator=(const IAnywhereCmdParser&) = delete;
    virtual ~IAnywhereCmdParser();

    // Relative to the user's prefix and without a leading slash, because genFullURI takes care of
    // the slash in between.
    virtual std::string GetURISuffix() const = 0;
    // False counts as an error for a GET only, so a command with no answer to read may return it.
    virtual bool ParseReponseCmd(const std::string& path) = 0;
    virtual bool SaveRequestCmdToFile(const std::string& path) = 0;

    void SetActionMethod(EActionMethod method) { m_eActionMethod = method; }
    EActionMethod GetActionMethod() const { return m_eActionMethod; }
    // Has to be set before the command is queued: the model picks the response handling by it, and
    // the single-location body depends on it.
    void SetActionType(int type) { m_nActionType = type; }
    int GetActionType() const { return m_nActionType; }
    void SetCharset(const std::string& charset) { m_strCharset = charset; }
    std::string GetCharset() const { return m_strCharset; }

protected:
    EActionMethod m_eActionMethod;
    // Used for the body and also handed to the network action, so that both name the same
    // encoding.
    std::string m_strCharset = "UTF-8";
    int m_nActionType = 0;
};

class CAnywhereLocationsCmdParser : public IAnywhereCmdParser {
public:
    explicit CAnywhereLocationsCmdParser(EActionMethod method) : IAnywhereCmdParser(method) {}
    std::string GetURISuffix() const override { return "services/BroadWorksAnywhere"; }
    bool ParseReponseCmd(const std::string& path) override;
    bool SaveRequestCmdToFile(const std::string& path) override;
    void GetLocationArray(SAYWLocationArray& out) const { out = m_arry; }
    void SetLocationArray(const SAYWLocationArray& value) { m_arry = value; }
    bool ParseGetResponseCmd(const char* text);

private:
    bool ParseGetResponseCmdFile(const std::string& path);
    void genXmImpl(pugi::xml_document& doc) const;

    SAYWLocationArray m_arry;
};

// Also the base of the modify command, which reuses its location, body writer and XML reader.
class CAnywhereAddLocationCmdParser : public IAnywhereCmdParser {
public:
    CAnywhereAddLocationCmdParser() : IAnywhereCmdParser(ACTION_METHOD_POST) {}
    std::string GetURISuffix() const override;
    // Nothing is read back after an add; as its method is POST, the queue still passes it to the
    // model as a success.
    bool ParseReponseCmd(const std::string&) override { return false; }
    bool SaveRequestCmdToFile(const std::string& path) override;
    void GetLocationData(SAYWLocation& out) const { out = m_location; }
    void SetLocationData(const SAYWLocation& value) { m_location = value; }
    void genXmImpl(pugi::xml_document& doc) const;
    bool parseXmlImpl(const char* data, size_t size);

protected:
    explicit CAnywhereAddLocationCmdParser(EActionMethod method) : IAnywhereCmdParser(method) {}
    SAYWLocation m_location;
};

class CAnywhereModifyLoactionCmdParser : public CAnywhereAddLocationCmdParser {
public:
    explicit CAnywhereModifyLoactionCmdParser(EActionMethod method) : CAnywhereAddLocationCmdParser(method) {}
    using CAnywhereAddLocationCmdParser::SetLocationData;
    // The using-declaration above keeps the one-argument overload visible, which this one would
    // otherwise hide; that overload leaves the key number unchanged.
    void SetLocationData(const std::string& number, const SAYWLocation& value) {
        m_strKeyNumber = number;
        m_location = value;
    }
    const std::string& GetKeyNumber() const { return m_strKeyNumber; }
    std::string GetURISuffix() const override;
    bool ParseReponseCmd(const std::string& path) override;
    bool SaveRequestCmdToFile(const std::string& path) override;

private:
    // The number the location is addressed by; it differs from m_location.strPhoneNumber when a
    // modify changes the number.
    std::string m_strKeyNumber;
};
