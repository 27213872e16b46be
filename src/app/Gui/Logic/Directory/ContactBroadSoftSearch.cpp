// The BroadSoft phonebook's searches: as you type over the downloaded lists,
// the query of a search on the server, and the look-ups by number and name.
#include "ContactBroadSoftSearch.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "CommonUnits/common_units_api.h"
#include "ContactBroadSoftModel.h"
#include "TaskAction/LoadUrl.h"
#include "gui/common_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const char* const kAllContact = "All Contact";

// The user fields of the kinds that have them (Group, Enterprise).
const BroadSoftUserFields* UserOf(const ContactBroadSoftItemBase* item) {
    // A null result means the entry is of another kind, or null itself, and callers then go on to
    // the remaining kinds.
    if (const ContactBroadSoftGroup* g = Base2Group(item)) return g;
    return Base2Enterprise(item);
}

// The record name of an entry, into a reused buffer.
const std::string& NameOf(const ContactBroadSoftItemBase* item, std::string& buf) {
    // The result refers either to the entry's own string or to buf. It holds only until buf is
    // reused or the entry is freed, so callers compare it at once or pass a buffer of their own.
    const std::string* first = nullptr;
    const std::string* last = nullptr;
    if (const BroadSoftUserFields* u = UserOf(item)) {
        first = &u->m_strFirstName, last = &u->m_strLastName;
    } else if (const ContactBroadSoftCustom* c = Base2Custom(item)) {
        first = &c->m_strFirstName, last = &c->m_strLastName;
    } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
        return p->m_strName;
    } else if (const ContactBroadSoftCommon* m = Base2Common(item)) {
        return m->m_strName;
    } else {
        buf.clear();
        return buf;
    }
    // The comma goes in even when both parts are empty, so such an entry is named ",".
    buf.assign(*first).push_back(',');
    buf.append(*last);
    return buf;
}

bool NamedEntry(const ContactBroadSoftItemBase* item) {
    if (const ContactBroadSoftPersonal* p = Base2Personal(item)) return !p->m_strName.empty();
    if (const ContactBroadSoftCommon* c = Base2Common(item)) return !c->m_strName.empty();
    return item != nullptr;  // "first,last" is never empty
}

bool Matches(const std::string& text, const std::string& key) {
    return !text.empty() && CommonAPI_StringMatch(text, key, false, STRING_MATCH_CONTAIN);
}

// Joins an entry's keypad texts. No keypad key holds it, so a key occurs in
// the joined texts exactly when it occurs in one of them; and as a keypad key
// holds no letter, its case-blind match is a plain byte search.
const char kApart = ' ';

// A short copy without a call: overlapping fixed-size moves, reading no
// byte outside the source.
void Copy(char* to, const char* from, size_t size) {
    // For 13 bytes the loop moves bytes 0 to 7 and the last move covers 5 to 12, writing 5 to 7
    // twice with the same values. For exactly 8 the loop does nothing and the last move does it
    // all.
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8) std::memcpy(to + i, from + i, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        // Six bytes are moved as 0 to 3 and 2 to 5.
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
        for (size_t i = 0; i < size; ++i) to[i] = from[i];
    }
}

// 0x80 in each byte of x that is zero, 0 in the others.
uint64_t ZeroBytes(uint64_t x) {
    // Masking off the top bit keeps each byte's sum at 0xfe or less, so no carry reaches its
    // neighbour. Byte 0x00 gives 0x7f, whose complement is 0x80. Byte 0x01 sums to 0x80 and 0x80
    // keeps its own top bit, so both end as 0xff and complement to 0.
    const uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
    return ~(((x & low7) + low7) | x | low7);
}

