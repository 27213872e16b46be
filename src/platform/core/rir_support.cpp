// Base-library side of the RIR string and list templates.
#include "rir/rir_support.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host {
namespace {

// Copied out atomically so an allocation on another thread never sees a
// half-replaced observer.
std::shared_ptr<const AllocObserver> g_observer;
// Lets Observe skip the shared pointer load while no observer is set.
std::atomic<bool> g_hasObserver{false};

// Returns the observer's verdict, or true when there is none. Allocating callers treat false as a
// refusal; freeing callers ignore it.
bool Observe(AllocOp op, const void* ptr, int bytes, int count = 0, int nodeSize = 0) {
    if (!g_hasObserver.load(std::memory_order_acquire)) return true;
    std::shared_ptr<const AllocObserver> fn = std::atomic_load(&g_observer);
    if (!fn || !*fn) return true;
    return (*fn)(AllocRequest{op, ptr, bytes, count, nodeSize});
}

}  // namespace

// The pointer is stored before the flag, so a thread that sees the flag raised also finds the
// observer. While an observer is being removed, a thread may still see the old flag with a null
// pointer, which is why Observe tests both. An empty function removes the observer.
void SetAllocObserver(AllocObserver observer) {
    std::shared_ptr<const AllocObserver> next;
    if (observer) next = std::make_shared<const AllocObserver>(std::move(observer));
    std::atomic_store(&g_observer, next);
    g_hasObserver.store(next != nullptr, std::memory_order_release);
}

}  // namespace host

namespace RIR_StringHelper {

alignas(8) const char szNULL[8] = {};

// A null result leaves the old block allocated and still owned by the caller, whether the size was
// not positive, the observer refused or memory ran out. A null block makes this a plain
// allocation.
void* dynamicAlloc::realloc(void* block, int bytes) {
    if (bytes <= 0) return nullptr;
    if (!host::Observe(host::AllocOp::StringBlock, block, bytes)) return nullptr;
    return ::realloc(block, static_cast<size_t>(bytes));
}

void dynamicAlloc::free(void* block) {
    if (!block) return;
    // Reported before the release, while the address still belongs to this block.
    host::Observe(host::AllocOp::StringFree, block, 0);
    ::free(block);
}

}  // namespace RIR_StringHelper

// Returns the length the full text needs, not what was stored: "hello" with size 4 stores "hel"
// and returns 5. Size 0 with a null buffer just measures. The call uses up args, so a second pass
// needs its own va_copy.
int chVsprintf(char* buffer, int size, const char* format, va_list args) {
    if (!format || size < 0 || (size > 0 && !buffer)) return -1;
    return vsnprintf(buffer, static_cast<size_t>(size), format, args);
}

