// Locks of the RIR base library.
#pragma once

#include <mutex>
#include <string>

namespace RIR_BaseHelper {

class chCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace RIR_BaseHelper

// A mutex shared by name within the process.
class chMutex {
public:
    explicit chMutex(const char* name);
    void Lock();
    void Unlock();

private:
    std::recursive_mutex* m_mutex;
};
