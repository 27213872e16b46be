// The paged list of a remote directory page as bytes: its contact entries and
// page keys in document order, and the previous-page and next-page links.
// Touches no tree, so the model reads a page file with it and its fuzz target
// runs it alone.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ContactRemoteItems.h"

namespace NS_DIRECTORY {

struct RemotePageList {
    // ContactRemoteUnit and ContactRemotePageKey objects.
    std::vector<std::unique_ptr<ContactRemoteItemBase>> items;
    std::string nextUrl;
    std::string prevUrl;
};

// Pages larger than this are refused unread, as their download is.
constexpr size_t kRemotePageListMaxBytes = 1 << 20;

// False when the text is too large, does not parse, declares entities in a
// DOCTYPE or has no top-level element ending with "IPPhoneDirectory". Names and page keys are kept as
// written (not trimmed); numbers are trimmed of blanks and kept when not
// empty; an entry without a name and a page key without name or URL are
// dropped. No entity is ever expanded or fetched.
bool ReadRemotePageList(const char* data, size_t size, RemotePageList& out);

}  // namespace NS_DIRECTORY
