/*
 * Turns the multipart body of a BLF NOTIFY into a list of members, one per resource, each carrying
 * the state of its user's call. Parse drives it: the resource list creates the members, then each
 * dialog-info document is matched to a member by the user part of its URI. The parser owns the
 * members, and a hash table beside the list points to the first node of each user, so the two must
 * change together. A user with several calls can have several members, whose states are folded
 * into one by level.
 */
#include "BLFListParse.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "dsskey_log.h"
#include "dsskey_types.h"

const char* const kBlfListCallParkNamespace = "http://schema.broadworks.com/callpark";

namespace {

// A marker of the body. It is looked for by one of its bytes that these
// bodies hold seldom ('+', '?', '-', 'l'), with memchr, which the C library
// vectorises, and the rest compared around each hit.
class Marker {
public:
    // The anchor must occur in the text, since In reads the marker at that position; the text is
    // only viewed, so it has to outlive the marker, as a literal does.
    Marker(std::string_view text, char anchor) : m_text(text), m_anchor(text.find(anchor)) {}
    size_t size() const { return m_text.size(); }
    // The first occurrence in text from `from` on, npos when none.
    size_t In(std::string_view text, size_t from) const {
        const size_t m = m_text.size();
        // Compared by subtraction after the bounds check, so neither a start beyond the text nor a
        // text shorter than the marker can wrap round.
        if (from > text.size() || text.size() - from < m) return std::string_view::npos;
        const char* const t = text.data();
        // Begins at the anchor's place within the first possible match, so a hit never starts
        // before `from`: for "</list>" with 'l' at index 2 and from = 10, the scan starts at byte
        // 12.
        const char* p = t + from + m_anchor;
        // The anchor of the last place the marker fits.
        const char* const last = t + (text.size() - m) + m_anchor;
        while (p <= last) {
            p = (const char*)memchr(p, m_text[m_anchor], (size_t)(last - p) + 1);
            if (!p) break;
            const char* at = p - m_anchor;
            if (memcmp(at, m_text.data(), m) == 0) return (size_t)(at - t);
            ++p;
        }
        return std::string_view::npos;
    }

private:
    std::string_view m_text;
    size_t m_anchor;
};

const Marker kRlmi("application/rlmi+xml", '+');
const Marker kDialogInfo("application/dialog-info+xml", '+');
const Marker kXmlStart("<?xml", '?');
const Marker kListEnd("</list>", 'l');
const Marker kDialogInfoEnd("</dialog-info>", '-');

// The user part of "sip:USER@…" within the first `limit` characters of uri:
// one to kBlfListMaxUser characters up to the first "@" (or the end); false
// when the text does not start with the prefix.
bool SipUser(const char* uri, size_t limit, const char* prefix, std::string& user) {
    // The limit is tested before the byte is read, and a terminator differs from every prefix
    // character, so a short text ends the comparison.
    size_t at = 0;
    for (; prefix[at]; ++at)
        if (at >= limit || uri[at] != prefix[at]) return false;
    const char* p = uri + at;
    limit -= at;
    // "sip:1001@host" gives "1001"; "sip:@host" has no user and fails, leaving the output string
    // untouched.
    size_t len = 0;
    while (len < kBlfListMaxUser && len < limit && p[len] && p[len] != '@') ++len;
    if (len == 0) return false;
    user.assign(p, len);
    return true;
}

// The user of a URI into user, empty when neither form matches.
void TakeUser(const char* uri, std::string& user, size_t limit = (size_t)-1) {
    // Cleared first because SipUser writes only when it succeeds, and the string may still hold an
    // earlier user.
    user.clear();
    if (!SipUser(uri, limit, "sip:", user)) SipUser(uri, limit, "sip:~~rl~F~", user);
}

std::string UserOf(const char* uri) {
    std::string user;
    TakeUser(uri, user);
    return user;
}

std::string Bounded(const char* text) { return std::string(text, strnlen(text, kBlfListMaxUser)); }

// Loads bytes [begin, end) as one document; the bytes are not written.
bool Load(pugi::xml_document& doc, const char* begin, const char* end) {
    // load_buffer resets the document first.
    return doc.load_buffer(begin, (size_t)(end - begin), pugi::parse_default, pugi::encoding_auto);
}

}  // namespace

