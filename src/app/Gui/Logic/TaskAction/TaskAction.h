// Shared objects, task actions and the receivers of finished actions.
#pragma once

#include <atomic>
#include <cstdint>

#include "rir/rir_msg.h"

namespace NS_TA {

// Also carries HTTP answers from 1 to 501, so the type is a plain int.
enum TaskActionErrorType : int {
    TA_OK = 0,
    TA_PROTOCOL_NOT_SUPPORTED = 22,
    TA_OUT_OF_MEMORY = 40,
    TA_NETWORK_UNAVAILABLE = 41,
    TA_FILE_INVALID_PATH = 42,
    TA_FILE_OPEN_FAILED = 43,
    TA_FILE_CONTENT_EMPTY = 44,
    TA_FILE_EMPTY = 45,
    TA_OPERATION_NOT_SUPPORTED = 46,
    TA_LDAP_NOT_BOUND = 55,
    TA_LDAP_KEY_EMPTY = 56,
    TA_LDAP_SEARCH_FAILED = 57,
    TA_LDAP_RESULT_FAILED = 59,
    TA_LDAP_WRITE_NOT_SUPPORTED = 60,
    TA_SEARCH_FAILED = 70,
    TA_URL_CHECK_FAILED = 73,
    TA_URL_CHECK_NOK = 74,
    TA_URL_CHECK_UNKNOWN_ANSWER = 75,
    TA_URL_CHECK_TIMEOUT = 76,
    TA_FAILED = 80,
    TA_FILE_TOO_LARGE = 81,
};

// Log module of the task-action layer.
enum { TA_LOG_MODULE = 58 };

// Reference-counted base. The count is changed by the requester, a worker and
// the receiving thread at overlapping times, so it is atomic.
class chObject {
public:
    chObject() = default;
    chObject(const chObject&) = delete;
    chObject& operator=(const chObject&) = delete;
    virtual ~chObject();

    int AddRef();
    // Deletes the object when the count reaches 0 and the create flag is set.
    int Release();
    void SetCreatFlag(bool create) { m_bCreate.store(create); }
    int DestroyObject() { return Release(); }
    int GetReferCount() const { return m_nReferCount.load(); }

private:
    std::atomic<int> m_nReferCount{0};
    std::atomic<bool> m_bCreate{false};
};

// Holds one reference for its life.
class chReferObject {
public:
    explicit chReferObject(chObject* obj) : m_pObject(obj) {
        if (m_pObject) m_pObject->AddRef();
    }
    chReferObject(const chReferObject& other) : chReferObject(other.m_pObject) {}
    chReferObject& operator=(const chReferObject&) = delete;
    ~chReferObject() {
        if (m_pObject) m_pObject->Release();
    }
    chObject* data() const { return m_pObject; }

private:
    chObject* m_pObject;
};

// Allocates an object with one reference and the create flag set.
template <typename T>
T* CreateObject() {
    T* obj = new T();
    obj->AddRef();
    obj->SetCreatFlag(true);
    return obj;
}

class CTaskActionCallbackBase;

class CTaskAction : public chObject {
public:
    CTaskAction() = default;
    ~CTaskAction() override;
    virtual bool Exec() = 0;

    int GetRequestType() const { return m_nRequestType; }
    TaskActionErrorType GetTaskActionErrorType() const { return m_eErrorType; }
    void SetTaskActionErrorType(TaskActionErrorType type) { m_eErrorType = type; }
    bool IsOperationSucceed() const { return m_eErrorType == TA_OK; }
    bool IsRead() const { return m_bRead; }
    void SetRead(bool read) { m_bRead = read; }
    bool IsSync() const { return m_bSync; }
    void SetSync(bool sync) { m_bSync = sync; }

    // The receiver while it lives; null once it is destroyed or cleared.
    CTaskActionCallbackBase* GetCallback() const;
    // May be called at any time, also while a worker runs the action.
    void SetCallback(CTaskActionCallbackBase* callback);
    // The receiver's token (0: none); what the hand-over looks up.
    uint64_t GetCallbackToken() const { return m_nCallbackToken.load(); }

protected:
    int m_nRequestType = 0;

private:
    TaskActionErrorType m_eErrorType = TA_FAILED;
    bool m_bRead = true;
    bool m_bSync = true;
    std::atomic<uint64_t> m_nCallbackToken{0};
};

// A receiver of finished actions: they are delivered on the thread that built it.
class CTaskActionCallbackBase : public RIR_MsgQueueHelper::chMsgProcesser, public chObject {
public:
    CTaskActionCallbackBase();
    int TryThreadMessage(RIR_MsgQueueHelper::msgObject& msg) override;
    ~CTaskActionCallbackBase() override;
    virtual void OnTaskActionCallback(CTaskAction* action) = 0;

    // Hands a finished action to the calling thread (queued, never inline).
    void SendMessageToCallingThread(CTaskAction* action);
    void SetCallBackThread(void* thread);
    void* GetCallBackThread() const;
    uint64_t GetToken() const { return m_nToken; }

    // Hands a finished action to the receiver holding the token, if it still
    // lives and has a calling thread; false when nothing was handed over.
    static bool HandOver(uint64_t token, CTaskAction* action);

private:
    uint64_t m_nToken = 0;  // unique for the process's life, never reused
    RIR_MsgQueueHelper::chThreadLocal* m_pCallingThread = nullptr;
};

}  // namespace NS_TA
