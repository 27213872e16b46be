// The parsers of the remote phonebook pages: each reads one page's root with
// the page readers and hands what it holds to the remote model, which adds it
// to the tree under the page's node. A parser holds nothing between pages.
#pragma once

#include <string>

#include <pugixml.hpp>

#include "ContactRemoteItems.h"

namespace NS_DIRECTORY {

// One SoftKeyItem or page key MenuItem read into key (see ReadSoftKeyNode and
// ReadPageKeyNode); false for a null key. The page key's read is logged.
bool ParseSoftKeyNode(ContactRemoteHotKey* key, pugi::xml_node node);
bool ParsePageKeyNode(ContactRemotePageKey* key, pugi::xml_node node);

class CContactRemoteParserBase {
public:
    virtual ~CContactRemoteParserBase() = default;
    // True when the page was read, whether or not an element was accepted.
    virtual bool Parse(const std::string& file, const std::string& url, pugi::xml_node root) = 0;
    // The download generation the page belongs to; adds of an older one are refused.
    void SetGeneration(unsigned generation) { m_nGeneration = generation; }

protected:
    unsigned m_nGeneration = 0;
};

class CContactRemoteMenuParser : public CContactRemoteParserBase {
public:
    bool Parse(const std::string& file, const std::string& url, pugi::xml_node root) override;
};

class CContactRemoteUnitParser : public CContactRemoteParserBase {
public:
    bool Parse(const std::string& file, const std::string& url, pugi::xml_node root) override;
};

class CContactRemoteMixedParser : public CContactRemoteParserBase {
public:
    bool Parse(const std::string& file, const std::string& url, pugi::xml_node root) override;
};

class CContactRemoteParserDelegator {
public:
    CContactRemoteParserDelegator();
    ~CContactRemoteParserDelegator();
    CContactRemoteParserDelegator(const CContactRemoteParserDelegator&) = delete;
    CContactRemoteParserDelegator& operator=(const CContactRemoteParserDelegator&) = delete;

    void ToMenuParser();
    void ToUnitParser();
    void ToMixedParser();
    void SetGeneration(unsigned generation) { m_nGeneration = generation; }
    virtual bool Parse(const std::string& file, const std::string& url, pugi::xml_node root);

private:
    void Replace(CContactRemoteParserBase* parser);

    CContactRemoteParserBase* m_pParser;
    unsigned m_nGeneration = 0;
};

}  // namespace NS_DIRECTORY