// Where the key, not empty, first occurs in the size bytes at text; size
// when it does not. Eight places at a time are tested for the key's first and
// last byte, without a branch per byte; only such candidates are compared.
size_t Find(const char* text, size_t size, const std::string& key) {
    const size_t n = key.size();
    // From here on the text has at least one byte and the subtractions below cannot wrap, given a
    // key that is not empty.
    if (size < n) return size;
    // A key of one byte is handled apart, because the n - 2 in the comparison below would wrap
    // around.
    if (n == 1) {
        const void* at = std::memchr(text, key[0], size);
        return at ? (size_t)((const char*)at - text) : size;
    }
    const char first = key[0], last = key[n - 1];
    auto at = [&](size_t p) {
        return text[p] == first && text[p + n - 1] == last && std::memcmp(text + p + 1, key.data() + 1, n - 2) == 0;
    };
    const uint64_t ones = 0x0101010101010101ULL;
    const uint64_t firsts = ones * (unsigned char)first, lasts = ones * (unsigned char)last;
    size_t p = 0;
    // The second load starts n - 1 bytes later and must end inside the text. With 20 bytes and a
    // key of 3, blocks start at 0 and 8, since one at 16 would need 26 bytes. The loop after this
    // one then tries the places 16 and 17.
    for (; p + n - 1 + 8 <= size; p += 8) {
        uint64_t a, b;
        std::memcpy(&a, text + p, 8);
        std::memcpy(&b, text + p + n - 1, 8);
        // Byte i of both loads belongs to a key starting at p + i, so the AND is non-zero only
        // where first and last byte both fit. Just the zero test is used, which makes the byte
        // order of the machine irrelevant. The rescan goes upwards and so returns the earliest
        // place.
        if (ZeroBytes(a ^ firsts) & ZeroBytes(b ^ lasts))
            for (size_t i = p; i < p + 8; ++i)
                if (at(i)) return i;
    }
    for (; p + n <= size; ++p)
        if (at(p)) return p;
    return size;
}
}  // namespace

bool CContactBSTSearchHelper::Search(ContactBroadSoftListData* page, const std::string& url, const std::string& key,
                                     bool tripled) {
    app_log(kLogModule, kLogInfo, "CContactBSTSearchHelper::Search strSearch[%s]\n", key.c_str());
    if (!page || url.empty()) return false;
    // An empty key ends the search session: everything remembered is dropped and the page is left
    // as it came.
    if (key.empty()) {
        m_strLastKey.clear();
        m_strCurrentKey.clear();
        m_vecLastResult.clear();
        MyDropKeypadTexts();
        m_strLastUrl.clear();
        return true;
    }
    // Despite its name this counts the entries examined, not those that match.
    m_nMatched = 0;
    m_strCurrentKey = key;
    std::string lower = key;
    // The cast matters, since tolower is undefined for a negative char, which bytes above 0x7f can
    // be.
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    // A list changed since the last result was found: it may hold freed or
    // missing entries, so it is not used again.
    if (m_nGeneration != m_pModel->GetListGeneration()) {
        // With the last key empty, neither shortcut below can apply, so the key is searched afresh
        // in the current list.
        m_vecLastResult.clear();
        MyDropKeypadTexts();
        m_strLastKey.clear();
    }
    // The same key on the same list needs no matching, only another window of the remembered
    // result, as when the user scrolls.
    if (!m_strLastKey.empty() && m_strLastKey == lower && m_strLastUrl == url)
        return MyCopyResult(page, url, lower, tripled);
    // The mode is set before either search runs because MyMatch and the keypad handling read it: 1
    // matches keypad texts, 2 matches names.
    m_nMatchMode = CommonAPI_IsSearchByT9(key) ? 1 : 2;
    if (MyIsFromLastSearch(lower, url)) return MySearchFromResult(page, url, lower, tripled);
    return MyReSearch(page, url, lower, tripled);
}

void CContactBSTSearchHelper::ResetKey() {
    // An empty last key is enough to rule out any reuse, so the last URL can stay.
    m_strLastKey.clear();
    m_strCurrentKey.clear();
    m_vecLastResult.clear();
    MyDropKeypadTexts();
}

void CContactBSTSearchHelper::MyDropKeypadTexts() {
    // Only the used size is reset and the buffer keeps its memory for the next search. The spans
    // go as well, since they point into the dropped texts.
    m_nKeypadSize = 0;
    m_vecKeypadSpan.clear();
    m_bKeypadTexts = false;
}

