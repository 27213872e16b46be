// Helpers of the RIR template tests: private state, reports, allocations.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "RIRLib.h"
#include "host/recorder.h"

struct RIRLibTestAccess {
    template <class T>
    static RIR_StringHelper::chStringDataT<T>* Block(const RIR_StringHelper::chReferenceStringT<T>& s) {
        return s.getStringData();
    }
    template <class T>
    static const T* Text(const RIR_StringHelper::chReferenceStringT<T>& s) {
        return s.m_lpszStringData;
    }
    template <class T, int n>
    static const RIR_ChainHelper::list_chain_pointer* Root(const RIR_ListHelper::chMeth_List<T, n>& l) {
        return &l.m_vRootChain;
    }
    // Fills an array as the base library does: a malloc buffer of constructed elements.
    template <class T, bool b, int n>
    static void Fill(RIR_ArrayHelper::chObjArray<T, b, n>& a, const std::vector<T>& values, int allocCount) {
        a.m_aT = static_cast<T*>(malloc(sizeof(T) * static_cast<size_t>(allocCount)));
        for (size_t i = 0; i < values.size(); ++i) ::new (static_cast<void*>(a.m_aT + i)) T(values[i]);
        a.m_nAllocCount = allocCount;
        a.m_nElementCount = static_cast<int>(values.size());
    }
    template <class T, bool b, int n>
    static bool HasBuffer(const RIR_ArrayHelper::chObjArray<T, b, n>& a) {
        return a.m_aT != nullptr || a.m_nAllocCount != 0;
    }
};

namespace rirtest {

// Condition texts of the reports made since construction.
class Reports {
public:
    Reports() : mark_(host::Mark()) {}
    std::vector<std::string> Conditions() const {
        std::vector<std::string> out;
        for (const host::Event& e : host::EventsSince(mark_)) {
            if (e.kind != host::EvKind::Log || e.name != "error") continue;
            // "file:line condition"
            const size_t space = e.text.find(' ');
            out.push_back(space == std::string::npos ? e.text : e.text.substr(space + 1));
        }
        return out;
    }
    int Count() const { return static_cast<int>(Conditions().size()); }

private:
    uint64_t mark_;
};

// Records the allocation requests while it lives; can refuse the allocations of one kind.
class AllocLog {
public:
    AllocLog() {
        host::SetAllocObserver([this](const host::AllocRequest& r) {
            requests.push_back(r);
            return !(refuse && r.op == refuseOp);
        });
    }
    ~AllocLog() { host::SetAllocObserver(nullptr); }
    AllocLog(const AllocLog&) = delete;
    AllocLog& operator=(const AllocLog&) = delete;

    std::vector<host::AllocRequest> Of(host::AllocOp op) const {
        std::vector<host::AllocRequest> out;
        for (const host::AllocRequest& r : requests)
            if (r.op == op) out.push_back(r);
        return out;
    }
    void Refuse(host::AllocOp op) {
        refuse = true;
        refuseOp = op;
    }
    void Allow() { refuse = false; }

    std::vector<host::AllocRequest> requests;

private:
    bool refuse = false;
    host::AllocOp refuseOp = host::AllocOp::StringBlock;
};

// Every character after the length, up to and including the capacity, is 0.
template <class T>
bool TailIsZero(const RIR_StringHelper::chReferenceStringT<T>& s) {
    auto* block = RIRLibTestAccess::Block(s);
    if (!block) return true;
    const T* text = RIRLibTestAccess::Text(s);
    for (int i = s.GetLength(); i <= block->m_nAllocLength; ++i)
        if (text[i] != 0) return false;
    return true;
}

}  // namespace rirtest
