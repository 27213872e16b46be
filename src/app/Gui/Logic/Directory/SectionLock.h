// The directory's critical sections held for a scope.
#pragma once

#include "rir/rir_sync.h"

namespace NS_DIRECTORY {

class SectionLock {
public:
    explicit SectionLock(RIR_BaseHelper::chCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~SectionLock() { m_cs.Unlock(); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    RIR_BaseHelper::chCriticalSection& m_cs;
};

}  // namespace NS_DIRECTORY
