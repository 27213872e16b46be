// The XML object parser over any bytes, the whole input being one document:
// a result exactly when the code is 0, every text of the record a text of the
// document (a value or attribute as pugixml decodes it, or a piece of one)
// or one of the parser's fixed texts, and every per-type limit kept. The
// result is freed with ReleaseParseData (LeakSanitizer checks the rest).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "XmlObjectParse.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "xml-objects: %s\n", what);
    abort();
}

// Every decoded value and attribute of the document, NUL-separated.
struct Pool : pugi::xml_tree_walker {
    std::string text;
    bool for_each(pugi::xml_node& node) override {
        text += node.value();
        text += '\0';
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            text += a.value();
            text += '\0';
        }
        return true;
    }
    bool Has(const std::string& s) const {
        return s.empty() || memmem(text.data(), text.size(), s.data(), s.size()) != nullptr;
    }
};
const Pool* g_pool = nullptr;

void Text(const std::string& s, const char* what) { Check(g_pool->Has(s), what); }

template <typename T, typename F>
int Each(const QPList<T*>& list, F f) {
    int n = 0;
    for (auto* node = list.begin(); node != list.end(); node = node->next, ++n) {
        Check(node->value != nullptr, "a null item");
        f(*node->value);
    }
    Check(n == list.size(), "a list's size");
    return n;
}

void Softkeys(const QPVector<SoftkeyParam>& keys) {
    Check(keys.size() <= XB_MAX_SOFTKEYS, "more than six softkeys");
    for (int i = 0; i < keys.size(); ++i) {
        const SoftkeyParam& k = keys[i];
        Check(k.m_eType >= XB_ST_EMPTY && k.m_eType <= XB_ST_URI, "a softkey type outside the table");
        if (k.m_eType == XB_ST_EMPTY) Check(k.m_strLabel.empty() && k.m_strURI.empty(), "an empty slot with texts");
        if (i == keys.size() - 1) Check(k.m_eType != XB_ST_EMPTY, "an empty last slot");
        Text(k.m_strLabel, "a softkey label");
        Text(k.m_strURI, "a softkey URI");
    }
}

void Index(int index, int count) { Check(index <= count - 1, "a default index past the items"); }

// A prefix of a whole value that ends before a character, never inside one.
void Title(const std::string& title, size_t max) {
    Check(title.size() <= max, "a title past its limit");
    if (title.empty()) return;
    const std::string& all = g_pool->text;
    for (size_t at = all.find(title); at != std::string::npos; at = all.find(title, at + 1)) {
        if (at > 0 && all[at - 1] != '\0') continue;
        if (((unsigned char)all[at + title.size()] & 0xC0) != 0x80) return;
    }
    Check(false, "a title cut inside a character or no prefix of a value");
}

bool InFolder(const std::string& path) {
    const std::string folder = XB_IMAGE_FOLDER;
    if (path.compare(0, folder.size(), folder) != 0) return false;
    const std::string name = path.substr(folder.size());
    const size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || name.empty()) return false;
    if (digits == std::string::npos) return true;
    const std::string ext = name.substr(digits);
    if (ext[0] != '.' || ext.size() < 2 || ext.size() > 6) return false;
    for (size_t i = 1; i < ext.size(); ++i)
        if (!isalnum((unsigned char)ext[i])) return false;
    return g_pool->Has(ext);
}

bool KnownParameter(const std::string& p) {
    for (const char* name : {"type", "line", "value", "label", "pickup_value"})
        if (p == name) return true;
    return g_pool->Has(p);
}

bool PathLine(const std::string& line) {
    for (const char* prefix : {"memorykey.", "linekey.", "expansion_module."})
        if (line.compare(0, strlen(prefix), prefix) == 0) return line.find(" = ") != std::string::npos;
    return false;
}

