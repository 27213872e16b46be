// The readers of SIP stack extra data and records, of the accounts and of
// call control, over any input. Each reads only inside the size it is given
// (the input is exactly that size) and answers within it.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "AccountSipRecords.h"
#include "SipRecords.h"
#include "host/log.h"
#include "msgdefs/sip_records.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "sip-records: %s\n", what);
    abort();
}

// A field's text: its bytes up to a NUL, or all of them.
void CheckField(const std::string& read, const char* field, size_t fieldSize) {
    // The size test must come first: it keeps memcmp inside the field, and field[read.size()] is
    // looked at only when the text is shorter than the field. The four bytes a, b, NUL, c must
    // read as "ab"; four bytes without a NUL must all be read.
    Check(read.size() <= fieldSize && memcmp(read.data(), field, read.size()) == 0 &&
              (read.size() == fieldSize || field[read.size()] == 0) && read.find('\0') == std::string::npos,
          "a field's text is not its bytes up to the NUL");
}

// A copied field: the sent bytes (zero past the data's end) with the last
// one made the terminator.
void CheckCopied(const char* copy, size_t fieldSize, size_t offset, const uint8_t* data, size_t size) {
    // With 150 sent bytes, a 100-byte field at offset 100 must hold the sent bytes in 0 to 49,
    // zeros in 50 to 98 and the terminator in 99. Bytes behind an inner NUL are compared too, so
    // the reader must copy the field raw and not as a string.
    for (size_t i = 0; i < fieldSize; ++i) {
        size_t at = offset + i;
        char want = i + 1 == fieldSize ? 0 : at < size ? (char)data[at] : 0;
        Check(copy[i] == want, "a copied field differs from the sent bytes");
    }
}

void CheckParty(const sipua_user_info_t& p, size_t offset, const uint8_t* data, size_t size) {
    // The offsets are plain numbers, so this holds the reader to a user name at byte 100 and a
    // server at byte 200.
    CheckCopied(p.display_name, sizeof p.display_name, offset, data, size);
    CheckCopied(p.user_name, sizeof p.user_name, offset + 100, data, size);
    CheckCopied(p.server, sizeof p.server, offset + 200, data, size);
}

void CheckCallerRecord(const uint8_t* data, size_t size, int n) {
    std::unique_ptr<sipua_ext_user_info_t> rec(new sipua_ext_user_info_t);
    bool ok = talk_sip::ReadCallerRecord(size ? data : nullptr, n, *rec);
    // Only the leading party has to be whole. A record that ends anywhere after it is still taken,
    // and CheckCopied then expects zeros where the later fields got no bytes.
    Check(ok == (size >= sizeof(sipua_user_info_t)), "a caller record refused or taken by its size");
    if (!ok) return;
    const sipua_ext_user_info_t& r = *rec;
    CheckParty(r.party, 0, data, size);
    CheckCopied(r.auto_answer, sizeof r.auto_answer, offsetof(sipua_ext_user_info_t, auto_answer), data, size);
    CheckCopied(r.alert_info, sizeof r.alert_info, offsetof(sipua_ext_user_info_t, alert_info), data, size);
    CheckCopied(r.ring_header, sizeof r.ring_header, offsetof(sipua_ext_user_info_t, ring_header), data, size);
    CheckCopied(r.ring_extra, sizeof r.ring_extra, offsetof(sipua_ext_user_info_t, ring_extra), data, size);
    CheckCopied(r.ring_url, sizeof r.ring_url, offsetof(sipua_ext_user_info_t, ring_url), data, size);
    CheckCopied(r.forwarded_by_name, sizeof r.forwarded_by_name, offsetof(sipua_ext_user_info_t, forwarded_by_name),
                data, size);
    CheckCopied(r.forwarded_by_number, sizeof r.forwarded_by_number,
                offsetof(sipua_ext_user_info_t, forwarded_by_number), data, size);
    // A single byte, not a text, so it has no terminator: it is the sent byte 501, or 0 when the
    // record has 501 bytes or fewer.
    char flag = size > 501 ? (char)data[501] : 0;
    Check(r.no_forward == flag, "the no-forward byte is not the sent one");
}

