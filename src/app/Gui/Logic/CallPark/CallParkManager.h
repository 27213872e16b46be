// Park jobs, the call-id resolver, the XSI commands and the manager.
#pragma once

#include <list>
#include <string>

#include "RIRLib.h"
#include "XSIActionCmdBase.h"
#include "callpark_api.h"
#include "rir/rir_msg.h"

// Character string type in which call ids, extensions and numbers pass between the jobs, the
// resolver and the commands.
typedef RIR_StringHelper::chReferenceStringT<char> chString;

// Base of a park job. The manager's list holds jobs as pointers to this type, so the virtual
// destructor is what lets a delete through such a pointer run the destructors of the derived jobs.
class CCallParkHelperBase {
public:
    CCallParkHelperBase();
    virtual ~CCallParkHelperBase();
    // Entry through which a job takes a call id. The two parking jobs override it; the retrieve
    // job inherits this version, since it works from an extension and holds no resolver.
    virtual void ProcessCallIDCallBack(const chString& callId);
    int GetHelperID() const { return m_nHelperID; }
    // The job has handed its last request over: the manager deletes it later.
    void OnProcessCmdFinish();

protected:
    int m_nHelperID;
};

// One call's detail as the resolver compares it. Reset empties both strings, so a reused object
// carries nothing over from the call before.
struct CallsDetial {
    chString strCallId;
    chString strRemoteUserDN;
    void Reset() {
        strCallId = "";
        strRemoteUserDN = "";
    }
};

// Finds the server's id for a call of which the phone knows the remote number. The answers arrive
// through separate callbacks, so the ids, the number to match and the job to tell are kept here
// between them.
class GetCallIDHelper {
public:
    void GetCallID(CCallParkHelperBase* job, const chString& remoteNumber, int accountId);
    void SetLocalCallerId(int id) { m_nLocalCallId = id; }
    void OnCallsSummaryCallBack(const RIR_ListHelper::chObjList_dynamic<chString, 16>& callIds);
    void OnCallsDetialCallBark(const CallsDetial& detail);
    // A request of this resolver failed: the job ends with it.
    void OnRequestFailed();
    bool IsWaiting() const { return m_bWaiting; }

private:
    void GetCallsDetial();
    bool IsValidCalls(const CallsDetial& detail);
    void Finish(const chString& callId);

    RIR_ListHelper::chObjList_dynamic<chString, 16> m_listCallIds;
    chString m_strRemoteNumber;
    int m_nAccountId = -1;
    // Plain pointer back to the job, which in turn holds this resolver in its own m_pResolver. It
    // does not keep the job alive, so it may be used only while that job exists.
    CCallParkHelperBase* m_pJob = nullptr;
    int m_nLocalCallId = 0;
    bool m_bWaiting = false;
    // The first detail asked for: parked when none matches the remote number.
    CallsDetial m_tFirst;
    // Needed beside m_tFirst because empty strings alone would not tell a detail that arrived
    // empty from one that never arrived.
    bool m_bHaveFirst = false;
};

// Parks one call at a given extension. The call id comes later, through ProcessCallIDCallBack, so
// the target, the account and the local call id have to stay in members until then.
class CCallParkCmdHelper : public CCallParkHelperBase {
public:
    ~CCallParkCmdHelper() override;
    void DoCallPark(int localCallId, const chString& parkTo, const chString& remoteNumber, int accountId);
    void ProcessCallIDCallBack(const chString& callId) override;

private:
    chString m_strParkTo;
    int m_nAccountId = -1;
    GetCallIDHelper* m_pResolver = nullptr;
    int m_nLocalCallId = 0;
};

// Works in the same two steps as CCallParkCmdHelper, but its request takes no extension, and so
// there is no target to keep.
class CGroupCallParkCmdHelper : public CCallParkHelperBase {
public:
    ~CGroupCallParkCmdHelper() override;
    void DoGroupCallPark(int localCallId, const chString& remoteNumber, int accountId);
    void ProcessCallIDCallBack(const chString& callId) override;

private:
    int m_nAccountId = -1;
    GetCallIDHelper* m_pResolver = nullptr;
    int m_nLocalCallId = 0;
};

// A parked call is named by its extension alone, so this job resolves no call id and keeps no
// state between two steps.
class CRetrieveParkCmdHelper : public CCallParkHelperBase {
public:
    void DoRetrieveParkPark(const chString& extension, int accountId);
};

