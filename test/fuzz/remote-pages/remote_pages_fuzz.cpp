// The remote phonebook readers over any bytes: the first byte picks the
// reader (even: a page, odd: the remote phonebook list), the rest is the text.
// Accepted page items carry a name trimmed of blanks and a status that fits
// their URL; the list always gives five items, split as search items exactly
// when their URL holds "search.php".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Directory/RemotePageReader.h"

namespace {
using namespace NS_DIRECTORY;

// Aborts rather than returning an error, so the run stops on the input that broke the rule and the
// message names that rule.
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "remote-pages: %s\n", what);
    abort();
}

// The empty test comes first because front() and back() are undefined on an empty string. Only
// spaces at the two ends count; a tab or an inner space passes.
bool Trimmed(const std::string& s) { return s.empty() || (s.front() != ' ' && s.back() != ' '); }

// Written as a template so that menus, hot keys and page keys share one rule. An empty URL must
// give status 7; otherwise the status is withUrl, which the caller sets to 1 for menus and hot
// keys and 3 for page keys.
template <typename Link>
void CheckLink(const Link* link, int status, int withUrl) {
    Check(!link->m_strName.empty() && Trimmed(link->m_strName) && Trimmed(link->m_strUrl), "an untrimmed link");
    Check(status == (link->m_strUrl.empty() ? 7 : withUrl), "a link's status");
}

void Page(const char* data, size_t size) {
    RemotePage page;
    const bool read = ReadRemotePage(data, size, page);
    // A refusal does not return early, so the checks below also run on a refused page: with kind
    // REMOTE_PAGE_NONE, leftover menus, menu entries, page keys or directory entries still abort.
    Check(read == (page.kind != REMOTE_PAGE_NONE), "a page read without its kind");
    Check(page.kind == REMOTE_PAGE_BOOK || page.menus.empty(), "menus outside a phonebook page");
    Check(page.kind != REMOTE_PAGE_BOOK || page.items.empty(), "items on a phonebook page");
    for (const RemotePageItem& it : page.items) {
        const ContactRemoteItemBase* item = it.item.get();
        Check(item != nullptr, "an empty item");
        if (const ContactRemoteMenu* m = Base2Menu(item)) {
            Check(page.kind == REMOTE_PAGE_MENU, "a menu entry off a menu page");
            CheckLink(m, it.status, 1);
        } else if (const ContactRemoteHotKey* k = Base2HotKey(item)) {
            // Hot keys are not tied to one page kind; a phonebook page cannot get here, as its
            // items are empty.
            CheckLink(k, it.status, 1);
        } else if (const ContactRemotePageKey* p = Base2PageKey(item)) {
            Check(page.kind == REMOTE_PAGE_DIRECTORY, "a page key off a directory page");
            CheckLink(p, it.status, 3);
        } else if (const ContactRemoteUnit* u = Base2Unit(item)) {
            Check(page.kind == REMOTE_PAGE_DIRECTORY && it.status == 3, "a directory entry");
            Check(!u->m_strName.empty() && Trimmed(u->m_strName), "an entry's name");
            for (const std::string& n : u->m_listNumber) Check(!n.empty() && Trimmed(n), "an entry's number");
        } else {
            Check(false, "an item of no kind");
        }
    }
    for (const RemoteBookMenu& m : page.menus)
        for (const ContactRemoteUnit& u : m.units) {
            // Phones in a phonebook page are checked for count and emptiness only, not for blanks
            // as directory numbers are.
            Check(u.m_listNumber.size() <= 3, "more than three phones");
            for (const std::string& n : u.m_listNumber) Check(!n.empty(), "an empty phone");
        }
}

void Config(const char* data, size_t size) {
    // A preset value, so that a refusal that clears or overwrites the name shows up.
    std::string display = "kept";
    std::vector<RemoteConfigItem> items;
    if (!ReadRemoteConfig(data, size, display, items)) {
        Check(display == "kept" && items.empty(), "a refused list changed something");
        return;
    }
    Check(items.size() == kRemoteConfigItemCount, "not five items");
    for (const RemoteConfigItem& i : items) {
        // A search item keeps its whole URL in m_strFullUrl and a front part of it in m_strUrl;
        // other items have the whole in m_strUrl. For "a/search.php?q=", a cut of "a/search.php"
        // passes, while a cut that is no prefix aborts.
        const std::string& url = i.m_bSearch ? i.m_strFullUrl : i.m_strUrl;
        Check(i.m_bSearch == (url.find("search.php") != std::string::npos), "the search flag");
        Check(!i.m_bSearch || url.compare(0, i.m_strUrl.size(), i.m_strUrl) == 0, "a search URL's cut");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // With a single input byte this points one past the end, which is valid as long as the reader
    // honours the size of 0.
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 0)
        Page(text, size - 1);
    else
        Config(text, size - 1);
    return 0;
}