bool CContactBSTSearchHelper::MyIsFromLastSearch(const std::string& key, const std::string& url) const {
    // Only a key grown by exactly one character at its end is narrowed. After "an", "ann" filters
    // the remembered entries, while "anna", "a" or "bn" search the whole list again. Within one
    // matching mode, whatever contains the longer key also contains the shorter one.
    return !m_strLastKey.empty() && !key.empty() && m_strLastKey.size() + 1 == key.size() &&
           key.compare(0, m_strLastKey.size(), m_strLastKey) == 0 && m_strLastUrl == url;
}

bool CContactBSTSearchHelper::MyMatch(const ContactBroadSoftItemBase* item) {
    if (m_nMatchMode == 2) {
        // A key without "," lies within one part of "first,last" when at all.
        const BroadSoftUserFields* u = m_bKeyHasComma ? nullptr : UserOf(item);
        // Testing the two parts separately avoids building the joined name for each entry. A key
        // with a comma, such as "n,b", can span both parts and needs the joined form.
        if (u) return Matches(u->m_strFirstName, m_strKey) || Matches(u->m_strLastName, m_strKey);
        return Matches(NameOf(item, m_strText), m_strKey);
    }
    // The texts stay appended for the narrowing when they match.
    const size_t begin = m_nKeypadSize;
    // Appending may move the buffer, so its address is taken only afterwards, and the &&
    // guarantees that order.
    if (MyAppendKeypadTexts(item, m_bNamed) &&
        Find(m_strKeypadTexts.data() + begin, m_nKeypadSize - begin, m_strKey) < m_nKeypadSize - begin)
        return true;
    // A miss takes its texts back, so the buffer holds nothing but the texts of hits, one after
    // another.
    m_nKeypadSize = begin;
    return false;
}

bool CContactBSTSearchHelper::MyAppendKeypadTexts(const ContactBroadSoftItemBase* item, bool& named) {
    const std::string* number = nullptr;
    const std::string* mobile = nullptr;
    const std::string* extension = nullptr;
    const std::string* first = nullptr;
    const std::string* last = nullptr;
    if (const BroadSoftUserFields* u = UserOf(item)) {
        number = &u->m_strNumber, mobile = &u->m_strMobile, extension = &u->m_strExtension;
        first = &u->m_strFirstName, last = &u->m_strLastName;
    } else if (const ContactBroadSoftCustom* c = Base2Custom(item)) {
        number = &c->m_strNumber, mobile = &c->m_strMobile, extension = &c->m_strExtension;
        first = &c->m_strFirstName, last = &c->m_strLastName;
    } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
        number = &p->m_strNumber, first = &p->m_strName;
    } else if (const ContactBroadSoftCommon* m = Base2Common(item)) {
        number = &m->m_strNumber, first = &m->m_strName;
    } else {
        // Nothing has been appended at this point, so an entry of another kind leaves the buffer
        // size as it was.
        return false;
    }
    // The number without its leading "+"s; one of only "+"s matches nothing.
    size_t plus = 0;
    while (plus < number->size() && (*number)[plus] == '+') ++plus;
    // The exact length is worked out before writing. Number "+4912", mobile "77", extension "5"
    // and name "A,B" become "4912 77 5 " and three name bytes, 13 in all: 4 + 2 + 1 for the texts,
    // 3 separators, 1 + 2 for the name. Kinds without mobile and extension have one separator
    // only.
    const size_t numberSize = number->size() - plus, mobileSize = mobile ? mobile->size() : 0;
    const size_t extensionSize = extension ? extension->size() : 0, lastSize = last ? 1 + last->size() : 0;
    const size_t aparts = 1 + (mobile ? 1 : 0) + (extension ? 1 : 0);
    const size_t at = m_nKeypadSize;
    m_nKeypadSize += numberSize + mobileSize + extensionSize + aparts + first->size() + lastSize;
    // The buffer grows by doubling and never shrinks: no entry resizes it.
    if (m_strKeypadTexts.size() < m_nKeypadSize)
        m_strKeypadTexts.resize(std::max(2 * m_strKeypadTexts.size(), m_nKeypadSize));
    // Taken after the resize, which may have moved the buffer.
    char* to = &m_strKeypadTexts[at];
    auto put = [&to](const char* from, size_t size) {
        Copy(to, from, size);
        to += size;
        *to++ = kApart;
    };
    put(number->data() + plus, numberSize);
    if (mobile) put(mobile->data(), mobileSize);
    if (extension) put(extension->data(), extensionSize);
    // The name's keypad form ("first,last" or the name), byte by byte as
    // CommonUnits_ToKeyString maps each one.
    const char* const keypad = m_keypad;
    auto keys = [&to, keypad](const std::string& text) {
        const char* const from = text.data();
        const size_t size = text.size();
        for (size_t i = 0; i < size; ++i) to[i] = keypad[(unsigned char)from[i]];
        to += size;
    };
    // The name comes last and gets no separator behind it, which is why aparts counts only the
    // texts before it.
    keys(*first);
    if (last) {
        *to++ = keypad[(unsigned char)','];
        keys(*last);
    }
    // This must agree with NamedEntry, because the stored flag replaces that test while keypad
    // texts are in use. A "first,last" name always counts as named.
    named = last || !first->empty();
    return true;
}

