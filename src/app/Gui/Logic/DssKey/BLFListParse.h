// The body of a BLF-list NOTIFY: one resource list (the members) and any
// number of dialog-info documents (their calls), cut out of a multipart text.
// Filled on a task-action worker, read on the GUI thread after the hand-back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "QPList.h"
#include "RIRLib.h"

// The dialog-info namespace under which a server reports parked calls.
extern const char* const kBlfListCallParkNamespace;

// The longest user part, identity or extension taken from the body.
constexpr size_t kBlfListMaxUser = 127;

typedef RIR_StringHelper::chReferenceStringT<char> BlfText;

struct BLF_DATE {
    std::string strName;
    std::string strUser;
    std::string strExt;
    unsigned char nStatus = 3;
    std::string strRemoteDisplay;
    std::string strRemoteUser;
};

// The hash of a user part in the tables that look members up by user.
size_t BlfListUserHash(std::string_view user);

int GetStatusLevel(char status);
int Adjust(char status, char& current);
// Finds the resource-list document of a body: its start, and its end (one
// past "</list>") in cut. Null when the body has none.
const char* GetListXML(const char* body, size_t size, const char*& cut);

class CBLFListParse {
public:
    typedef QPList<BLF_DATE*>::_inner_node* Position;

    CBLFListParse();
    ~CBLFListParse();
    CBLFListParse(const CBLFListParse&) = delete;
    CBLFListParse& operator=(const CBLFListParse&) = delete;

    // 1 when a readable resource list was found; 0 leaves nothing parsed.
    // The body is only read, never written; it needs no terminating NUL.
    int Parse(const char* body, size_t size);
    int Parse(const char* body);

    int IfFullList() const { return m_bFullList; }
    int GetCount() const { return m_listMembers.size(); }
    BLF_DATE* GetInfo(int index) const;
    char GetStatus(const BlfText& user) const;
    Position GetElement(const BlfText& user) const;
    Position Begin() const { return m_listMembers.begin(); }
    Position End() const { return m_listMembers.end(); }
    static int Translate(const BlfText& state, const BlfText& direction);

    void ParseList(pugi::xml_node* list);
    void ParseStatus(pugi::xml_node* dialogInfo);
    void Release();

private:
    static int TranslateState(const char* state, const char* direction);
    Position Find(std::string_view user) const;
    size_t SlotOf(std::string_view user) const;
    void Append(BLF_DATE* member);

    QPList<BLF_DATE*> m_listMembers;
    // Each user's first member, so that a dialog part finds its member
    // without a walk over the list: open addressing over a power of two of
    // slots, at most half of them used.
    std::vector<Position> m_firstOfUser;
    size_t m_iUsers = 0;
    int m_bFullList = 1;
};
