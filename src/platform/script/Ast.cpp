#include "platform/script/Ast.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qx::script::ast {

namespace {

thread_local NodeArena* currentArena = nullptr;

// Each node is preceded by the arena it came from (nullptr: the heap); the
// header keeps the node aligned as operator new would.
struct alignas(std::max_align_t) NodeHeader {
    NodeArena* arena;
};

constexpr std::size_t kBlockBytes = 256 * 1024;

} // namespace

NodeArena::~NodeArena() {
    for (char* b : blocks_) std::free(b);
}

void* NodeArena::take(std::size_t bytes) {
    constexpr std::size_t align = alignof(std::max_align_t);
    bytes = (bytes + align - 1) & ~(align - 1);
    if (bytes > left_) {
        const std::size_t size = std::max(kBlockBytes, bytes);
        char* b = static_cast<char*>(std::malloc(size));
        if (!b) throw std::bad_alloc();
        blocks_.push_back(b);
        at_ = b;
        left_ = size;
    }
    void* p = at_;
    at_ += bytes;
    left_ -= bytes;
    return p;
}

ArenaScope::ArenaScope(NodeArena* arena) : saved_(currentArena) {
    currentArena = arena;
}

ArenaScope::~ArenaScope() {
    currentArena = saved_;
}

void* allocNode(std::size_t bytes) {
    NodeArena* a = currentArena;
    void* raw = a ? a->take(sizeof(NodeHeader) + bytes) : ::operator new(sizeof(NodeHeader) + bytes);
    auto* h = static_cast<NodeHeader*>(raw);
    h->arena = a;
    return h + 1;
}

void freeNode(void* p) noexcept {
    if (!p) return;
    NodeHeader* h = static_cast<NodeHeader*>(p) - 1;
    if (!h->arena) ::operator delete(h);  // arena nodes go with their arena
}

} // namespace qx::script::ast