// The commands.
class CAllCallsSummaryActionCmd : public CXSIActionCmdBase {
public:
    CAllCallsSummaryActionCmd();
    void SetCallBack(GetCallIDHelper* resolver) { m_pResolver = resolver; }
    void SetLocalCallId(int id) { m_nLocalCallId = id; }
    chString GetURISuffix() override;
    // Writes nothing and reports success. Of the five commands, CRetrieveParkActionCmd is the one
    // that declares a version of its own without such a body here.
    bool SaveRequestCmdToFile(const char*) override { return true; }
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;

private:
    GetCallIDHelper* m_pResolver = nullptr;
    int m_nLocalCallId = 0;
};

class CCallsDetialActionCmd : public CXSIActionCmdBase {
public:
    explicit CCallsDetialActionCmd(EActionMethod method);
    void SetCallBack(GetCallIDHelper* resolver) { m_pResolver = resolver; }
    void SetCallID(const chString& id) { m_strCallId = id; }
    void SetLocalCallID(int id) { m_nLocalCallId = id; }
    chString GetURISuffix() override;
    bool SaveRequestCmdToFile(const char*) override { return true; }
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char* path) override;

private:
    GetCallIDHelper* m_pResolver = nullptr;
    chString m_strCallId;
    int m_nLocalCallId = 0;
};

class CCallParkActionCmd : public CXSIActionCmdBase {
public:
    explicit CCallParkActionCmd(EActionMethod method) : CXSIActionCmdBase(method) {}
    void SetCallID(const chString& id) { m_strCallId = id; }
    void SetLocalCallID(int id) { m_nLocalCallId = id; }
    void SetParkExtension(const chString& ext) { m_strParkTo = ext; }
    chString GetURISuffix() override;
    bool SaveRequestCmdToFile(const char*) override { return true; }
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    // The answer's content is not read; for this command an outcome is acted on in OnRequestError
    // alone.
    void OnXSIActionResponse(const char*) override {}

private:
    chString m_strCallId;
    // Kept beside the server's id because callpark_NotifyParkFailedUnknown names the call by the
    // local number, not by m_strCallId.
    int m_nLocalCallId = 0;
    chString m_strParkTo;
};

class CGroupCallParkActionCmd : public CXSIActionCmdBase {
public:
    explicit CGroupCallParkActionCmd(EActionMethod method) : CXSIActionCmdBase(method) {}
    void SetCallID(const chString& id) { m_strCallId = id; }
    void SetLocalCallID(int id) { m_nLocalCallId = id; }
    chString GetURISuffix() override;
    bool SaveRequestCmdToFile(const char*) override { return true; }
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char*) override {}

private:
    chString m_strCallId;
    int m_nLocalCallId = 0;
};

class CRetrieveParkActionCmd : public CXSIActionCmdBase {
public:
    explicit CRetrieveParkActionCmd(EActionMethod method) : CXSIActionCmdBase(method) {}
    void SetParkExtension(const chString& ext) { m_strExtension = ext; }
    chString GetURISuffix() override;
    bool SaveRequestCmdToFile(const char* path) override;
    void OnRequestError(NS_TA::TaskActionErrorType error) override;
    void OnXSIActionResponse(const char*) override {}

private:
    chString m_strExtension;
};

// Keeps the running jobs and is reached through GetInstance, as the constructor is private.
// Requests enter by the three park and retrieve methods, messages by ProcessCallParkMSG.
class CCallParkManager {
public:
    static CCallParkManager& GetInstance();
    ~CCallParkManager();
    void CallPark(int localCallId, const chString& parkTo, const chString& remoteNumber, int accountId);
    void GroupCallPark(int localCallId, const chString& remoteNumber, int accountId);
    void RetrieveCallPark(const chString& extension, int accountId);
    void ProcessCallParkMSG(msgObject& msg);
    // Separate from OnProcessCmdFinish, which is a method of the job: a delete at that point would
    // destroy an object whose own code is still running.
    void ClearCmdHelperByID(int id);
    size_t JobCount() const { return m_listJobs.size(); }

private:
    CCallParkManager();
    void ProcessParkSIPMsg(msgObject& msg);
    // Erasing one job from a std::list leaves the iterators to the others valid.
    std::list<CCallParkHelperBase*> m_listJobs;
};

void callPark_Init();
// "Park Failed:Unknown" to call control, for the local call.
void callpark_NotifyParkFailedUnknown(int localCallId);