void CContactBSTSearchHelper::MyKeypadMap() {
    // Asked once per search: the letter map of the common units may come or
    // go, and texts built with another map are built again.
    char keypad[256];
    for (int c = 0; c < 256; ++c) {
        const std::string one = CommonUnits_ToKeyString(std::string(1, (char)c));
        // A byte whose mapping is not exactly one byte long stands for itself. The mapped name
        // thus has the length of the original, as the size computed in MyAppendKeypadTexts
        // requires.
        keypad[c] = one.size() == 1 ? one[0] : (char)c;
    }
    // Clearing the flag matters for narrowing: MySearchFromResult calls this first and then
    // rebuilds the texts of its remembered entries if the flag is down.
    if (std::memcmp(keypad, m_keypad, sizeof keypad) != 0) {
        std::memcpy(m_keypad, keypad, sizeof keypad);
        m_bKeypadTexts = false;
    }
}

bool CContactBSTSearchHelper::MyWindow(const ContactBroadSoftListData* page, bool tripled, int& from, int& to) const {
    // Tripling only widens the range the window may lie in: 10 results count as 30. Callers treat
    // from as included and to as excluded. While narrowing, the total is still that of the result
    // before the new character.
    const int total = (int)m_vecLastResult.size() * (tripled ? 3 : 1);
    return CommonAPI_GetFromAndToIndex(&from, &to, page->m_nIndexFrom, page->m_nCountToGet, total);
}

bool CContactBSTSearchHelper::MyReSearch(ContactBroadSoftListData* page, const std::string& url,
                                         const std::string& key, bool tripled) {
    if (!page || url.empty() || key.empty()) return false;
    m_vecLastResult.clear();
    MyDropKeypadTexts();
    m_strKey = key;
    m_bKeyHasComma = key.find(',') != std::string::npos;
    if (m_nMatchMode == 1) MyKeypadMap();
    // The lock is held from the merge to the end of the walk, so the list cannot change under
    // another holder of the lock while pointers to its entries are gathered.
    RIR_BaseHelper::chCriticalSection& lock = m_pModel->GetLock();
    lock.Lock();
    CContactBroadSoftModel::ListItemData* list = nullptr;
    if (url == kAllContact) {
        std::list<std::string> urls;
        m_pModel->GetConfigureUrlList(&urls);
        m_pModel->ReCreatAllContactList(urls);
        list = m_pModel->GetAllContactList();
    } else {
        list = m_pModel->MyFindItemData(url);
    }
    // Read after the merge, so that a change counted by the merge itself would not make this fresh
    // result look stale.
    m_nGeneration = m_pModel->GetListGeneration();
    if (!list) {
        lock.Unlock();
        return true;
    }
    for (const ContactBroadSoftItemBase* item : list->m_listData) {
        ++m_nMatched;
        // Where this entry's texts will begin. If it matches, they run from here to the new end of
        // the buffer. The span stores an offset instead of a pointer because the buffer can still
        // move as it grows.
        const size_t at = m_nKeypadSize;
        if (!MyMatch(item)) continue;
        m_vecLastResult.push_back(item);
        if (m_nMatchMode == 1) m_vecKeypadSpan.push_back({at, m_nKeypadSize - at, m_bNamed});
    }
    m_bKeypadTexts = m_nMatchMode == 1;
    lock.Unlock();
    // The key and URL are remembered only once the result is complete, and they are what the next
    // call compares against.
    m_strLastKey = m_strCurrentKey;
    m_strLastUrl = url;
    return MyCopyResult(page, url, key, tripled);
}