namespace {

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

bool chIsLeadbyte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// The scan must start at the beginning of the text, because bytes 0x81 to 0xFE can be either half
// of a pair. In B0 A1 41, position 1 is a trail byte and position 2 is not.
bool chIsTrailbyte(const char* text, const char* pos) {
    if (!text || !pos || pos <= text) return false;
    const char* p = text;
    while (p < pos && *p) {
        // Reading p[1] stays inside the string: *p is not the terminator, and a terminator in p[1]
        // fails the trail test, so a lone lead byte counts as a single character.
        if (chIsLeadbyte(*p) && IsTrailByte(static_cast<unsigned char>(p[1]))) {
            if (p + 1 == pos) return true;
            p += 2;
        } else {
            ++p;
        }
    }
    return false;
}

// Counts 16-bit units, so a surrogate pair counts as two.
int chWcslen16(const unsigned short* text) {
    if (!text) return 0;
    const unsigned short* p = text;
    while (*p) ++p;
    return static_cast<int>(p - text);
}

namespace RIR_ChainHelper {

list_chain_pointer* pointer_chain_pNext::get_pNext() const { return pNext; }
void pointer_chain_pNext::set_pNext(list_chain_pointer* next) { pNext = next; }
pointer_chain_pPrev* pointer_chain_pPrev::get_pPrev() const { return pPrev; }
void pointer_chain_pPrev::set_pPrev(pointer_chain_pPrev* prevLink) { pPrev = prevLink; }

}  // namespace RIR_ChainHelper

namespace RIR_AllocHelper {
namespace {

// Block: the link to the older block, then the nodes, each 8-aligned.
constexpr size_t kNodeAlign = 8;
constexpr size_t kBlockHeader = (sizeof(void*) + kNodeAlign - 1) / kNodeAlign * kNodeAlign;

// A free node stores the link to the next one in its own first bytes, so it must hold a pointer.
// With 8-byte pointers, size 4 becomes 8 and size 20 becomes 24.
size_t RoundNode(size_t size) {
    if (size < sizeof(void*)) size = sizeof(void*);
    return (size + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
}

}  // namespace

baseDynamicNodeAlloc::~baseDynamicNodeAlloc() { release(); }

// The sizes matter only when the free list is empty, so an allocator must be used with one node
// size throughout. With 8-byte pointers, 16 nodes of 20 bytes take 8 + 24 * 16 = 392 bytes. Node
// memory is not cleared.
void* baseDynamicNodeAlloc::alloc_node(int nodeSize, int nodesPerBlock) {
    if (nodeSize <= 0 || nodesPerBlock <= 0) return nullptr;
    if (!m_pFreeNodes) {
        const size_t stride = RoundNode(static_cast<size_t>(nodeSize));
        const size_t count = static_cast<size_t>(nodesPerBlock);
        // Dividing first keeps stride * count from overflowing.
        if (stride > (SIZE_MAX - kBlockHeader) / count) return nullptr;
        const size_t bytes = kBlockHeader + stride * count;
        if (bytes > static_cast<size_t>(INT32_MAX)) return nullptr;
        if (!host::Observe(host::AllocOp::NodeBlock, nullptr, static_cast<int>(bytes), nodesPerBlock,
                           nodeSize))
            return nullptr;
        char* block = static_cast<char*>(malloc(bytes));
        if (!block) return nullptr;
        *reinterpret_cast<void**>(block) = m_pBlocks;
        m_pBlocks = block;
        // The first node of the block is handed out first.
        for (size_t i = count; i-- > 0;) {
            char* node = block + kBlockHeader + i * stride;
            *reinterpret_cast<void**>(node) = m_pFreeNodes;
            m_pFreeNodes = node;
        }
    }
    void* node = m_pFreeNodes;
    m_pFreeNodes = *static_cast<void**>(node);
    return node;
}

// The node goes to the head of the list and is the next one handed out. Its first bytes are
// overwritten, and its block stays allocated until release().
void baseDynamicNodeAlloc::free_node(void* node) {
    if (!node) return;
    *static_cast<void**>(node) = m_pFreeNodes;
    m_pFreeNodes = node;
}

// Frees whole blocks, so nodes still in use become invalid, and no destructors run for their
// contents.
void baseDynamicNodeAlloc::release() {
    while (m_pBlocks) {
        // The link lies inside the block, so it is read before the block is freed.
        void* older = *static_cast<void**>(m_pBlocks);
        host::Observe(host::AllocOp::NodeBlockFree, m_pBlocks, 0);
        free(m_pBlocks);
        m_pBlocks = older;
    }
    m_pFreeNodes = nullptr;
}

}  // namespace RIR_AllocHelper

namespace RIR_ArrayHelper {

// Resetting both references makes a second call harmless.
void base_free_buffer(void*& buffer, int& allocCount) {
    if (buffer) {
        host::Observe(host::AllocOp::ArrayBufferFree, buffer, 0);
        free(buffer);
    }
    buffer = nullptr;
    allocCount = 0;
}

}  // namespace RIR_ArrayHelper
