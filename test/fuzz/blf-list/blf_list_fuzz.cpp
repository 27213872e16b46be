// The first byte picks the reader of the rest: even the BLF-list body
// parser, odd the key-status records.
// The parser over a copy of any input: the copy is not changed, members
// exist only when a list was read, every user and extension is bounded and
// made of the input's bytes, and the member count stays within the input's
// size.
// The records reader: whole records only, each text terminated within its
// field and made of the record's own bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BLFListParse.h"
#include "KeyStatusRecords.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "blf-list: %s\n", what);
    abort();
}

// Every byte of text occurs somewhere in the input (names and texts may be
// decoded from character references, so only bytes are checked for them).
bool BytesOfInput(const std::string& text, const bool* seen) {
    for (unsigned char c : text)
        if (!seen[c]) return false;
    return true;
}

void Records(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    KeyStatusRead read = ReadKeyStatusRecords(size ? copy.data() : nullptr, size);
    Check(size == 0 || memcmp(copy.data(), data, size) == 0, "the records were changed");
    Check(read.records.size() == size / sizeof(key_status) && read.trailing == size % sizeof(key_status),
          "not every whole record, or a partial one");
    for (size_t i = 0; i < read.records.size(); ++i) {
        const key_status& r = read.records[i];
        const uint8_t* raw = data + i * sizeof(key_status);
        Check(memchr(r.remote, 0, sizeof r.remote) && memchr(r.name, 0, sizeof r.name), "a text without its NUL");
        Check(strncmp(r.remote, (const char*)raw + 12, strlen(r.remote)) == 0 &&
                  strncmp(r.name, (const char*)raw + 112, strlen(r.name)) == 0,
              "a text that is not the record's");
        Check(memcmp(&r.key, raw, 12) == 0, "key, line or status changed");
    }
}

void Body(const uint8_t* data, size_t size) {
    std::vector<char> copy(data, data + size);
    CBLFListParse parser;
    int found = parser.Parse(size ? copy.data() : nullptr, size);
    Check(size == 0 || memcmp(copy.data(), data, size) == 0, "the body was changed");
    Check(found == 0 || found == 1, "a result that is neither 0 nor 1");
    if (!found) Check(parser.GetCount() == 0 && parser.IfFullList() == 1, "a refused body left members");
    bool seen[256] = {};
    for (size_t i = 0; i < size; ++i) seen[data[i]] = true;
    Check((size_t)parser.GetCount() <= size, "more members than bytes");
    for (int i = 0; i < parser.GetCount(); ++i) {
        const BLF_DATE* m = parser.GetInfo(i);
        Check(m != nullptr, "a member missing inside the count");
        Check(m->strUser.size() <= kBlfListMaxUser && m->strUser.find('@') == std::string::npos, "a user out of bounds");
        Check(m->strExt.size() <= kBlfListMaxUser && m->strRemoteUser.size() <= kBlfListMaxUser,
              "an extension or remote user out of bounds");
        Check(m->strName == "BLF List" || m->strName.size() <= size, "a name longer than the input");
        Check(m->strRemoteDisplay.size() <= size, "a remote display longer than the input");
        // Character references decode to bytes the input need not hold.
        if (!seen[(unsigned char)'&'])
            Check(BytesOfInput(m->strUser, seen) && BytesOfInput(m->strExt, seen) && BytesOfInput(m->strRemoteUser, seen),
                  "a user or extension with bytes the input does not hold");
        parser.GetStatus(m->strUser.c_str());
    }
    Check(parser.GetInfo(-1) == nullptr && parser.GetInfo(parser.GetCount()) == nullptr, "a member outside the list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser logs every member: nothing is kept or printed.
    static const bool quiet = (host::SetStderrLogLevel(-1), host::SetRecording(false), true);
    (void)quiet;
    if (size == 0) return 0;
    if (data[0] & 1)
        Records(data + 1, size - 1);
    else
        Body(data + 1, size - 1);
    return 0;
}
