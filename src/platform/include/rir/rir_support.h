// What the RIR string and list templates (src/lib/RIRLib) take from the base
// library: the shared empty text, the string block allocator, formatting,
// the code page's two-byte letters, the node pool, the chain link accessors
// and the object-array buffer release.
#pragma once

#include <cstdarg>
#include <functional>

namespace RIR_StringHelper {

// The text of every string without a block. Zero bytes, aligned for any
// character type; never written.
alignas(8) extern const char szNULL[8];

// Allocator of string blocks. realloc(nullptr, n) allocates; null on failure
// (the old block then stays valid).
struct dynamicAlloc {
    static void* realloc(void* block, int bytes);
    static void free(void* block);
};

}  // namespace RIR_StringHelper

// vsnprintf: writes at most size - 1 characters and the NUL, returns the
// length the whole text would have (negative on an encoding error).
int chVsprintf(char* buffer, int size, const char* format, va_list args);

// Two-byte letters of the phone's Chinese code page: a lead byte 0x81..0xFE
// followed by a trail byte 0x40..0xFE other than 0x7F.
bool chIsLeadbyte(char c);
// True when pos lies on the second byte of a two-byte letter of text
// (walking letter by letter from text).
bool chIsTrailbyte(const char* text, const char* pos);

// Length of 16-bit text (wchar_t is 32-bit here, so never wcslen).
int chWcslen16(const unsigned short* text);

namespace RIR_ChainHelper {

struct list_chain_pointer;

// The two links of a chain node. pPrev points at the previous node's pPrev
// link (not at the node), null when there is no previous node.
struct pointer_chain_pNext {
    list_chain_pointer* pNext;
    list_chain_pointer* get_pNext() const;
    void set_pNext(list_chain_pointer* next);
};

struct pointer_chain_pPrev {
    pointer_chain_pPrev* pPrev;
    pointer_chain_pPrev* get_pPrev() const;
    void set_pPrev(pointer_chain_pPrev* prevLink);
};

}  // namespace RIR_ChainHelper

namespace RIR_AllocHelper {

// Node pool: hands out nodes of one size, carved from blocks of nodesPerBlock
// nodes; returned nodes are reused; the blocks are freed by release() or the
// destructor (all nodes must have been returned by then).
class baseDynamicNodeAlloc {
public:
    baseDynamicNodeAlloc() = default;
    ~baseDynamicNodeAlloc();
    baseDynamicNodeAlloc(const baseDynamicNodeAlloc&) = delete;
    baseDynamicNodeAlloc& operator=(const baseDynamicNodeAlloc&) = delete;

    // Null when no block can be allocated. Nodes are aligned to 8 bytes.
    void* alloc_node(int nodeSize, int nodesPerBlock);
    void free_node(void* node);
    void release();

private:
    void* m_pFreeNodes = nullptr;  // returned and unused nodes, linked through their first word
    void* m_pBlocks = nullptr;     // most recent block, linked to older ones
};

}  // namespace RIR_AllocHelper

namespace RIR_ArrayHelper {

// Frees an object-array buffer (allocated with malloc by whoever filled the
// array) and sets it to null and its allocated count to 0.
void base_free_buffer(void*& buffer, int& allocCount);

// Fills an object array the way the base library does (rir/rir_array_fill.h);
// the array templates name it as their friend and have no adder of their own.
struct base_array_fill;

}  // namespace RIR_ArrayHelper

namespace host {

// Allocation requests of the template support, for tests that count and size
// them. The observer's answer decides allocations (false makes it fail);
// it is ignored for frees.
enum class AllocOp {
    StringBlock,      // dynamicAlloc::realloc: bytes, old = previous block (or null)
    StringFree,       // dynamicAlloc::free
    NodeBlock,        // node pool block: bytes, nodes per block, node size
    NodeBlockFree,    // node pool block freed
    ArrayBufferFree,  // base_free_buffer
};

struct AllocRequest {
    AllocOp op;
    const void* ptr;  // block freed or reallocated (null for a new allocation)
    int bytes;
    int count;     // NodeBlock: nodes per block
    int nodeSize;  // NodeBlock
};

using AllocObserver = std::function<bool(const AllocRequest&)>;
// Installs the observer (an empty function removes it). Any thread may allocate
// while it is installed.
void SetAllocObserver(AllocObserver observer);

}  // namespace host