void CheckMakeCall(const std::string& text, int kind, const talk_sip::MakeCallRequest& r) {
    Check(r.text == text, "the make-call text is not the extra text");
    // Kind 2 may split the text at the local number, kind 0 at the specify number, kind 1 not at
    // all. For kind 2, "100&local_number=200" can split into target "100" and local number "200";
    // if the second part is empty, the target must be the whole text.
    const char* marker = kind == 2 ? "&local_number=" : kind == 0 ? "&specify_number=" : nullptr;
    const std::string& second = kind == 2 ? r.localNumber : r.specifyNumber;
    Check(kind == 2 || r.localNumber.empty(), "a local number outside its kind");
    // Has to stay ahead of the concatenation below: for kind 1 the marker is null, and only this
    // check, by demanding an empty second part, keeps it from being added to a string.
    Check(kind == 0 || r.specifyNumber.empty(), "a specify number outside its kind");
    if (!second.empty())
        Check(!r.target.empty() && r.target.find('&') == std::string::npos && text == r.target + marker + second,
              "the two parts do not make the text");
    else
        Check(r.target == text, "the target is not the whole text");
    // The search for '@' starts after a leading "sip:", and the user ends at the first one found.
    // "sip:100@pbx" gives user "100" and server "pbx"; "100" gives user "100" and an empty server;
    // "100@a@b" leaves "a@b" as the server.
    size_t prefix = r.target.compare(0, 4, "sip:") == 0 ? 4 : 0;
    bool at = r.target.find('@', prefix) != std::string::npos;
    Check(r.user.find('@') == std::string::npos && r.target.compare(prefix, r.user.size(), r.user) == 0 &&
              (at ? r.target == r.target.substr(0, prefix) + r.user + "@" + r.server : r.server.empty() &&
                                                                                        r.target.size() ==
                                                                                            prefix + r.user.size()),
          "user and server do not make the target");
}

void CheckFailInfo(const std::string& text) {
    // Both outputs start with marker values. A text that does not begin with "<info" must leave
    // the id untouched but clear the reason, so "old" may not survive.
    int id = INT_MIN + 7;
    std::string reason = "old";
    account_sip::ReadFailInfo(text.c_str(), id, reason);
    Check(reason.size() <= 255 && reason.find('"') == std::string::npos &&
              (reason.empty() || text.find(reason) != std::string::npos),
          "a failure reason not from the text");
    Check(text.compare(0, 5, "<info") == 0 || (id == INT_MIN + 7 && reason.empty()),
          "a failure report read from a text of another shape");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    // The readers take an int length, so a larger size is cut to INT_MAX instead of turning
    // negative.
    int n = size > (size_t)INT_MAX ? INT_MAX : (int)size;
    std::string text;
    if (account_sip::ExtraText(data, n, text))
        CheckField(text, reinterpret_cast<const char*>(data), (size_t)n);
    else
        Check(n == 0, "extra data refused as text");
    // When the first reader refuses, text is still empty, so this also demands an empty text from
    // the second for empty input.
    Check(talk_sip::ExtraText(size ? data : nullptr, n) == text, "the two extra-text readers differ");

    unsigned read = account_sip::VoiceMailReadCount(data, n);
    Check(n >= 8 || read == 0, "a read count from extra data shorter than its two words");

    if (size >= sizeof(sipua_user_info_t)) {
        // On the heap and of its own size: a read past the record is an address error.
        std::unique_ptr<sipua_user_info_t> party(new sipua_user_info_t);
        // A raw copy adds no terminators, so user_name and server may fill their fields without a
        // NUL, and the two readers must stop at the field's end by themselves.
        memcpy(party.get(), data, sizeof *party);
        CheckField(account_sip::PartyUser(*party), party->user_name, sizeof party->user_name);
        CheckField(account_sip::PartyServer(*party), party->server, sizeof party->server);
    }
    sipua_user_info_t party;
    // The fill exposes a refusal that writes, judged by the first byte of display_name, and also a
    // text byte that an accepting reader left unset.
    memset(&party, 0x55, sizeof party);
    if (talk_sip::ReadParty(size ? data : nullptr, n, party))
        CheckParty(party, 0, data, size);
    else
        Check(size < sizeof party && party.display_name[0] == 0x55, "a whole party refused, or a refusal wrote");

    CheckCallerRecord(data, size, n);

    std::unique_ptr<VOICE_PARAM> media(new VOICE_PARAM);
    bool whole = talk_sip::ReadMediaBlock(size ? data : nullptr, n, *media);
    // The block is all or nothing, with no zero-filled tail as in a caller record. The size
    // comparison comes first, so memcmp runs only when the input covers the whole block.
    Check(whole == (size >= sizeof(VOICE_PARAM)) && (!whole || memcmp(media.get(), data, sizeof *media) == 0),
          "a media block not read whole");

    // One request serves all three kinds, so a specify number left over from kind 0 is caught when
    // kind 1 is checked.
    talk_sip::MakeCallRequest request;
    for (int kind = 0; kind <= 2; ++kind) {
        talk_sip::ReadMakeCall(size ? data : nullptr, n, kind, request);
        CheckMakeCall(text, kind, request);
    }
    CheckFailInfo(text);
    return 0;
}
