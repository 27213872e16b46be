// Search as you type over the BroadSoft lists: the last key, its directory
// and its matches are kept, so a key one character longer narrows the last
// matches and a repeated key only copies its page.
#pragma once

#include <string>
#include <vector>

#include "ContactBroadSoftItems.h"

namespace NS_DIRECTORY {

class CContactBroadSoftModel;

class CContactBSTSearchHelper {
public:
    explicit CContactBSTSearchHelper(CContactBroadSoftModel* model) : m_pModel(model) {}

    bool Search(ContactBroadSoftListData* page, const std::string& url, const std::string& key, bool tripled);
    void ResetKey();
    bool MyIsFromLastSearch(const std::string& key, const std::string& url) const;
    bool MyReSearch(ContactBroadSoftListData* page, const std::string& url, const std::string& key, bool tripled);
    bool MySearchFromResult(ContactBroadSoftListData* page, const std::string& url, const std::string& key,
                            bool tripled);
    bool MyCopyResult(ContactBroadSoftListData* page, const std::string& url, const std::string& key, bool tripled);

    int GetMatchMode() const { return m_nMatchMode; }
    const std::string& GetLastKey() const { return m_strLastKey; }
    // The entries the last search matched: the whole directory for a new
    // key, the last matches for a narrowing, none for a repeated key.
    size_t GetMatchedCount() const { return m_nMatched; }

private:
    bool MyMatch(const ContactBroadSoftItemBase* item);
    // Appends the entry's keypad texts; false for a kind without them.
    bool MyAppendKeypadTexts(const ContactBroadSoftItemBase* item, bool& named);
    void MyKeypadMap();
    void MyDropKeypadTexts();
    bool MyWindow(const ContactBroadSoftListData* page, bool tripled, int& from, int& to) const;

    CContactBroadSoftModel* m_pModel;
    std::string m_strLastKey;
    std::string m_strCurrentKey;
    std::string m_strLastUrl;
    int m_nMatchMode = 0;
    // The entries that matched the last key, in directory order. They belong
    // to the model's lists and are trusted only while the lists' generation
    // is the one they were found in.
    std::vector<const ContactBroadSoftItemBase*> m_vecLastResult;
    unsigned long m_nGeneration = 0;
    // The lower-case key being matched and reused text buffers.
    std::string m_strKey;
    std::string m_strText;
    bool m_bKeyHasComma = false;
    char m_keypad[256] = {};
    size_t m_nMatched = 0;
    // For a keypad key, the texts each entry of the last result is matched
    // on (number, mobile, extension, the name's keypad form), joined, in one
    // buffer built by the search that walked the directory; entry i's lie in
    // m_vecKeypadSpan[i], with whether it is named. Kept while the result and
    // the keypad map they were built with are, so a narrowing only searches
    // and reads no entry but those of its page.
    struct KeypadSpan {
        size_t at, size;
        bool named;
    };
    std::string m_strKeypadTexts;  // its first m_nKeypadSize bytes in use
    size_t m_nKeypadSize = 0;
    std::vector<KeypadSpan> m_vecKeypadSpan;
    bool m_bKeypadTexts = false;
    bool m_bNamed = false;  // of the entry the last keypad match appended
};

}  // namespace NS_DIRECTORY
