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

private:
    bool MyMatch(const ContactBroadSoftItemBase* item);
    void MyKeypadMap();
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
    std::string m_strDigits;
    bool m_bKeyHasComma = false;
    char m_keypad[256] = {};
};

}  // namespace NS_DIRECTORY
