// The managers of the BroadWorks services (one per service, each keeping the
// last known state per line) and the XSI commands that carry their requests.
#pragma once

#include <map>
#include <string>

#include "BWCallControlTypes.h"
#include "QPHashMap.h"
#include "XSIActionHelper.h"

// A command of a service: one request for one line.
class CBWServiceCmd : public CXSIActionCmdBase {
public:
    // The default method is XSI_METHOD_NONE, which CCLIDManager::ExecCmd refuses to send, so a
    // command built without a method needs SetActionMethod before it is started.
    explicit CBWServiceCmd(EActionMethod method = XSI_METHOD_NONE) : CXSIActionCmdBase(method) {}
    RIR_StringHelper::chReferenceStringT<char> GetURISuffix() override;
    // Loads an answer file into the command's own data.
    virtual bool ParseReponseCmdFromFile(const char* path) = 0;
    void SetLineID(int line) { m_nLineID = line; }
    int GetLineID() const { return m_nLineID; }

protected:
    // The answer's bytes read from path; false when it cannot be read.
    static bool ReadAnswer(const char* path, std::string& content);

    // The line whose cache entry the answer updates and which the completion message names. It
    // must be set before the command is started, as the answer arrives after the starting call is
    // over.
    int m_nLineID = -1;

private:
    std::string m_strSuffix;
};

// One class carries two services, anonymous call and its rejection. The service name set by the
// manager decides the expected root element, the cache map and the message ids, so it has to be
// set before the command runs.
class CAnonymousCall : public CBWServiceCmd {
public:
    CAnonymousCall();
    bool SaveRequestCmdToFile(const char* path) override;
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;
    bool ParseReponseCmdFromFile(const char* path) override;
    void SetAnonymousCallState(bool on) { m_bState = on; }
    bool GetAnonymousCallState() const { return m_bState; }
    const std::string& GetServiceName() const { return m_strServiceName; }

private:
    // Holds the state to send for a PUT, then the state read from the answer. A refused answer
    // leaves it as it was.
    bool m_bState = false;
};

// Keeps two separate maps, one per service, but runs both services' requests under a single group
// name. Cancelling therefore stops the requests of both.
class CCLIDManager {
public:
    static CCLIDManager& GetInstance();
    bool QueryAnonymousCallState(int line);
    bool SetAnonymousCallState(bool on, int line);
    bool GetAnonymousCallState(int line);
    bool QueryAnonymousCallRejectionState(int line);
    bool SetAnonymousCallRejectionState(bool on, int line);
    bool GetAnonymousCallRejectionState(int line);
    // Called by the command once its answer has been accepted. Set requests do not write the map
    // themselves, so a failed request leaves the last known state in place.
    void SaveAnonymousCallState(bool on, int line) { m_mapAnonymousCall[line] = on; }
    void SaveAnonymousCallRejectionState(bool on, int line) { m_mapAnonymousCallRejection[line] = on; }
    void CancelRequest();

private:
    CCLIDManager() = default;
    bool ExecCmd(const std::string& service, EActionMethod method, int line, bool state);

    std::string m_strGroupName = "clid";
    int m_nACRequestId = 0;
    int m_nACRRequestId = 0;
    std::map<int, bool> m_mapAnonymousCall;
    std::map<int, bool> m_mapAnonymousCallRejection;
};

// Gets its values in the constructor, and for a PUT those values are what is cached on success;
// only a GET replaces them from the answer.
class CRemoteOfficeParse : public CBWServiceCmd {
public:
    CRemoteOfficeParse(EActionMethod method, bool active, const std::string& number, int line);
    bool SaveRequestCmdToFile(const char* path) override;
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;
    bool ParseReponseCmdFromFile(const char* path) override;

private:
    bool m_bActive = false;
    std::string m_strRemoteOfficeNumber;
};

class CRemoteOfficeManager {
public:
    static CRemoteOfficeManager& GetInstance();
    bool QueryRemoteOffice(int line);
    bool SetRemoteOffice(bool active, const char* number, int line);
    // Copies the cached state and returns 1 in every case, so the result does not tell whether the
    // line was ever queried.
    int GetRemoteOfficeInfo(SRemoteOffice& out, int line);
    void SaveRemoteOffice(bool active, const std::string& number, int line);
    void CancelRequest();

private:
    CRemoteOfficeManager() = default;
    bool ExecCmd(EActionMethod method, int line, bool active, const std::string& number);