// Both this parser's table and the per-update grouping by user mask the low bits of this value.
// The cast to unsigned char keeps bytes above 127 from being sign-extended into the upper bits.
size_t BlfListUserHash(std::string_view user) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : user) h = (h ^ (unsigned char)c) * 1099511628211ull;
    return (size_t)h;
}

// Ranks a status for folding: the lower level wins. An unlisted value gets 10, below even the
// unknown status, so it never displaces a listed one.
int GetStatusLevel(char status) {
    switch ((unsigned char)status) {
        case CN_BLF_STATUS_TALKING: return 0;
        case CN_BLF_STATUS_RINGING:
        case CN_BLF_STATUS_CALLOUT: return 1;
        case CN_BLF_STATUS_PARKED: return 2;
        case CN_BLF_STATUS_IDLE: return 3;
        case CN_BLF_STATUS_UNKOWN: return 4;
        default: return 10;
    }
}

// The comparison is strict, so on a tie the earlier status stays: ringing followed by callout,
// both level 1, remains ringing. The level returned is that of the status passed in, whether or
// not it was taken.
int Adjust(char status, char& current) {
    int level = GetStatusLevel(status);
    if (level < GetStatusLevel(current)) current = status;
    return level;
}

// Returns a pointer into body, not a copy, and sets cut just past "</list>" only on success. Each
// search starts at the previous hit, so an XML header ahead of the content type is not mistaken
// for the list's.
const char* GetListXML(const char* body, size_t size, const char*& cut) {
    std::string_view text(body ? body : "", body ? size : 0);
    size_t marker = kRlmi.In(text, 0);
    if (marker == std::string_view::npos) return nullptr;
    size_t start = kXmlStart.In(text, marker);
    if (start == std::string_view::npos) return nullptr;
    size_t end = kListEnd.In(text, start);
    if (end == std::string_view::npos) return nullptr;
    cut = body + end + kListEnd.size();
    return body + start;
}

CBLFListParse::CBLFListParse() = default;

CBLFListParse::~CBLFListParse() { Release(); }

// The nodes hold plain pointers, so the members are deleted before the list is cleared. The table
// goes too, because its entries point at those nodes.
void CBLFListParse::Release() {
    for (auto* n = m_listMembers.begin(); n != m_listMembers.end(); n = n->next) delete n->value;
    m_listMembers.clear();
    m_firstOfUser.clear();
    m_iUsers = 0;
}

// Linear probing. The table must not be empty and its size must be a power of two for the mask to
// work; the search ends because Append keeps at least half the slots free.
size_t CBLFListParse::SlotOf(std::string_view user) const {
    const size_t mask = m_firstOfUser.size() - 1;
    size_t at = BlfListUserHash(user) & mask;
    while (m_firstOfUser[at] && m_firstOfUser[at]->value->strUser != user) at = (at + 1) & mask;
    return at;
}

// Takes ownership of the member. Its strUser must already be final, since the slot is chosen from
// it and a later change would make the member unfindable.
void CBLFListParse::Append(BLF_DATE* member) {
    if (!m_listMembers.push_back(member)) {
        delete member;
        return;
    }
    // At most half the slots in use.
    if (2 * (m_iUsers + 1) > m_firstOfUser.size()) {
        // Starts at 64 slots and doubles: with 32 users held, the next append finds 2 * 33 > 64
        // and grows to 128. Every entry is placed again because its slot depends on the mask.
        std::vector<Position> old;
        old.swap(m_firstOfUser);
        m_firstOfUser.assign(old.empty() ? 64 : 2 * old.size(), nullptr);
        for (Position p : old)
            if (p) m_firstOfUser[SlotOf(p->value->strUser)] = p;
    }
    // Only a free slot is filled, so the table keeps the user's first member; later ones are
    // reached by walking the list.
    Position& slot = m_firstOfUser[SlotOf(member->strUser)];
    if (!slot) {
        slot = m_listMembers.end()->prev;
        ++m_iUsers;
    }
}

CBLFListParse::Position CBLFListParse::Find(std::string_view user) const {
    // Before the first Append there are no slots, and SlotOf would compute its mask from a size of
    // zero.
    if (m_firstOfUser.empty()) return m_listMembers.end();
    Position p = m_firstOfUser[SlotOf(user)];
    return p ? p : m_listMembers.end();
}