void CheckRecord(const XMLParseData& r) {
    Check(r.m_pData != nullptr, "a result without its record");
    switch (r.m_eType) {
        case XMT_TEXTMENU: {
            auto& d = *static_cast<XBTextMenuData*>(r.m_pData);
            Title(d.m_attr.m_strTitle, XB_MAX_MENU_TITLE);
            Text(d.m_attr.m_strCancelAction, "a cancel action");
            int n = Each(d.m_listItem, [](MenuItem& i) {
                Check(!i.m_strPrompt.empty(), "an item without a prompt");
                Text(i.m_strPrompt, "a prompt");
                Text(i.m_strURI, "an item URI");
                Text(i.m_strDial, "a dial text");
                Text(i.m_strSelection, "a selection");
            });
            Check(n >= 1 && n <= XB_MAX_MENU_ITEMS, "menu items out of 1..30");
            Index(d.m_attr.m_nDefaultIndex, n);
            Check(d.m_attr.m_nTimeout >= 0, "a negative timeout");
            Softkeys(d.m_vecSoftkey);
            break;
        }
        case XMT_TEXTSCREEN: {
            auto& d = *static_cast<XBTextScreenData*>(r.m_pData);
            Text(d.m_attr.m_strTitle, "a title");
            Check(!d.m_strText.empty() && d.m_strText.size() <= XB_MAX_TEXT, "a text out of 1..2000 bytes");
            Text(d.m_strText, "a text");
            Softkeys(d.m_vecSoftkey);
            break;
        }
        case XMT_INPUT: {
            auto& d = *static_cast<XBInputData*>(r.m_pData);
            Text(d.m_attr.m_strURL, "a URL");
            Text(d.m_attr.m_strTitle, "a title");
            bool usable = false;
            int n = Each(d.m_listField, [&](InputField& f) {
                Check(!f.m_strParameter.empty(), "a field without a parameter");
                Check(f.m_eInputType >= INPUT_IP && f.m_eInputType <= INPUT_EMPTY, "an input type outside the table");
                usable = usable || f.m_eInputType != INPUT_EMPTY;
                Text(f.m_strPrompt, "a prompt");
                Text(f.m_strParameter, "a parameter");
                Text(f.m_strSelection, "a selection");
                Text(f.m_strDefault, "a default");
            });
            Check(n >= 1 && n <= XB_MAX_INPUT_FIELDS && usable, "no usable field");
            Index(d.m_attr.m_nDefaultIndex, n);
            Softkeys(d.m_vecSoftkey);
            break;
        }
        case XMT_DIRECTORY: {
            auto& d = *static_cast<XBDirectoryData*>(r.m_pData);
            Text(d.m_attr.m_strTitle, "a title");
            Text(d.m_attr.m_strNext, "a next URL");
            int n = Each(d.m_listItem, [](DirMenuItem& i) {
                Check(!i.m_strPrompt.empty(), "an item without a prompt");
                Text(i.m_strPrompt, "a prompt");
                Text(i.m_strURI, "an item URI");
            });
            Check(n >= 1 && n <= XB_MAX_MENU_ITEMS, "directory items out of 1..30");
            Index(d.m_attr.m_nDefaultIndex, n);
            Softkeys(d.m_vecSoftkey);
            break;
        }
        case XMT_EXECUTE: {
            auto& d = *static_cast<XBExecuteData*>(r.m_pData);
            int n = Each(d.m_listItem, [](ExecuteItem& i) { Text(i.m_strURI, "an execute URI"); });
            Check(n <= XB_MAX_MENU_ITEMS, "more than 30 execute items");
            break;
        }
        case XMT_STATUS: {
            auto& d = *static_cast<XBStatusData*>(r.m_pData);
            Check(d.m_attr.m_nTimeout >= 0 && d.m_attr.m_nTimeout <= 3600, "a status timeout out of 0..3600");
            int n = Each(d.m_listItem, [&](StatusItem& i) {
                Check(!i.m_strText.empty() && i.m_strText.front() != ' ' && i.m_strText.back() != ' ',
                      "a status text empty or untrimmed");
                Text(i.m_strText, "a status text");
                Text(i.m_strAccount, "an account");
                Check(i.m_strSessionID == d.m_attr.m_strSessionID, "a session id not the object's");
                Check(i.m_strIcon.empty() || i.m_strIcon.compare(0, 24, "/phone/resource/xml_pic/") == 0,
                      "an icon outside the table");
            });
            Check(n <= XB_MAX_STATUS_ITEMS, "more than ten messages");
            Text(d.m_attr.m_strSessionID, "a session id");
            break;
        }
        case XMT_CONFIG: {
            auto& d = *static_cast<XBConfigData*>(r.m_pData);
            Check(d.m_nForm == 0 || d.m_nForm == 1, "a form outside 0, 1");
            int n = Each(d.m_listItem, [&](ConfigItem& i) {
                Text(i.m_strPath, "a path");
                Text(i.m_strSession, "a section");
                Check(KnownParameter(i.m_strParameter), "a parameter");
                Check(g_pool->Has(i.m_strValue) || (d.m_nForm == 0 && PathLine(i.m_strValue)), "a value");
            });
            Check(n <= XB_MAX_CONFIG_ITEMS, "more than 1000 items");
            break;
        }
        case XMT_IMAGEMENU:
        case XMT_IMAGESCREEN: {
            auto& d = *static_cast<XBImageScreenData*>(r.m_pData);
            int n = Each(d.m_listImage, [](ImageItem& i) {
                Text(i.m_strURL, "an image URL");
                Check(InFolder(i.m_strLocalPath), "an image copy outside the browser's folder");
                Check(i.m_nWidth >= 0 && i.m_nHeight >= 0, "a negative size");
            });
            Check(n == 1, "not exactly one image");
            std::string keys;
            Each(d.m_uriList.m_listURI, [&](XURIItem& u) {
                Check(u.m_strKey.size() == 1 && strchr("0123456789*#", u.m_strKey[0]) != nullptr,
                      "a URI key outside the pool");
                Check(keys.find(u.m_strKey) == std::string::npos, "a URI key used twice");
                keys += u.m_strKey;
                Text(u.m_strURI, "a URI");
            });
            Text(d.m_uriList.m_strBase, "a base");
            Softkeys(d.m_vecSoftkey);
            break;
        }
        case XMT_FORMATTEDTEXT: {
            auto& d = *static_cast<XBFormattedTextData*>(r.m_pData);
            auto line = [](LineData& l) { Text(l.m_strText, "a line"); };
            Each(d.m_listHeader, line);
            Each(d.m_listScroll, line);
            Each(d.m_listFooter, line);
            Softkeys(d.m_vecSoftkey);
            break;
        }
        default:
            Check(false, "a type outside the table");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), host::SetRecording(false), true);
    (void)quiet;
    const char* text = reinterpret_cast<const char*>(data);
    int code = -1;
    XMLParseData* result = ParseXmlObject(text, size, &code);
    Check((code == XB_PARSE_OK) == (result != nullptr), "a result against its code");
    Check(code == 0 || code == 2 || code == 3 || code == 4 || code == 6 || code == 7 || code == 9,
          "a code outside the table");
    if (result) {
        Pool pool;
        pugi::xml_document doc;
        Check(doc.load_buffer(text, size, pugi::parse_default), "a result of a document pugixml refuses");
        doc.traverse(pool);
        g_pool = &pool;
        CheckRecord(*result);
        g_pool = nullptr;
    }
    ReleaseParseData(result);
    return 0;
}