bool CContactBSTSearchHelper::MySearchFromResult(ContactBroadSoftListData* page, const std::string& url,
                                                 const std::string& key, bool tripled) {
    if (!page || url.empty() || key.empty()) return false;
    int from = 0, to = 0;
    // Checked before anything is changed, so an impossible window leaves the remembered result and
    // its key intact.
    if (!MyWindow(page, tripled, from, to)) return false;
    m_strKey = key;
    m_bKeyHasComma = key.find(',') != std::string::npos;
    const bool keypad = m_nMatchMode == 1;
    if (keypad) MyKeypadMap();
    // The texts are missing when the last search matched names, or when the keypad map has just
    // changed.
    if (keypad && !m_bKeypadTexts) {
        MyDropKeypadTexts();
        for (const ContactBroadSoftItemBase* item : m_vecLastResult) {
            const size_t at = m_nKeypadSize;
            bool named = false;
            MyAppendKeypadTexts(item, named);
            // A span is stored even when nothing was appended, because spans and results are
            // paired by index.
            m_vecKeypadSpan.push_back({at, m_nKeypadSize - at, named});
        }
        m_bKeypadTexts = true;
    } else if (!keypad) {
        // Matching by name does not maintain the spans, so they are dropped and MyCopyResult falls
        // back to NamedEntry.
        MyDropKeypadTexts();
    }
    int position = -1;
    // Survivors are moved down within the same vector. As kept never exceeds i, no entry is
    // overwritten before it has been read.
    size_t kept = 0;
    for (size_t i = 0; i < m_vecLastResult.size(); ++i) {
        const ContactBroadSoftItemBase* item = m_vecLastResult[i];
        const KeypadSpan* span = keypad ? &m_vecKeypadSpan[i] : nullptr;
        // Entries without a name are carried along untested, and they count neither for the page
        // nor for the total.
        const bool named = span ? span->named : NamedEntry(item);
        if (named) {
            ++m_nMatched;
            bool hit = false;
            if (span) {
                // The key extends the last one, so it occurs, if at all, from
                // where that one first did: the span starts there.
                const size_t at = Find(m_strKeypadTexts.data() + span->at, span->size, m_strKey);
                hit = at < span->size;
                // The text stays where it is and only the span shrinks. A span at 40 of size 13
                // with the key found at 3 becomes 43 and 10. When kept equals i this overwrites
                // the span being read, which works because the new values are computed before the
                // assignment.
                if (hit) m_vecKeypadSpan[kept] = {span->at + at, span->size - at, true};
            } else {
                hit = MyMatch(item);
            }
            if (!hit) continue;
        } else if (span) {
            m_vecKeypadSpan[kept] = *span;
        }
        m_vecLastResult[kept++] = item;
        if (!named) continue;
        // Positions count named hits from 0, so a window from 10 to 20 copies the hits 10 to 19.
        // The loop runs on past the window because the total needs every hit.
        if (++position >= from && position < to) {
            ContactBroadSoftItemData record;
            BroadSoftItemToRecord(item, record);
            page->m_list.push_back(record);
        }
    }
    // Cuts off the leftovers behind the last survivor, and the spans are cut to the same length to
    // keep the pairing.
    m_vecLastResult.resize(kept);
    if (keypad) m_vecKeypadSpan.resize(kept);
    // With no hit the position is still -1 and the total becomes 0.
    page->m_nTotalCount = position + 1;
    m_strLastKey = key;
    return true;
}

