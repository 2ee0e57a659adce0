#include "core/script/Ast.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qx::script::ast {

namespace {

thread_local NodeArena* currentArena = nullptr;

// Each node is preceded by the arena it came from (nullptr: the heap), the
// bytes it took and whether a node stands there now; the header keeps the
// node aligned as operator new would.
struct alignas(std::max_align_t) NodeHeader {
    NodeArena* arena;
    std::uint32_t bytes;  // header and node, rounded up to the alignment
    bool alive;
};

NodeHeader* headerOf(const void* node) {
    return static_cast<NodeHeader*>(const_cast<void*>(node)) - 1;
}

constexpr std::size_t kBlockBytes = 256 * 1024;

} // namespace

void NodeArena::endNodes(const Block& b, std::size_t from) {
    for (std::size_t at = from; at < b.used;) {
        auto* h = reinterpret_cast<NodeHeader*>(b.data + at);
        at += h->bytes;
        if (h->alive) static_cast<ArenaNode*>(static_cast<void*>(h + 1))->~ArenaNode();
    }
}

NodeArena::~NodeArena() {
    // Nodes are ended in the order they were made; the links between them
    // leave arena nodes alone, so no node is reached twice.
    for (const Block& b : blocks_) endNodes(b, 0);
    for (const Block& b : blocks_) std::free(b.data);
}

void* NodeArena::take(std::size_t bytes) {
    constexpr std::size_t align = alignof(std::max_align_t);
    bytes = (bytes + align - 1) & ~(align - 1);
    if (bytes > left_) {
        const std::size_t next = blocks_.empty() ? 0 : current_ + 1;
        if (next < blocks_.size() && blocks_[next].size >= bytes) {
            current_ = next;  // a spare block given back before
        } else {
            const std::size_t size = std::max(kBlockBytes, bytes);
            char* b = static_cast<char*>(std::malloc(size));
            if (!b) throw std::bad_alloc();
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(next), Block{b, size, 0});
            current_ = next;
        }
        Block& c = blocks_[current_];
        at_ = c.data;
        left_ = c.size;
    }
    void* p = at_;
    at_ += bytes;
    left_ -= bytes;
    blocks_[current_].used += bytes;
    return p;
}

NodeArena::Mark NodeArena::mark() const {
    return blocks_.empty() ? Mark{} : Mark{current_, blocks_[current_].used};
}

void NodeArena::release(Mark m) {
    if (blocks_.empty()) return;
    for (std::size_t i = m.block; i <= current_ && i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        endNodes(b, i == m.block ? m.used : 0);
        b.used = i == m.block ? m.used : 0;
    }
    current_ = m.block;
    Block& c = blocks_[current_];
    at_ = c.data + c.used;
    left_ = c.size - c.used;
}

ArenaScope::ArenaScope(NodeArena* arena) : saved_(currentArena) {
    currentArena = arena;
}

ArenaScope::~ArenaScope() {
    currentArena = saved_;
}

void* allocNode(std::size_t bytes) {
    constexpr std::size_t align = alignof(std::max_align_t);
    const std::size_t total = (sizeof(NodeHeader) + bytes + align - 1) & ~(align - 1);
    NodeArena* a = currentArena;
    void* raw = a ? a->take(total) : ::operator new(total);
    auto* h = static_cast<NodeHeader*>(raw);
    h->arena = a;
    h->bytes = static_cast<std::uint32_t>(total);
    h->alive = false;
    return h + 1;
}

void freeNode(void* p) noexcept {
    if (!p) return;
    NodeHeader* h = headerOf(p);
    if (!h->arena) ::operator delete(h);  // arena nodes go with their arena
}

ArenaNode::ArenaNode() noexcept {
    headerOf(this)->alive = true;
}

ArenaNode::~ArenaNode() {
    headerOf(this)->alive = false;
}

bool inArena(const ArenaNode* node) noexcept {
    return headerOf(node)->arena != nullptr;
}

} // namespace qx::script::ast
