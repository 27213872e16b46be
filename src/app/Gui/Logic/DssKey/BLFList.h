// BLF lists: the NOTIFY body parsed on a task-action worker, the key-status
// records sent to the GUI and the pickup menu, "/tmp/tmpBLFListValues".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "BLFListParse.h"
#include "KeyStatusRecords.h"
#include "TaskAction/FileAction.h"

// The parse action: the body is carried in place of a file path.
class CLocalFileOperation : public NS_TA::CLocalFileAction {
public:
    CLocalFileOperation(const std::string& body, bool bodyInPlace);
    ~CLocalFileOperation() override;
    bool Read() override;

    int GetBLfListLine() const { return m_iLine; }
    void SetBLFListLine(int line) { m_iLine = line; }
    CBLFListParse* GetBLFListParse() { return &m_parser; }
    // The order of the NOTIFYs of one line, so that a late hand-back loses.
    unsigned GetSequence() const { return m_uSequence; }
    void SetSequence(unsigned seq) { m_uSequence = seq; }
    bool IsParsed() const { return m_bParsed; }

private:
    bool m_bBodyInPlace;
    int m_iLine = 0;
    CBLFListParse m_parser;
    unsigned m_uSequence = 0;
    bool m_bParsed = false;
};

void BLFList_RegisterMSGHandler();
int BLFList_PostKeyStatusUpdateMsg(int lineId, CBLFListParse* parser);
std::string BLFList_GetNameFromContact(const char* number);
char* GetBlfListValues(int type, int index);
int OnQueryBlflist(msgObject& msg);
int OnBlfConfigChange(msgObject& msg);
int BLFList_OnNetworkException(msgObject& msg);
// A file named by the SIP stack is read only from its hand-over folder.
bool BLFList_IsHandOverFile(const std::string& path);