// Walks from the head, so the cost grows with the index; an index out of range gives null.
BLF_DATE* CBLFListParse::GetInfo(int index) const {
    if (index < 0 || index >= m_listMembers.size()) return nullptr;
    auto* n = m_listMembers.begin();
    while (index-- > 0) n = n->next;
    return n->value;
}

CBLFListParse::Position CBLFListParse::GetElement(const BlfText& user) const { return Find((const char*)user); }

// Walks the whole list because the table knows only a user's first member. A user with one idle
// and one talking member is reported as talking.
char CBLFListParse::GetStatus(const BlfText& user) const {
    char folded = CN_BLF_STATUS_UNKOWN;
    for (auto* n = m_listMembers.begin(); n != m_listMembers.end(); n = n->next)
        if (n->value->strUser == (const char*)user) Adjust((char)n->value->nStatus, folded);
    DSSKEY_INFO("CBLFListParse::GetStatus(strValue = %s): %d\n", (const char*)user, folded);
    return folded;
}

int CBLFListParse::Translate(const BlfText& state, const BlfText& direction) {
    return TranslateState(state, direction);
}

// The direction counts only for "proceeding" and "early": "initiator" means calling out, and
// anything else, a missing attribute included, means ringing. The comparisons are case-sensitive.
int CBLFListParse::TranslateState(const char* s, const char* direction) {
    if (!strcmp(s, "confirmed") || !strcmp(s, "trying")) return CN_BLF_STATUS_TALKING;
    if (!strcmp(s, "terminated") || !strcmp(s, "idle")) return CN_BLF_STATUS_IDLE;
    if (!strcmp(s, "unavailable")) {
        DSSKEY_INFO("CBLFListParse:unavailable status:%s\n", s);
        return CN_BLF_STATUS_UNKOWN;
    }
    if (!strcmp(s, "proceeding") || !strcmp(s, "early"))
        return strcmp(direction, "initiator") == 0 ? CN_BLF_STATUS_CALLOUT : CN_BLF_STATUS_RINGING;
    DSSKEY_INFO("CBLFListParse:Unkown status string:%s\n", s);
    return CN_BLF_STATUS_UNKOWN;
}

int CBLFListParse::Parse(const char* body) { return Parse(body, body ? strlen(body) : 0); }

// Returns 0 before any member is touched when there is no usable resource list, and 1 once the
// list is read, even if no dialog-info follows. The list has to come first because ParseStatus
// skips users it cannot find.
int CBLFListParse::Parse(const char* body, size_t size) {
    const char* cut = nullptr;
    const char* list = GetListXML(body, size, cut);
    if (!list) return 0;
    pugi::xml_document doc;
    // A resource list that does not load is no list: nothing is read.
    if (!Load(doc, list, cut)) return 0;
    // pugixml's default options drop the XML declaration and comments, so the first child is the
    // root element itself.
    pugi::xml_node first = doc.first_child();
    if (first.type() != pugi::node_element || strcmp(first.name(), "list") != 0) return 0;
    // Must finish before the loop below, which loads other documents into doc and so invalidates
    // this node.
    ParseList(&first);

    std::string_view text(body, size);
    // The scan restarts at the top of the body, so status parts are found wherever they stand
    // relative to the list.
    size_t from = 0;
    for (;;) {
        size_t marker = kDialogInfo.In(text, from);
        if (marker == std::string_view::npos) break;
        size_t start = kXmlStart.In(text, marker);
        if (start == std::string_view::npos) {
            DSSKEY_WARN("NULL == lpContent\n");
            break;
        }
        size_t end = kDialogInfoEnd.In(text, start);
        if (end != std::string_view::npos) {
            // Loading resets doc, so a part that fails to load cannot cause the previous part's
            // statuses to be applied again.
            Load(doc, body + start, body + end + kDialogInfoEnd.size());
            pugi::xml_node info = doc.child("dialog-info");
            if (info) ParseStatus(&info);
        }
        // Moves 27 bytes past this part's "<?xml", the length of the content type marker. That is
        // always ahead of the old position, so the loop ends.
        from = start + kDialogInfo.size();
        if (from > size) break;
    }
    return 1;
}

