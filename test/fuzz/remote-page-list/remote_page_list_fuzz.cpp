// The paged-list reader over any bytes: only contact entries with a name and
// page keys with name and URL, numbers trimmed and not empty, each page link
// the URL of a page key of that name, nothing from a text it refused.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Directory/RemotePageList.h"

namespace {
using namespace NS_DIRECTORY;

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "remote-page-list: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RemotePageList list;
    const bool read = ReadRemotePageList(reinterpret_cast<const char*>(data), size, list);
    if (!read) {
        Check(list.items.empty() && list.nextUrl.empty() && list.prevUrl.empty(), "a refused page gave something");
        return 0;
    }
    Check(size <= kRemotePageListMaxBytes, "a page over the cap read");
    bool next = false, prev = false;
    for (const auto& item : list.items) {
        Check(item != nullptr, "an empty item");
        if (const ContactRemoteUnit* u = Base2Unit(item.get())) {
            Check(!u->m_strName.empty() && u->m_strName.size() <= size, "an entry's name");
            for (const std::string& n : u->m_listNumber)
                Check(!n.empty() && n.front() != ' ' && n.back() != ' ', "an entry's number");
        } else if (const ContactRemotePageKey* k = Base2PageKey(item.get())) {
            Check(!k->m_strName.empty() && !k->m_strUrl.empty(), "a page key");
            next = next || (k->m_strName == "next-page" && k->m_strUrl == list.nextUrl);
            prev = prev || (k->m_strName == "previous-page" && k->m_strUrl == list.prevUrl);
        } else {
            Check(false, "an item of another kind");
        }
    }
    Check(next == !list.nextUrl.empty(), "the next-page link");
    Check(prev == !list.prevUrl.empty(), "the previous-page link");
    return 0;
}
