// The Anywhere locations of one account: the last list, the last detail and
// the outstanding deletes and modifies of a batch.
#pragma once

#include <string>
#include <vector>

#include "AnywhereTypes.h"
#include "TaskAction.h"
#include "rir/rir_msg.h"

class IAnywhereCmdParser;
class CAnywhereHttpActionHelper;

// Created through GetInstance and freed through DestoryInstance only, which is why constructor and
// destructor are private.
class CAnywhereModel {
public:
    static CAnywhereModel* GetInstance();
    static void DestoryInstance();

    void SetLineID(int line) { m_nLineID = line; }
    int GetLineID() const { return m_nLineID; }
    void SetHost(const std::string& host);
    void SetTemporalDirPath(const std::string& dir);

    bool RequestLocationList();
    bool RequestLocationDetail(const std::string& number);
    bool RequestQueryLocationExist(const std::string& number);
    bool RequestAddLocation(const SAYWLocation& location);
    bool RequestModifyLocation(const std::string& number, const SAYWLocation& location);
    bool RequestModifyMutilLocations(const std::vector<std::string>& numbers, const SAYWLocationArray& locations);
    bool RequestDeleteLocation(const std::string& number);
    // Deletes what the cached list holds, so a list must have been fetched before.
    bool RequestDeleteAllLocation();
    void CancelLatestRequest();
    void CancelAllRequest();

    void GetAllLocationsQueryResultList(SAYWLocationArray& out) const { out = m_arrCache; }
    int GetCachedLocationCount() const { return static_cast<int>(m_arrCache.size()); }
    bool GetCachedLocationInfoByNumber(const std::string& number, SAYWLocation& out) const;
    bool GetLocationDetailQueryResult(SAYWLocation& out) const;
    bool CheckNumberExit(const char* number) const;
    void ClearCachedLocation() { m_arrCache.m_locatArr.clear(); }
    void RemoveCachedLocation(const std::string& number);

    void OnBroadWorksCommandResponse(IAnywhereCmdParser* cmd);
    void OnRequestError(int actionType, NS_TA::TaskActionErrorType error);
    bool OnNetworkException();
    // Static so that it can be registered as a plain message handler; it reaches the instance
    // through the global pointer.
    static int OnAnywhereNetworkException(RIR_MsgQueueHelper::msgObject& msg);

private:
    CAnywhereModel();
    ~CAnywhereModel();
    CAnywhereModel(const CAnywhereModel&) = delete;
    CAnywhereModel& operator=(const CAnywhereModel&) = delete;

    // The account's XSI settings onto the queue; false (error 80 told) without an account.
    bool SetUserIdNPassword(int actionType);
    // Takes over the command; true only when DoAction has queued it.
    bool Queue(IAnywhereCmdParser* cmd, int type, const char* failure);
    bool requestModifyLocationImpl(const std::string& number, const SAYWLocation& location);
    bool requestDeleteLocationImpl(const std::string& number);

    // The last list answer, updated in place by modify answers and emptied when a new list is
    // requested.
    SAYWLocationArray m_arrCache;
    // Created by the constructor but given up through Abandon instead of delete, since it may have
    // to outlive the model.
    CAnywhereHttpActionHelper* m_pHelper;
    // Set before the deletes are sent and counted down by each successful answer.
    int m_nOutstandingDeletes = 0;
    int m_nOutstandingModifies = 0;
    // Shared by the detail and the existence request, and cleared at the start of either.
    SAYWLocation m_sDetail;
    // -1 stands for no account line; requests are refused until it is 0 or more.
    int m_nLineID = -1;
};
