// What the line keys read about accounts and the features' modes while a
// whole key set redraws: the same for every key, so read once per redraw.
#pragma once

#include <string>
#include <vector>

class CAccount;

class CLineRedrawScope {
public:
    CLineRedrawScope();
    ~CLineRedrawScope();
    CLineRedrawScope(const CLineRedrawScope&) = delete;
    CLineRedrawScope& operator=(const CLineRedrawScope&) = delete;

    // The scope open on this thread, or null: then every read goes through.
    static CLineRedrawScope* Active();

    CAccount* Account(int id);
    const std::string& Label(CAccount* account);
    bool ForwardShown(int account);  // custom forward mode and forward on for the account
    bool DNDShown(int account);      // custom DND mode and DND on for the account

private:
    struct Entry {
        int id = -1;
        CAccount* account = nullptr;
        bool labelRead = false;
        std::string label;
        int forward = -1;  // -1: not read yet
        int dnd = -1;
    };
    Entry& Of(int id);

    std::vector<Entry> m_entries;
    int m_iForwardMode = -1;
    int m_iDNDMode = -1;
    CLineRedrawScope* m_pOuter;
};
