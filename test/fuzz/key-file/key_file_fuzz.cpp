// The key readers of bytes from other processes. The first byte picks one:
// odd, the key list of a key-set change; 2 modulo 4, the programmable keys'
// file read into their slots; 0 modulo 4, a key file's bytes read into key
// records with the corrections of the loader.
// Key file: a flag byte (bit 0 "BSFTActive", bit 1 the set: line keys or
// expansion module 1 of kind 38, bit 2 correct only the key named by the
// next byte), that byte, then the file. Key list and programmable keys: the
// bytes as they are.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KeyFile.h"
#include "ProgramKeyFile.h"
#include "KeyList.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "key-file: %s\n", what);
    abort();
}

void KeyList(const uint8_t* data, size_t size) {
    std::vector<int> keys = ReadKeyList(data, size);
    Check(keys.size() <= size, "more keys than bytes");
    for (size_t i = 0; i < keys.size(); ++i) {
        Check(data[i] != 0, "a key read past the end of the list");
        Check(keys[i] == (int)data[i] - 1, "a key other than its byte, 1-based and unsigned");
    }
    Check(keys.size() == size || data[keys.size()] == 0, "a list cut short before its end");
}

void ProgramKeys(const uint8_t* data, size_t size) {
    NS_CU::ProgrammableKey keys[NS_CU::PROGRAMMABLE_KEY_SLOTS];
    bool read = NS_CU::ReadProgramKeyFile(reinterpret_cast<const char*>(data), size, keys);
    for (int i = 0; i < NS_CU::PROGRAMMABLE_KEY_SLOTS; ++i) {
        const NS_CU::ProgrammableKey& k = keys[i];
        if (!read) {
            Check(k.m_nDssKeyType == -1 && k.m_iLineId == -1 && k.m_strValue.empty() && k.m_strAction.empty(),
                  "a slot changed by a file that did not parse");
            continue;
        }
        Check(k.m_strLabel.empty() || i < 4, "a label read past the soft keys");
        Check(k.m_strLabel.size() <= size && k.m_strValue.size() <= size && k.m_strExtension.size() <= size,
              "a text beyond the input");
        std::string action;
        Check(k.m_strAction.empty() || (NS_CU::ProgrammableKeyAction(k.m_nDssKeyType, action) && action == k.m_strAction),
              "an action text other than its type's");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    if (size < 1) return 0;
    if (data[0] & 1) {
        KeyList(data + 1, size - 1);
        return 0;
    }
    if (data[0] & 2) {
        ProgramKeys(data + 1, size - 1);
        return 0;
    }
    ++data;
    --size;
    if (size < 2) return 0;
    uint8_t flags = data[0];
    int onlyKey = (flags & 4) ? data[1] : -1;
    const char* file = reinterpret_cast<const char*>(data + 2);
    size_t fileSize = size - 2;
    bool ravo = (flags & 2) != 0;
    KeyFileContent out;
    ReadKeyFile(file, fileSize, ravo ? DMT_RAVO38_MODULE : DMT_LINEKEY_MODULE, ravo ? 1 : -1, (flags & 1) != 0, out,
                onlyKey);
    Check(out.records.size() <= (size_t)DSSKEY_MAX_KEYS_PER_SET, "more keys than a set holds");
    Check(out.parsed || (out.records.empty() && !out.changed), "records or a rewrite from a file that did not parse");
    Check(!out.changed || !out.text.empty(), "a correction without its file");
    for (size_t i = 0; i < out.records.size(); ++i) {
        const DssKeyLogicData& r = out.records[i];
        Check(r.keyIndex == (int)i, "a key index other than the item's position");
        // Decoded texts are never longer than the bytes they came from.
        Check(r.label.size() <= fileSize && r.extension.size() <= fileSize, "a text beyond the input");
        // A line key without item data keeps the cleared value.
        if (r.type == DT_LINE)
            Check(r.value == std::to_string(r.lockType) || (r.value.empty() && r.lockType == 0),
                  "a line key's value other than its lock type");
        else
            Check(r.value.size() <= fileSize, "a value beyond the input");
        if (onlyKey < 0 || onlyKey == (int)i)
            Check(r.type >= 0 && r.type <= 65 && r.type != DT_REDIAL && r.type != DT_SHARELINE,
                  "an uncorrected type");
    }
    host::ClearEvents();
    return 0;
}