// Only the exact value "true" makes a full list, which drops the members held so far. Otherwise
// the resources are added behind them, and a user listed again gets a further member.
void CBLFListParse::ParseList(pugi::xml_node* list) {
    if (!list || !*list) return;
    if (strcmp(list->attribute("fullState").value(), "true") == 0) {
        DSSKEY_INFO("TalkLogic:BLF list-Set all Key\n");
        m_bFullList = 1;
        Release();
    } else {
        DSSKEY_INFO("TalkLogic:BLF list-Only Update\n");
        m_bFullList = 0;
    }
    for (pugi::xml_node res = list->child("resource"); res; res = res.next_sibling("resource")) {
        auto* member = new BLF_DATE();
        // Set before Append, which files the member under this user. A URI without a usable user
        // still yields a member, with an empty one.
        TakeUser(res.attribute("uri").value(), member->strUser);
        pugi::xml_node name = res.child("name");
        // The default stands in only for a missing element; an empty one gives an empty name.
        member->strName = name ? name.child_value() : "BLF List";
        Append(member);
    }
}

void CBLFListParse::ParseStatus(pugi::xml_node* dialogInfo) {
    if (!dialogInfo || !*dialogInfo) return;
    // pugixml does not resolve namespaces, so the prefix "bw" is matched literally here and in the
    // callpark lookup below.
    bool park = strcmp(dialogInfo->attribute("xmlns:bw").value(), kBlfListCallParkNamespace) == 0;
    std::string entity = UserOf(dialogInfo->attribute("entity").value());
    for (pugi::xml_node dialog = dialogInfo->child("dialog"); dialog; dialog = dialog.next_sibling("dialog")) {
        const char* direction = dialog.attribute("direction").value();
        pugi::xml_node stateNode = dialog.child("state");
        if (!stateNode) continue;
        const char* state = stateNode.child_value();
        pugi::xml_node identity = dialog.child("local").child("identity");
        // Used only when the document's entity gives no user. The user found is kept for the
        // dialogs that follow in the same document.
        if (identity && entity.empty()) entity = UserOf(identity.child_value());
        Position pos = Find(entity);
        if (pos == m_listMembers.end()) continue;
        BLF_DATE* member = pos->value;

        int status = TranslateState(state, direction);
        // Overrides the talking status that "confirmed" gives: in a call park document, a
        // confirmed dialog without a local identity is a parked call.
        if (park && !identity && strcmp(state, "confirmed") == 0) status = CN_BLF_STATUS_PARKED;

        // The other party: the remote identity, or the parked one instead.
        const char* display = "";
        const char* uri = "";
        if (pugi::xml_node remote = dialog.child("remote").child("identity")) {
            display = remote.attribute("display").value();
            uri = remote.child_value();
        }
        // A parked identity replaces both values together, so a missing display leaves it empty
        // rather than keeping the remote party's.
        if (pugi::xml_node parked = dialog.child("bw:callpark").child("bw:parked").child("identity")) {
            display = parked.attribute("display").value();
            uri = parked.child_value();
        }

        // The extension is sought in the local identities after the first, and the first "ext="
        // wins: "sip:1001@host;ext=204" gives "204". Whatever follows it is kept too, up to the
        // length limit.
        std::string ext;
        for (pugi::xml_node sib = identity ? identity.next_sibling() : pugi::xml_node(); sib; sib = sib.next_sibling()) {
            if (strcmp(sib.name(), "identity") != 0) continue;
            const char* found = strstr(sib.child_value(), "ext=");
            if (found) {
                ext = Bounded(found + 4);
                break;
            }
            ext.clear();
        }
        DSSKEY_INFO("Remote URI:%s, Status:%s, new status:%d Direction:%s, Remote:%s, ext=%s\n",
                    entity.c_str(), state, status, direction, display, ext.c_str());
        DSSKEY_INFO("%d->%d\n", member->nStatus, status);
        BLF_DATE* target = member;
        // A second call of the same user gets its own member. With dialogs showing "A" and then
        // "B", the first fills the listed member and the second adds one with the same name and
        // user. An empty or equal display is updated in place, and the comparison is with the
        // user's first member only.
        if (!member->strRemoteDisplay.empty() && member->strRemoteDisplay != display) {
            target = new BLF_DATE();
            target->strName = member->strName;
            target->strUser = member->strUser;
            Append(target);
        }
        target->strRemoteDisplay = display;
        target->strExt = ext;
        target->nStatus = (unsigned char)status;
        // Read within the URI's first kBlfListMaxUser characters.
        TakeUser(uri, target->strRemoteUser, strnlen(uri, kBlfListMaxUser));
    }
}
