// The XML object parser: one document's bytes in, its parsed record out. It
// touches no file, setting or singleton, so any thread may run it; the parse
// action runs it on a worker. The document is outside input: pugixml's
// default options never read a DTD nor expand an entity of one.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "XmlBrowserData.h"

// Error codes of a parse.
enum XB_PARSE_ERROR : int {
    XB_PARSE_OK = 0,
    XB_PARSE_NO_FILE = 1,
    XB_PARSE_BAD_XML = 2,
    XB_PARSE_TOO_LONG = 3,
    XB_PARSE_NO_TYPE = 4,
    XB_PARSE_NO_TEXT = 6,
    XB_PARSE_EMPTY_TEXT = 7,
    XB_PARSE_FAILED = 9,
};

// Log module of the XML browser.
enum { XB_LOG_MODULE = 39 };

// Parses one object. Null and *errorCode set on failure; on success the
// caller owns the result and frees it with ReleaseParseData.
XMLParseData* ParseXmlObject(const char* data, size_t size, int* errorCode);

// The provisioning parameter of a key-file parameter; "" when it has none.
const char* TransToQ9Param(const std::string& name);

class CXMLObjectParser {
public:
    CXMLObjectParser() = default;
    ~CXMLObjectParser();
    CXMLObjectParser(const CXMLObjectParser&) = delete;
    CXMLObjectParser& operator=(const CXMLObjectParser&) = delete;

    // Loads the bytes and reads the first top-level element with a type.
    bool Parse(const char* data, size_t size);
    int GetErrorCode() const { return m_nErrorCode; }
    // The result, handed over (null when there is none).
    XMLParseData* TakeoutData();

    // Object type of a root name (matched by its end), 0 when none.
    static int GetTypeByName(const char* name);
    bool ParseData(int type, pugi::xml_node node);

    bool ParseTextMenu(pugi::xml_node root);
    bool ParseTextScreen(pugi::xml_node root);
    bool ParseInputScreen(pugi::xml_node root);
    bool ParseDirectory(pugi::xml_node root);
    bool ParseExecute(pugi::xml_node root);
    bool ParseStatus(pugi::xml_node root);
    bool ParseConfiguration(pugi::xml_node root);
    bool ParseImageMenu(pugi::xml_node root);
    bool ParseImageScreen(pugi::xml_node root);
    bool ParseFormattedTextScreen(pugi::xml_node root);

    static void ParseSoftkey(pugi::xml_node root, QPVector<SoftkeyParam>& softkeys);
    // The attribute's value; false (out untouched) when it is missing or empty.
    static bool DetectAttr(pugi::xml_node node, const char* name, std::string& out);
    // The text of the first child of that name ("" when missing); false only for an empty node.
    static bool GetItemValue(pugi::xml_node node, const char* name, std::string& out);
    static void ParserInputField(pugi::xml_node node, InputField* field);
    static ImageItem* GetImageItem(pugi::xml_node node);
    static LineData* GetLineData(pugi::xml_node node);
    // The first field that is not of type "empty"; false when there is none.
    static bool GetFirstUnEmptyIndex(int& index, const QPList<InputField*>& fields);
    // A fresh name in the browser's own image folder, keeping a plain extension of the URL.
    static std::string GetImagePathByURL(const std::string& url);

    // Value tables: the "other" number for any value not listed.
    static int GetMenuStyle(const std::string& value);
    static int GetInputType(const std::string& value);
    static int GetInputLanguage(const std::string& value);
    static int GetInputDisplayMode(const std::string& value);
    static int GetImageMode(const std::string& value);
    static int GetVerticalAlign(const std::string& value);
    static int GetHorizontalAlign(const std::string& value);
    static int GetLineSize(const std::string& value);
    static int GetLineAlign(const std::string& value);
    static int GetLineColor(const std::string& value);
    static std::string GetIconPath(const std::string& value);
    static int GetSoftkeyType(const std::string& uri);
    // Key type number of a key type name, -1 when it has none.
    static int TransformDsskeyType(const char* name);

    // The three Configuration forms.
    static bool ParseConfigV7(XBConfigData* data, pugi::xml_node root);
    static bool ParseConfigV1(XBConfigData* data, pugi::xml_node root);
    static bool ParseConfigV2(XBConfigData* data, pugi::xml_node root);
    // Splits and trims one "Path" form line; false for an empty text.
    static bool ConfigParser(ConfigItem* item, pugi::xml_node node);
    static void ScanConfig(std::string& section, std::string& parameter, std::string& value,
                           const std::string& line);
    // Removes leading and trailing spaces.
    static std::string TrimString(const std::string& text);

private:
    static void ReadBeep(XBConfigData* data, pugi::xml_node root);
    void ReleaseData();

    XMLParseData* m_pParseData = nullptr;
    int m_nErrorCode = XB_PARSE_OK;
};

// The image folder of the browser: every local image copy lies directly in it.
extern const char* const XB_IMAGE_FOLDER;
