// Messages, message threads and posting (RIR base library).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "rir/rir_types.h"

// Thread-internal message ids.
#define TM_TASK_ACTION 0x8000
#define TM_INIT 0x8001
#define TM_QUIT 0x8002
#define TM_TIMER 0x8113
#define TM_IDLE 0x8121

namespace host {
struct ReplySlot;
class ThreadCore;
class ThreadAccess;
}  // namespace host

namespace RIR_MsgQueueHelper {

class chThreadBase;
class chMsgProcesser;

// One message: id, two parameters, optional extra bytes owned by the message.
class msgObject {
public:
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Result word: the answer to TM_IDLE (ms to wait) and similar queries.
    int lResult = 0;

    msgObject() = default;
    msgObject(UINT id, WPARAM w, LPARAM l) : message(id), wParam(w), lParam(l) {}

    const void* GetExtraData() const { return m_extra.empty() ? nullptr : m_extra.data(); }
    int GetExtraSize() const { return (int)m_extra.size(); }

    // Answers a synchronous sender; may be called more than once (the sender
    // gets the first answer, later ones are recorded).
    void ReplyMessage(int value);

    // Host internals.
    enum class Delivery : unsigned char {
        Post,
        Send,       // m_reply waits for the first answer
        Proxy,      // m_proxy's TryThreadMessage receives it (SendProxyMessage)
        Notify,     // a notification to the GUI
        Broadcast,
        Timer,      // an expiry of a thread timer
        Idle,       // an idle wake-up: delivered as TM_IDLE
        Quit,       // shutdown of a local thread
    };
    void SetExtra(const void* data, int size);
    std::vector<unsigned char> m_extra;
    std::shared_ptr<host::ReplySlot> m_reply;
    chMsgProcesser* m_proxy = nullptr;
    Delivery m_delivery = Delivery::Post;
    std::string m_from;  // sending thread's name
};

// An object that can take messages on a thread.
class chMsgProcesser {
public:
    virtual int TryThreadMessage(msgObject& msg);
    virtual ~chMsgProcesser();
};

// A named message thread with a queue: local threads of this process, the GUI
// thread and the threads of other processes all look alike to a sender.
class chThreadBase {
public:
    virtual ~chThreadBase();
    const char* GetThreadName() const;
    bool PostThreadMsg(UINT id, WPARAM w, LPARAM l);
    bool PostThreadMsgEx(UINT id, WPARAM w, LPARAM l, int size, const void* data);

protected:
    chThreadBase() = default;
    chThreadBase(const chThreadBase&) = delete;
    chThreadBase& operator=(const chThreadBase&) = delete;

private:
    friend class host::ThreadAccess;
    // Delivery of one message on this thread (host side).
    virtual void HostDeliver(msgObject& msg) = 0;
    host::ThreadCore* m_core = nullptr;
};

// A thread of this process with its own queue.
class chThreadLocal : public chMsgProcesser, public chThreadBase {
public:
    explicit chThreadLocal(const char* name = "");
    int TryThreadMessage(msgObject& msg) override;
    ~chThreadLocal() override;
    virtual void AfterThreadLaunched();
    virtual void BeforeThreadShutdown();
    virtual int DefaultProcessMessage(msgObject& msg);

    // Queues the message to target; on that thread the processor's
    // TryThreadMessage receives it. Never runs inline.
    bool SendProxyMessage(chThreadBase* target, UINT id, WPARAM w, LPARAM l, chMsgProcesser* processor,
                          int (chMsgProcesser::*member)(msgObject&) = nullptr);
    // Blocks the thread for ms (virtual time on the host).
    void Dogsleep(int ms);

    void SetThreadName(const char* name);

private:
    friend class host::ThreadAccess;
    void HostDeliver(msgObject& msg) override;
    std::string m_name;
};

// Handle to a thread of any process, opened by name, one message at a time.
class chThreadRemote {
public:
    chThreadRemote();
    ~chThreadRemote();
    bool CreateRemoteThread(const char* name);
    bool PostThreadMsg(UINT id, WPARAM w, LPARAM l);
    bool PostThreadMsgEx(UINT id, WPARAM w, LPARAM l, int size, const void* data);
    void DestroyRemoteThread();

private:
    std::string m_name;
    bool m_open = false;
};

// The process-local thread registry.
class chProcessLocal {
public:
    bool LaunchLocalThread(chThreadLocal* thread);
    bool ShutdownLocalThread(chThreadLocal* thread);
    chThreadLocal* GetLocalThreadByTaskID(unsigned long taskId);
};

}  // namespace RIR_MsgQueueHelper

using RIR_MsgQueueHelper::msgObject;

// The process-local object of the platform's shared global object.
RIR_MsgQueueHelper::chProcessLocal* rirGetProcessLocal();
// Id of the calling thread (its RIR thread when it runs one).
unsigned long rirGetCurrentTaskId();

RIR_MsgQueueHelper::chThreadBase* msgGetThreadByName(const char* name);
RIR_MsgQueueHelper::chThreadLocal* msgGetCurrentThreadObject();
bool msgPostMsgToThread(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l);
bool msgPostMsgToThreadEx(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l, int size,
                          const void* data);
bool msgBroadpostThreadMsg(UINT id, WPARAM w, LPARAM l);
// Synchronous: returns after the target handled the message, with its first reply (0 when none).
int msgSendMsgToThread(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l);

// A plain thread without a queue; it runs fn(arg) for its whole life.
typedef void* (*chThreadFunc)(void*);
unsigned long chCreateThread(chThreadFunc fn, void* arg, int flags);