bool CContactBSTSearchHelper::MyCopyResult(ContactBroadSoftListData* page, const std::string& url,
                                           const std::string& key, bool tripled) {
    if (!page || url.empty() || key.empty()) return false;
    int from = 0, to = 0;
    if (!MyWindow(page, tripled, from, to)) return false;
    int position = -1;
    for (size_t i = 0; i < m_vecLastResult.size(); ++i) {
        const ContactBroadSoftItemBase* item = m_vecLastResult[i];
        // The spans may be consulted only while the flag is up, since otherwise they can be empty
        // while the result is not.
        if (!(m_bKeypadTexts ? m_vecKeypadSpan[i].named : NamedEntry(item))) continue;
        if (++position >= from && position < to) {
            ContactBroadSoftItemData record;
            BroadSoftItemToRecord(item, record);
            // Records are appended, so whatever the caller's page already holds stays in front.
            page->m_list.push_back(record);
        }
    }
    page->m_nTotalCount = position + 1;
    return true;
}

// The model's side.

bool CContactBroadSoftModel::Search(ContactBroadSoftListData* page, const std::string& url, const std::string& key) {
    if (url.empty() || !m_pSearchHelper) return false;
    return m_pSearchHelper->Search(page, url, key, false);
}

bool CContactBroadSoftModel::SearchLocal(ContactBroadSoftListData* page, const std::string& clickAction,
                                         const std::string& key) {
    app_log(kLogModule, kLogInfo, "strClickAction = %s\n", clickAction.c_str());
    const int index = CommonAPI_ParseIdByClickAction(clickAction, "broadsoft_phonebook_x");
    if (index < 0) return false;
    BroadSoftConfigItem* item = GetConfigDataByIndex(index);
    if (!item) return false;
    // The choice is remembered beyond this search: GetBroadSoftContactByName looks in the list of
    // this URL.
    m_strCurrentUrl = item->m_strUrl;
    return Search(page, m_strCurrentUrl, key);
}

void CContactBroadSoftModel::AddUrlParameter(std::string& url, const std::string& name, const std::string& value,
                                             bool wildcard, bool caseSensitive) {
    if (url.empty()) return;
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += name;
    url += '=';
    if (wildcard) url += '*';
    url += NS_TA::UrlEncodeQueryValue(value);
    if (wildcard) url += '*';
    if (!caseSensitive) url += "/i";
}

void CContactBroadSoftModel::SetSearchCriteriaModeOr(std::string& url, bool on) {
    // When off, nothing is added to the URL at all, not even a "False".
    if (on) AddUrlParameter(url, "searchCriteriaModeOr", "True", false, true);
}

void CContactBroadSoftModel::AddParameters(std::string& url, ContactBroadSoftItemData& criteria) {
    const std::string& name = criteria.m_strName;
    if (!name.empty()) {
        if (IsPersonal(url) || IsCommonDir(url)) {
            // These directories have a single name field, so the comma that joins first and last
            // name is stripped from the ends: ",Bob" is sent as "Bob". A name of commas alone adds
            // no parameter.
            const std::string bare = CommonAPI_TrimString(name, ",", TRIM_BOTH);
            if (!bare.empty()) AddUrlParameter(url, "name", bare, true, false);
        } else {
            const size_t comma = name.find(',');
            // Each part is sent on its own and an empty one is left out, so "Ann," asks for the
            // first name only. A name without any comma adds no parameter here.
            if (comma != std::string::npos) {
                const std::string first = name.substr(0, comma), last = name.substr(comma + 1);
                if (!first.empty()) AddUrlParameter(url, "firstName", first, true, false);
                if (!last.empty()) AddUrlParameter(url, "lastName", last, true, false);
            }
        }
    }
    // The values are references into criteria, so the table copies no strings. Its order is the
    // order of the parameters in the URL.
    struct Field {
        const std::string& value;
        const char* name;
        bool wildcard, caseSensitive;
    } const fields[] = {
        {criteria.m_strNumber, "number", true, false},
        {criteria.m_strMobile, "mobile", false, false},
        {criteria.m_strExtension, "extension", true, false},
        {criteria.m_strDepartment, "department", false, true},
        {criteria.m_strEmailAddress, "emailAddress", true, false},
    };
    for (const Field& f : fields)
        if (!f.value.empty()) AddUrlParameter(url, f.name, f.value, f.wildcard, f.caseSensitive);
}