    std::string m_strGroupName = "RemoteOffice";
    std::map<int, SRemoteOffice> m_mapRemoteOffice;
};

// Starts from the ring given to it. Unlike remote office, it reads the answer of a PUT as well as
// of a GET before anything is cached.
class CSimultaneousRingParse : public CBWServiceCmd {
public:
    CSimultaneousRingParse(EActionMethod method, const SSimultaneousRing& ring, int line);
    bool SaveRequestCmdToFile(const char* path) override;
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;
    bool ParseReponseCmdFromFile(const char* path) override;

private:
    // Both the ring to send and the base the answer is read onto: when the answer has no
    // "simRingLocations", the locations already here stay.
    SSimultaneousRing m_sRing;
};

// Besides the cached rings it remembers a current line, so the order of calls matters: what -1
// means depends on the last query, set or get that named a line.
class CSimultaneousRingManager {
public:
    static CSimultaneousRingManager& GetInstance();
    bool QuerySimultaneousRing(int line);
    bool SetSimultaneousRing(const SSimultaneousRing& ring, int line);
    bool GetSimultaneousRingInfo(SSimultaneousRing& out, int line);
    // True when the number is among the cached locations of the current line. Takes no line, so
    // one must have been made current first.
    bool CheckNumberExit(const char* number);
    void SaveSimultaneousRingInfo(const SSimultaneousRing& ring, int line) { m_mapSimRing[line] = ring; }
    void CancelRequest();

private:
    CSimultaneousRingManager() = default;
    bool ExecCmd(EActionMethod method, int line, const SSimultaneousRing* ring);

    std::string m_strGroupName = "SimultaneousRing";
    std::map<int, SSimultaneousRing> m_mapSimRing;
    // Set by queries, and by set and get calls with a line other than -1. While it is -1,
    // GetSimultaneousRingInfo and CheckNumberExit return false.
    int m_nCurrentLineID = -1;
};

class CMobilityParse : public CBWServiceCmd {
public:
    CMobilityParse(EActionMethod method, const SMobility& value, int line);
    bool SaveRequestCmdToFile(const char* path) override;
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;
    bool ParseReponseCmdFromFile(const char* path) override;

private:
    SMobility m_sMobility;
};

// Reached by no entry point.
class CMobilityManager {
public:
    static CMobilityManager& GetInstance();
    bool QueryMobility(int line);
    // Goes to the line it is given; false for -1 or an index outside 0 to 2.
    bool SetMobility(const SMobility& value, int line);
    bool GetMobilityInfo(SMobility& out, int line);
    // Replaces the line's whole entry; nothing is merged with the state kept before.
    void SaveMobilityInfo(const SMobility& value, int line) { m_mapMobility[line] = value; }
    void CancelRequest();

private:
    CMobilityManager() : m_mapMobility(false, 10, 100) {}
    bool ExecCmd(EActionMethod method, int line, const SMobility& value);

    std::string m_strGroupName = "BroadSoftWorkMobility";
    QPHashMap<int, SMobility, INT_HASH<int>> m_mapMobility;
    int m_nCurrentLineID = -1;
};

// The constructor takes no state, unlike CMobilityParse, so m_sGnf starts with empty strings.
class CGroupNightForwardParse : public CBWServiceCmd {
public:
    CGroupNightForwardParse(EActionMethod method, int line);
    bool SaveRequestCmdToFile(const char* path) override;
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;
    bool ParseReponseCmdFromFile(const char* path) override;

private:
    SGroupNightForward m_sGnf;
};

// Reached by no entry point.
class CGroupNightForwardManager {
public:
    static CGroupNightForwardManager& GetInstance();
    bool QueryGroupNightForward(int line);
    // A PUT without a body can never succeed: false, nothing sent.
    bool SetGroupNightForward(const SGroupNightForward& value, int line);
    bool GetGroupNightForwardInfo(SGroupNightForward& out, int line);
    void SaveGroupNightForwardInfo(const SGroupNightForward& value, int line) { m_mapGnf[line] = value; }
    void CancelRequest();

private:
    CGroupNightForwardManager() : m_mapGnf(false, 10, 100) {}

    std::string m_strGroupName = "GroupNightForwarding";
    QPHashMap<int, SGroupNightForward, INT_HASH<int>> m_mapGnf;
    int m_nCurrentLineID = -1;
};