bool CContactBroadSoftModel::PreSearchProcess(std::string& url, ContactBroadSoftItemData& criteria) {
    // The URL is the key of the list here, so it must arrive without parameters. They are added
    // only at the end, and a refused search leaves it unchanged.
    ListItemData* list = MyFindItemData(url);
    if (!list || list->m_nStatus == LIST_FAILED) return false;
    // A lone comma is what joining two empty name parts gives, so it counts as no name. The
    // caller's criteria are changed too.
    if (criteria.m_strName == ",") criteria.m_strName.clear();
    const ContactBroadSoftItemData& c = criteria;
    if (c.m_strName.empty() && c.m_strEmailAddress.empty() && c.m_strExtension.empty() && c.m_strNumber.empty() &&
        c.m_strMobile.empty() && c.m_strDepartment.empty())
        return false;
    // Entries of these directories are searched by name or number, so a mobile, extension,
    // department or e-mail address alone is not enough.
    if ((IsPersonal(url) || IsCommonDir(url)) && c.m_strName.empty() && c.m_strNumber.empty()) return false;
    // For the custom directories a department or an e-mail address alone does not make a search.
    if (url.find("CustomContact") != std::string::npos && c.m_strName.empty() && c.m_strExtension.empty() &&
        c.m_strNumber.empty() && c.m_strMobile.empty())
        return false;
    AddParameters(url, criteria);
    SetSearchCriteriaModeOr(url, false);
    return true;
}

std::string CContactBroadSoftModel::GetContactNameByNumber(const std::string& number) {
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::GetContactNameByNumber\n");
    if (number.empty()) return std::string();
    std::list<std::string> urls;
    GetConfigureUrlList(&urls);
    std::string name;
    // The combined list borrows its entries from the other lists, so the lock covers both the
    // merge and the walk. The name is copied out and stays valid after the unlock.
    m_lock.Lock();
    ReCreatAllContactList(urls);
    for (const ContactBroadSoftItemBase* item : m_pAllContact->m_listData) {
        if (const BroadSoftUserFields* u = UserOf(item)) {
            // The loop goes on after a match, so among these kinds a later entry with the same
            // number replaces the name found earlier.
            if (u->m_strExtension == number || u->m_strNumber == number || u->m_strMobile == number)
                name = u->m_strFirstName + "," + u->m_strLastName;
        } else if (const ContactBroadSoftPersonal* p = Base2Personal(item)) {
            if (p->m_strNumber == number) {
                name = p->m_strName;
                // A Personal entry ends the walk and so overrides any name found before it.
                break;
            }
        } else if (const ContactBroadSoftCommon* c = Base2Common(item)) {
            if (c->m_strNumber == number) name = c->m_strName;
        } else if (const ContactBroadSoftCustom* k = Base2Custom(item)) {
            if (k->m_strNumber == number) name = k->m_strFirstName + "," + k->m_strLastName;
        }
    }
    m_lock.Unlock();
    return name;
}

ContactBroadSoftItemBase* CContactBroadSoftModel::GetBroadSoftContactByName(const std::string& name) {
    if (name.empty()) return nullptr;
    // Only the list chosen last is looked at, and the name must equal the record name exactly,
    // such as "Ann,Lee" for an entry with two name parts. The entry returned still belongs to the
    // list and is valid only until the list drops it.
    ListItemData* list = MyFindItemData(m_strCurrentUrl);
    if (!list) return nullptr;
    std::string buf;
    for (ContactBroadSoftItemBase* item : list->m_listData)
        if (NameOf(item, buf) == name) return item;
    return nullptr;
}

}  // namespace NS_DIRECTORY
