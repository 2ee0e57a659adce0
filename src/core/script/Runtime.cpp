/*
 * Runs a compiled script by evaluating its expression nodes and executing its statement nodes
 * against one Exec, which holds the current frame, source position, slot stack and the errors
 * being handled. Statements hand break, continue and exit upward as Flow values, while errors
 * travel as C++ exceptions that gain a position and a call chain on their way out. Numbers take
 * short paths through Num and fall back to Variant operators when an operand is something else.
 * Calls of script routines set up their frame on the slot stack; calls of host entries go through
 * pooled argument lists. The node memory and the shared types come from the node pool that is
 * current while a program is built.
 */
#include "core/script/RuntimeNodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <functional>
#include <limits>
#include <mutex>

#include "core/script/Events.h"
#include "core/script/Lexer.h"
#include "core/script/Reflection.h"
#include "core/script/Script.h"
#include "core/script/StackUse.h"

namespace qx::script::rt {

namespace {

// The last step of the block growth in take (8192 shifted left by 5 is 262144, the same figure)
// and the size from which a block is prefaulted. A single request larger than this still gets a
// block of its own size.
constexpr std::size_t kPoolBlockBytes = 256 * 1024;

// A large program fills the full-size blocks it takes: their pages are
// made present in one call rather than faulted in one by one as nodes are
// written (a kernel without the call leaves them to fault as before).
void prefault(char* block, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = 4096;
    // The start is rounded up and the end down, so the call touches whole pages inside the block
    // and no page shared with a neighbour. A block at 0x1010 of 0x3000 bytes gives the range
    // 0x2000 to 0x4000.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
    // The result is ignored on purpose: a refused call changes nothing but speed, since the pages
    // then fault in at their first write. A block without one whole page gives end <= start and is
    // skipped.
    if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace

// Shared leaves are destroyed by hand because freeing a block runs no destructors, and this has to
// happen while the blocks still exist. Other nodes in the pool must have been destroyed by their
// owners before the pool goes.
NodePool::~NodePool() {
    for (Expr* leaf : shared_) leaf->~Expr();
    for (char* b : blocks_) std::free(b);
}

// Nodes hold pointers, integers and variants: none needs more than this.
constexpr std::size_t kNodeAlign = alignof(std::int64_t);
// take rounds sizes to kNodeAlign and does nothing else about alignment, so a member type with a
// stricter need has to stop the build here rather than end up misaligned.
static_assert(alignof(Variant) <= kNodeAlign && alignof(Pos) <= kNodeAlign);

// Hands out memory by moving a pointer through the current block. Single pieces are not given
// back; the blocks are freed together in the destructor.
void* NodePool::take(std::size_t bytes) {
    // Rounding the size up keeps the next piece aligned too: with an alignment of 8, a request of
    // 13 bytes takes 16.
    bytes = (bytes + kNodeAlign - 1) & ~(kNodeAlign - 1);
    // When the request does not fit, the rest of the old block stays unused and a new block
    // becomes the current one. A request is thus never split over two blocks.
    if (bytes > left_) {
        // Small programs (formulas, report expressions) take small blocks;
        // the blocks grow to kPoolBlockBytes for large ones.
        const std::size_t grown = std::min(kPoolBlockBytes, std::size_t{8192} << std::min<std::size_t>(blocks_.size(), 5));
        // With no block yet the size is 8192, with one 16384, and from five blocks on 262144. The
        // max lets a request larger than the step have a block that just holds it.
        const std::size_t size = std::max(grown, bytes);
        char* b = static_cast<char*>(std::malloc(size));
        if (!b) throw std::bad_alloc();
        if (size >= kPoolBlockBytes) prefault(b, size);
        blocks_.push_back(b);
        at_ = b;
        left_ = size;
    }
    void* p = at_;
    at_ += bytes;
    left_ -= bytes;
    return p;
}

namespace {

// Compares by content, so two separately built descriptions of the same type count as one. Names
// take part: types of equal structure under different names stay different.
bool sameType(const Type& a, const Type& b) {
    if (a.base != b.base || a.openArray != b.openArray || a.name != b.name || a.className != b.className ||
        a.bounds.size() != b.bounds.size() || static_cast<bool>(a.element) != static_cast<bool>(b.element))
        return false;
    for (std::size_t i = 0; i < a.bounds.size(); ++i)
        if (a.bounds[i].low != b.bounds[i].low || a.bounds[i].high != b.bounds[i].high) return false;
    // The check at the top has made sure that both elements are set or both are missing, so
    // b.element may be dereferenced here. A shared element object ends the comparison without
    // going deeper.
    return !a.element || a.element == b.element || sameType(*a.element, *b.element);
}

// May use just those fields that sameType compares, and hashes the element by content rather than
// by pointer. Otherwise two equal types could get different hashes and lookup would keep both.
std::size_t typeHash(const Type& t) {
    std::size_t h = std::hash<std::string>()(t.name) * 31 + std::hash<std::string>()(t.className);
    h = h * 31 + static_cast<std::size_t>(t.base) * 2 + (t.openArray ? 1 : 0);
    for (const Type::Bounds& b : t.bounds) h = h * 31 + static_cast<std::size_t>(b.low * 7 + b.high);
    if (t.element) h = h * 31 + typeHash(*t.element);
    return h;
}

} // namespace

// Gives the pool's one copy of a type, so nodes can hold a plain pointer to it. The pointer is
// good as long as the pool lives.
const Type* NodePool::intern(const Type& t) {
    // Most nodes of a stretch of a script have the type the one before had.
    for (const Type* recent : recent_)
        if (recent && sameType(*recent, t)) return recent;
    const Type* found = lookup(t);
    // recent_ is a small ring: the entry written longest ago is replaced and the index wraps at
    // the end. Places not filled yet are null, which the loop above tests for.
    recent_[nextRecent_] = found;
    nextRecent_ = (nextRecent_ + 1) % std::size(recent_);
    return found;
}

// An equal hash is only a hint, so the candidates under it are compared in full before one is
// taken. A type that is not found is copied in, and the caller's object may go away afterwards.
const Type* NodePool::lookup(const Type& t) {
    const std::size_t h = typeHash(t);
    auto [from, to] = typeIndex_.equal_range(h);
    for (auto it = from; it != to; ++it)
        if (sameType(*it->second, t)) return it->second;
    // Each type is held through its own unique_ptr because the index, the ring and the nodes keep
    // raw addresses; types stored directly in the vector would move when it grows.
    types_.push_back(std::make_unique<const Type>(t));
    typeIndex_.emplace(h, types_.back().get());
    return types_.back().get();
}

// Makes a pool current and remembers the one before it, which the destructor puts back. Scopes may
// nest, but they have to end in the reverse order of their making. A null pool is allowed and
// sends allocations to the heap.
NodePoolScope::NodePoolScope(NodePool* pool) : saved_(tNodePool) {
    tNodePool = pool;
}

NodePoolScope::~NodePoolScope() {
    tNodePool = saved_;
}

// One table entry per base type, indexed by the enumeration's value. Its size is taken from
// BaseType::Array, so that has to stay the last value; a base added after it would lie outside the
// table.
const Type* NodeType::builtin(BaseType base) {
    static const auto types = [] {
        std::array<Type, static_cast<std::size_t>(BaseType::Array) + 1> all;
        for (std::size_t i = 0; i < all.size(); ++i) all[i].base = static_cast<BaseType>(i);
        return all;
    }();
    return &types[static_cast<std::size_t>(base)];
}

// Gives a type that outlives the node asking for it: from the current pool if there is one, else
// from a pool shared by the process. The lock guards only the shared pool, which may be reached
// from several threads.
const Type* NodeType::kept(const Type& t) {
    if (NodePool* pool = tNodePool) return pool->intern(t);
    // Nodes made outside a program (the debugger's expressions) share the
    // process's types: the few a session's scripts declare, kept once each.
    static std::mutex lock;
    static NodePool* process = new NodePool;  // never freed: its types outlive every node
    std::lock_guard guard(lock);
    return process->intern(t);
}

// Moves the expressions into one flat array of exactly the needed size. An empty list takes no
// memory at all, and the source vector is left empty.
ExprList::ExprList(std::vector<ExprP>&& items) {
    if (items.empty()) return;
    NodePool* pool = tNodePool;
    const std::size_t bytes = items.size() * sizeof(ExprP);
    void* room = pool ? pool->take(bytes) : ::operator new(bytes);
    // Records where the memory came from, because another pool, or none, may be current when the
    // list is cleared.
    heap_ = !pool;
    data_ = static_cast<ExprP*>(room);
    for (ExprP& e : items) new (data_ + size_++) ExprP(std::move(e));
    items.clear();
}

// Destroys the expressions from last to first and frees the array only if it came from the heap.
// Afterwards the list is empty, so a second call has nothing to do.
void ExprList::clear() noexcept {
    for (std::uint32_t i = size_; i > 0; --i) data_[i - 1].~ExprP();
    if (heap_ && data_) ::operator delete(data_);
    data_ = nullptr;
    size_ = 0;
}

void* allocPoolNode(std::size_t bytes) {
    NodePool* pool = tNodePool;
    return pool ? pool->take(bytes) : ::operator new(bytes);
}

// Unlike ExprList, a node does not record its origin; the current pool decides. A heap node
// therefore has to be freed with no pool current, and a pool node while a pool is current, or pool
// memory would reach operator delete.
void freePoolNode(void* p) noexcept {
    if (p && !tNodePool) ::operator delete(p);  // pool memory goes with its pool
}

namespace {
// Kept per thread, so scripts running on different threads each see their own Exec.
thread_local Exec* g_exec = nullptr;
// Two limits on nested script calls, both tested by DepthGuard: the number of levels, and the
// native stack used since x.stackBase. Whichever is reached first raises EStackOverflow, before
// the process itself runs out of stack.
constexpr int kMaxDepth = 4000;
constexpr std::size_t kMaxStackBytes = 3 * 1024 * 1024;

// An operand's value: lent in place when the node has one, else evaluated
// into `temp`.
const Variant* operandOf(const Expr& e, Exec& x, Variant& temp) {
    // The result may point straight into a script variable, so it is good only until that variable
    // changes or goes. `temp` has to live as long as the pointer is used.
    if (const Variant* v = e.peek(x)) return v;
    temp = e.eval(x);
    return &temp;
}

// An operand as an integer: the node's own integer path, else its value.
std::int64_t intOf(const Expr& e, Exec& x) {
    std::int64_t i;
    // When the integer path gives up, the expression is evaluated a second time for conversion.
    // The callers in this code pass pure expressions, for which that makes no difference.
    return intOfExpr(e, x, i) ? i : toInt(e.eval(x));
}
} // namespace

Exec* currentExec() { return g_exec; }
void setCurrentExec(Exec* x) { g_exec = x; }

// ---------------------------------------------------------------- slot stack

Variant* SlotStack::allocSlow(std::size_t n) {
    // Finds room for n neighbouring slots, in a further chunk when the current one is too full.
    // Chunks are added rather than enlarged, because running frames hold pointers into them. A
    // request for no slots gives nullptr.
    if (n == 0) return nullptr;
    if (chunks_.empty()) {
        chunks_.push_back({std::make_unique<Variant[]>(4096), 4096});
        chunk_ = 0;
        top_ = 0;
    }
    // A request is not spread over two chunks. With 4000 of 4096 slots taken and 200 asked for,
    // the remaining 96 stay unused, and the result is the start of the next chunk with top_ at
    // 200.
    if (top_ + n > chunks_[chunk_].size) {
        ++chunk_;
        // A chunk left from an earlier, deeper run is used again if it is large enough. Replacing
        // one that is too small disturbs nobody, since chunks above the current one hold no live
        // slots.
        if (chunk_ >= chunks_.size() || chunks_[chunk_].size < n) {
            std::size_t size = std::max<std::size_t>(4096, n);
            if (chunk_ >= chunks_.size()) chunks_.push_back({std::make_unique<Variant[]>(size), size});
            else chunks_[chunk_] = {std::make_unique<Variant[]>(size), size};
        }
        top_ = 0;
    }
    base_ = chunks_[chunk_].data.get();
    cap_ = chunks_[chunk_].size;
    Variant* p = base_ + top_;
    top_ += n;
    return p;
}

// Goes back to a mark and drops what the slots above it hold. Only values with a resource are
// cleared; plain numbers stay behind, which is why a routine call has to reset some of its slots
// before use.
void SlotStack::releaseSlow(Mark m) {
    if (chunks_.empty()) return;
    // Works from the current chunk down to the mark's. With the mark at chunk 0, slot 100, and the
    // stack at chunk 1, slot 50, it clears slots 0 to 49 of chunk 1 and then slot 100 to the end
    // of chunk 0.
    for (std::size_t c = chunk_ + 1; c-- > m.chunk;) {
        Variant* d = chunks_[c].data.get();
        std::size_t from = c == m.chunk ? m.top : 0;
        std::size_t to = c == chunk_ ? top_ : chunks_[c].size;
        for (std::size_t i = from; i < to; ++i)
            if (d[i].holdsResource()) d[i] = Variant();
    }
    top_ = m.top;
    chunk_ = m.chunk;
    base_ = chunks_[chunk_].data.get();
    cap_ = chunks_[chunk_].size;
}

// ---------------------------------------------------------------- errors

void Expr::store(Exec&, Variant) const { raiseError("Значение нельзя изменить"); }

// Looks at the value in place when the node can lend it, which saves copying a variable just to
// test it.
bool Expr::evalBool(Exec& x) const {
    if (const Variant* p = peek(x)) return toBool(*p);
    return toBool(eval(x));
}

// The first place recorded wins: outer frames and statements call this again for the same error,
// and the flag keeps them from replacing the innermost position.
void locateError(const Exec& x, RuntimeError& e) {
    if (e.located) return;
    e.located = true;
    e.pos = x.pos;
    // A position whose unit index does not fit the program's list still gives line and column;
    // only the unit name stays as it was.
    if (x.program && x.pos.unit >= 0 && x.pos.unit < static_cast<int>(x.program->unitNames.size()))
        e.unitName = x.program->unitNames[x.pos.unit];
}

namespace {
// Gives C++ errors the class names a script's except handlers test for. A std::domain_error, for
// example, can be caught as EZeroDivide; whatever fits none of the tests becomes plain Exception.
std::string exceptionClassOf(const std::exception& e) {
    if (dynamic_cast<const EConvertError*>(&e)) return "EConvertError";
    if (dynamic_cast<const std::overflow_error*>(&e)) return "EOverflow";
    if (dynamic_cast<const std::domain_error*>(&e)) return "EZeroDivide";
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
    return "Exception";
}
} // namespace

// To be called only from inside a catch block, since the bare throw needs a current exception. A
// RuntimeError gets its position in place and goes on as the same object; CompileError and other
// standard exceptions are turned into a RuntimeError. Terminated, and anything not derived from
// std::exception, passes unchanged.
void rethrowLocated(Exec& x) {
    try {
        throw;
    } catch (RuntimeError& e) {
        locateError(x, e);
        throw;
    } catch (Terminated&) {
        throw;
    } catch (CompileError& e) {
        RuntimeError r(e.what());
        locateError(x, r);
        throw r;
    } catch (std::exception& e) {
        RuntimeError r(e.what(), exceptionClassOf(e));
        locateError(x, r);
        throw r;
    }
}

namespace {

std::string posText(const Pos& p) { return std::to_string(p.line) + ":" + std::to_string(p.col); }

// The class of a live object as registered, found through the script's units.
const ClassInfo* classOfObject(Exec& x, const VariantObject& o, const std::string& staticClass) {
    Unit* u = x.script;
    // The object's own class name is tried first, then the class known at compile time, then the
    // registered base of a class made in script, and last TObject. The result is null if even that
    // is not registered, so callers test it.
    if (const ClassInfo* c = u->findClass(o.className())) return c;
    if (!staticClass.empty())
        if (const ClassInfo* c = u->findClass(staticClass)) return c;
    if (auto* so = dynamic_cast<const ScriptObject*>(&o))
        if (const ClassInfo* c = u->findClass(so->baseClassName())) return c;
    return u->findClass("TObject");
}

// ---------------------------------------------------------------- calls

Frame* staticLink(Exec& x, const Function& f, int hops) {
    // Finds the frame in which a routine's outer variables live. Level 0 and 1 routines see the
    // globals; a nested one climbs `hops` frames from the caller. With 0 hops the caller itself is
    // the enclosing routine, with 1 hop both lie in the same one. x.frame must still be the
    // caller's.
    if (f.level <= 1) return x.globals;
    Frame* fr = x.frame;
    for (int i = 0; i < hops && fr; ++i) fr = fr->up;
    return fr;
}

// Without a recorded stack base the size is not checked, and the level count alone limits
// recursion.
bool stackTooDeep(const Exec& x) { return x.stackBase && stackUsedSince(x.stackBase) > kMaxStackBytes; }

struct DepthGuard {
    Exec& x;
    // The native stack is measured every few levels: what a few calls take
    // between two looks is small beside the room left past the limit.
    explicit DepthGuard(Exec& e) : x(e) {
        // The size is looked at when the level is a multiple of 8, the count on every call.
        if (++x.depth > kMaxDepth || ((x.depth & 7) == 0 && stackTooDeep(x))) {
            // The destructor does not run for an object whose constructor throws, so the level has
            // to be taken back here, before the error is raised.
            --x.depth;
            raiseError("Переполнение стека: слишком глубокая рекурсия", "EStackOverflow");
        }
    }
    ~DepthGuard() { --x.depth; }
};

// Locals with typed start values (and the result) set for a new frame.
[[gnu::always_inline]] inline void initLocals(const Function& f, Variant* slots) {
    // Integers and floats are set directly, as the frequent case. typedInits holds indexes into
    // f.inits, whose pairs give the slot and what initialValue builds the start value from.
    for (int slot : f.intInits) slots[slot].setInt(0);
    for (int slot : f.floatInits) setFloat(slots[slot], 0.0);
    for (std::size_t i : f.typedInits) slots[f.inits[i].first] = initialValue(f.inits[i].second);
}

// Runs the routine's body in a new frame over `slots`. On an error the
// caller's frame and position come back, the slots are given back to the
// stack and the routine joins the error's call chain.
[[gnu::always_inline]] inline void runBody(Exec& x, const Function& f, int hops, Variant* slots, Variant** refs, SlotStack::Mark mark) {
    // The frame object lives on the native stack and is linked into x.frame only while the body
    // runs. The caller has bound the arguments and set the start values already.
    Frame fr;
    fr.slots = slots;
    fr.refs = refs;
    fr.up = staticLink(x, f, hops);
    fr.fn = &f;
    Frame* saved = x.frame;
    Pos savedPos = x.pos;
    x.frame = &fr;
    try {
        f.body->exec(x);
    } catch (...) {
        // The frame is put back first, but x.pos is left at the failing statement until the error
        // has been located and its chain entry written.
        x.frame = saved;
        try {
            rethrowLocated(x);
        } catch (RuntimeError& e) {
            // The chain grows from the inside out. The innermost routine is listed with the place
            // of the error; then x.pos goes back to the call, so the next routine outward is
            // listed with the place where it made that call. A unit without a name leaves just
            // "12:5".
            e.callChain.push_back(f.name + " (" + (x.program->unitNames[x.pos.unit].empty()
                                                        ? std::string()
                                                        : x.program->unitNames[x.pos.unit] + " ") +
                                  posText(x.pos) + ")");
            x.pos = savedPos;
            x.stack.release(mark);
            throw;
        } catch (...) {
            x.pos = savedPos;
            x.stack.release(mark);
            throw;
        }
    }
    // After a normal end the slots are not released here, because the caller still has to take the
    // result out of them.
    x.frame = saved;
    x.pos = savedPos;
}

// Runs a script routine with arguments already evaluated (event adapters,
// CallFunction) or from argument nodes (calls inside the script).
struct ArgSource {
    // Exactly one of the two is set: `exprs` for a call written in the script, `values` for a call
    // from outside. By-reference parameters bind directly to the elements of `values`, so changes
    // show there without being written back.
    const std::vector<ExprP>* exprs = nullptr;
    std::vector<Variant>* values = nullptr;
};

// With `num`, a function's integer or float result is handed back there
// (and *gotNum set) instead of in the returned value.
Variant invokeRoutine(Exec& x, const Function& f, int hops, ArgSource src, Num* num = nullptr, bool* gotNum = nullptr) {
    // The general way into a script routine, for any mix of value, by-reference and defaulted
    // parameters. It binds the arguments while the caller's frame is still current, runs the body,
    // writes back what could not be bound by address, takes the result and then releases the
    // slots.
    if (!f.defined) raiseError("Процедура " + f.name + " объявлена, но не описана");
    poll(x);
    DepthGuard depth(x);
    SlotStack::Mark mark = x.stack.mark();
    std::size_t nArgs = src.exprs ? src.exprs->size() : src.values->size();
    // A routine with by-reference parameters gets one extra slot per parameter behind its own,
    // numbered like the parameters. They hold arguments that have no address, such as a property,
    // and the defaults of left-out arguments.
    std::size_t tempCount = f.refCount > 0 ? f.params.size() : 0;
    Variant* slots = x.stack.alloc(static_cast<std::size_t>(f.slotCount) + tempCount);
    // Slots can still hold numbers from earlier calls. f.resets names those of the routine's own
    // slots that have to start empty.
    for (int i : f.resets)
        if (!slots[i].isUnassigned()) slots[i] = Variant();
    for (std::size_t i = f.slotCount; i < f.slotCount + tempCount; ++i)
        if (!slots[i].isUnassigned()) slots[i] = Variant();
    Variant* temps = slots + f.slotCount;
    // Up to eight by-reference parameters need no heap memory; beyond that an array is made for
    // this call.
    Variant* refsLocal[8];
    std::unique_ptr<Variant*[]> refsHeap;
    Variant** refs = refsLocal;
    if (f.refCount > 8) {
        refsHeap = std::make_unique<Variant*[]>(f.refCount);
        refs = refsHeap.get();
    }
    bool writeBack = false;
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const ParamSlot& p = f.params[i];
        if (i < nArgs) {
            if (p.byRef()) {
                Variant* a = nullptr;
                if (src.exprs) {
                    const Expr& e = *(*src.exprs)[i];
                    // An argument with an address is used where it lies, so the routine changes it
                    // directly. Without one the routine works on a copy in its temp slot, which is
                    // stored back after the body.
                    a = e.address(x);
                    if (!a) {
                        temps[i] = e.eval(x);
                        a = &temps[i];
                        writeBack = true;
                    }
                } else {
                    a = &(*src.values)[i];
                }
                refs[p.index] = a;
            } else {
                std::int64_t iv;
                // The expression has to be pure, because a failed integer attempt is followed by a
                // full evaluation below. Other parameter types take the general route through
                // coerce.
                if (src.exprs && (p.type.base == BaseType::Integer || p.type.base == BaseType::Variant) &&
                    (*src.exprs)[i]->pure && intOfExpr(*(*src.exprs)[i], x, iv)) {
                    slots[p.index].setInt(iv);
                    continue;
                }
                Variant v = src.exprs ? (*src.exprs)[i]->eval(x) : (*src.values)[i];
                coerce(v, p.type);
                slots[p.index] = std::move(v);
            }
        } else if (p.byRef()) {
            temps[i] = p.defaultValue;
            refs[p.index] = &temps[i];
        } else {
            slots[p.index] = coerced(p.defaultValue, p.type);
        }
    }
    initLocals(f, slots);
    runBody(x, f, hops, slots, refs, mark);
    // Runs after runBody has put the caller's frame back, so address and store work on the
    // caller's variables. An argument that cannot be assigned, such as a sum, simply loses the
    // changed value.
    if (writeBack)
        for (std::size_t i = 0; i < f.params.size() && i < nArgs; ++i) {
            const Expr& e = *(*src.exprs)[i];
            if (f.params[i].byRef() && !e.address(x) && e.assignable()) e.store(x, std::move(temps[i]));
        }
    Variant result;
    if (f.isFunction) {
        Variant& r = slots[f.resultSlot];
        // The result has to leave its slot before the release below clears it. Numbers are copied
        // out; anything else is moved.
        if (num && numOf(r, *num)) *gotNum = true;
        else if (const std::int64_t* i = r.asInt()) result.setInt(*i);
        else result = std::move(r);
    }
    x.stack.release(mark);
    return result;
}

// A value parameter from its argument: evaluated and converted to the parameter's type.
[[gnu::noinline]] void bindArgument(Exec& x, const ParamSlot& p, const Expr& e, Variant& slot) {
    Variant v = e.eval(x);
    coerce(v, p.type);
    slot = std::move(v);
}

// A call inside the script whose parameters all take their values (none by
// reference) from an argument each: the common case, set up with no more
// than the slots it needs. Numbers go into the parameters and come back as
// the result without variants. True with the number in `out` when the
// function gave an integer or a float, else false with the result in `value`.
[[gnu::always_inline]] inline bool callPlain(Exec& x, const ScriptCallNode& c, Num& out, Variant& value) {
    // The caller must have checked isPlain and fn->defined. No parameter is by reference, so the
    // frame gets no refs array and nothing is written back.
    const Function& f = *c.fn;
    poll(x);
    DepthGuard depth(x);
    const SlotStack::Mark mark = x.stack.mark();
    Variant* slots = x.stack.alloc(static_cast<std::size_t>(f.slotCount));
    for (int i : f.resets)
        if (!slots[i].isUnassigned()) slots[i] = Variant();
    for (const ScriptCallNode::PlainArg& a : c.plain) {
        const BaseType pb = a.base;
        if (pb == BaseType::Integer || pb == BaseType::Float || pb == BaseType::Variant) {
            Num n;
            bool got = false;
            // For an argument like n - 1 the variable is read straight from its slot; x.frame is
            // still the caller's here. With n = 5, k = 1 and Sub, the parameter gets 4 without the
            // expression being evaluated. A value that is no integer, or a step that overflows,
            // takes the next path.
            if (a.leaf != Expr::Leaf::None) {
                const Variant& v = a.leaf == Expr::Leaf::Local ? x.frame->slots[a.leafSlot] : x.globals->slots[a.leafSlot];
                if (const std::int64_t* p = v.asInt())
                    got = !intStepOverflows(a.step, *p, a.k, n.i);
            }
            if (got || (a.e->pure && numOfExpr(*a.e, x, n))) {
                // An integer stays one for Integer and Variant parameters and becomes a double for
                // Float. A float meant for an Integer parameter is not stored here; it reaches
                // bindArgument, which converts it.
                if (n.isInt && pb != BaseType::Float) {
                    slots[a.slot].setInt(n.i);
                    continue;
                }
                if (pb != BaseType::Integer) {
                    setFloat(slots[a.slot], n.asDouble());
                    continue;
                }
            }
        }
        // `plain` has one entry per parameter in declaration order, so the entry's distance from
        // the start is the parameter's number.
        bindArgument(x, f.params[static_cast<std::size_t>(&a - c.plain.data())], *a.e, slots[a.slot]);
    }
    initLocals(f, slots);
    runBody(x, f, c.hops, slots, nullptr, mark);
    bool got = false;
    if (f.isFunction) {
        Variant& r = slots[f.resultSlot];
        // A number is copied to `out`; a text, object or other value is moved away before the
        // release below would clear the slot.
        got = numOf(r, out);
        if (!got) value = std::move(r);
    }
    x.stack.release(mark);
    return got;
}

// Compiled nodes go on holding an entry after its module has taken it back, so the mark is tested
// before each call and the script gets an error instead of a call into a handler that may no
// longer work.
void checkLive(const Entry& e, const std::string& name) {
    if (e.removed) raiseError("Функция " + name + " больше не зарегистрирована");
}

// The argument list of a host call at this depth, empty; given back
// (emptied, its room kept) when the call is over. A list taken `inPlace`
// keeps the plain values (numbers, dates, flags) the last call at this
// depth left, for hostArgsInPlace to write over; what holds a resource (a
// text, an object, an array) goes when any call is over, as it did.
class HostArgList {
public:
    // Must live strictly nested, as a local variable does, because the destructor just lowers the
    // depth by one.
    explicit HostArgList(Exec& x, bool inPlace = false) : x_(x), list_(take(x, inPlace)) {}
    ~HostArgList() {
        for (Variant& v : list_)
            if (v.holdsResource()) v = Variant();
        --x_.hostArgDepth;
    }
    HostArgList(const HostArgList&) = delete;
    HostArgList& operator=(const HostArgList&) = delete;
    std::vector<Variant>& operator*() { return list_; }

private:
    static std::vector<Variant>& take(Exec& x, bool inPlace) {
        // Each depth has its own list: a host call made while the arguments of another are
        // evaluated uses the next one and cannot overwrite them. The lists are held by pointer, so
        // a reference taken earlier stays good when hostArgLists grows.
        if (x.hostArgDepth == x.hostArgLists.size()) x.hostArgLists.push_back(std::make_unique<std::vector<Variant>>());
        std::vector<Variant>& l = *x.hostArgLists[x.hostArgDepth++];
        if (!inPlace) l.clear();
        return l;
    }
    Exec& x_;
    std::vector<Variant>& list_;
};

// Arguments of a host call: evaluated, converted to the declared types,
// defaults filled in; by-reference ones written back after the call.
void hostArgs(Exec& x, const Signature& sig, const std::vector<ExprP>& args, std::vector<Variant>& out) {
    out.reserve(std::max(args.size(), sig.params.size()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        Variant v = args[i]->eval(x);
        // By-reference arguments are passed unconverted, and so are arguments beyond the declared
        // ones, for which there is no type.
        if (i < sig.params.size() && !sig.params[i].byRef()) coerce(v, sig.params[i].type);
        out.push_back(std::move(v));
    }
    for (std::size_t i = args.size(); i < sig.params.size(); ++i) out.push_back(sig.params[i].defaultValue);
}

// The same arguments written over the values of a list taken in place: a
// number goes into the value that holds one already, with no value made
// and moved for it; anything else as hostArgs gives it.
// A number evaluated for an argument into its value, converted as coerce
// converts it (`to` nullptr: as it is), in place when the value holds a
// number of that kind already.
void assignNumber(Variant& v, const Num& n, const Type* to) {
    // Integer 3 for a Float parameter is stored as 3.0, and a Variant parameter keeps the kind it
    // is given. What remains, such as a float for Integer or a number for a text parameter, goes
    // through coerce.
    const BaseType base = to ? to->base : BaseType::Variant;
    if (!n.isInt && (base == BaseType::Float || base == BaseType::Variant)) setFloat(v, n.d);
    else if (n.isInt && base == BaseType::Float) setFloat(v, static_cast<double>(n.i));
    else if (n.isInt && (base == BaseType::Integer || base == BaseType::Variant)) v.setInt(n.i);
    else {
        // `to` cannot be null here: a missing type counts as Variant, and the branches above take
        // both kinds of number for that.
        v = n.isInt ? Variant(n.i) : Variant(n.d);
        coerce(v, *to);
    }
}

// The arguments from `first` on, written over the values of a list taken in
// place: a number goes into the value that holds one already, with no value
// made and moved for it; anything else as hostArgs gives it.
void hostArgsInPlace(Exec& x, const HostCallNode& call, std::size_t first, std::vector<Variant>& out) {
    // `first` is the number of arguments callValues has filled in already. Starting behind them
    // keeps an argument with side effects from being evaluated twice.
    const std::vector<Param>& params = call.f->sig.params;
    const std::size_t count = call.args.size();
    // Resizing instead of clearing keeps the old numbers, so that new ones can be written over
    // them.
    out.resize(std::max(count, params.size()));
    for (std::size_t i = first; i < count; ++i) {
        Variant& v = out[i];
        const Type* to = call.argTypes[i];
        Num n;
        // A number arrives in n and still has to be stored; any other value is already in v and
        // needs only its conversion. A null type marks by-reference and surplus arguments, which
        // stay as they are.
        if (call.args[i]->evalNumOrValue(x, n, v)) assignNumber(v, n, to);
        else if (to) coerce(v, *to);
    }
    for (std::size_t i = count; i < params.size(); ++i) out[i] = params[i].defaultValue;
}

void hostWriteBack(Exec& x, const Signature& sig, const std::vector<ExprP>& args, std::vector<Variant>& values) {
    // The size of `values` is tested as well, because the handler gets the vector itself and may
    // have changed its length. Arguments that cannot be assigned are passed over.
    for (std::size_t i = 0; i < args.size() && i < sig.params.size() && i < values.size(); ++i)
        if (sig.params[i].byRef() && args[i]->assignable()) args[i]->store(x, std::move(values[i]));
}

template <class F>
auto callHost(Exec& x, const Pos& pos, F&& f) -> decltype(f()) {
    // Runs f and, if it fails, reports the error at the place of the call. x.pos is changed only
    // while the error is being located and is then put back. An error that already has a place,
    // such as one from script code the host called, keeps it.
    try {
        return f();
    } catch (Terminated&) {
        throw;
    } catch (...) {
        Pos saved = x.pos;
        x.pos = pos;
        try {
            rethrowLocated(x);
        } catch (...) {
            x.pos = saved;
            throw;
        }
    }
}

[[noreturn]] void nilError(const std::string& member) {
    raiseError("Обращение к несуществующему объекту (nil) при вызове " + member, "EAccessViolation");
}

Variant objectValue(Exec& x, const Expr& e, const std::string& member, bool allowNil = false) {
    Variant v = e.eval(x);
    // Evaluates an expression that has to give an object. A value of another kind and an object
    // reference with nothing live behind it are different errors. With allowNil, used for Free,
    // Unassigned, NULL and nil pass and the caller decides.
    if (v.kind() != Variant::Kind::Object) {
        if (allowNil && (v.isUnassigned() || v.isNull())) return Variant::nil();
        raiseError("Значение не является объектом при обращении к " + member, "EInvalidCast");
    }
    if (!v.liveObject() && !allowNil) nilError(member);
    return v;
}

Variant callMethod(Exec& x, const Pos& pos, const Variant& inst, const MethodInfo& m,
                   const std::vector<ExprP>& args) {
    checkLive(m, m.sig.name);
    // The list is taken before the arguments are evaluated and lives until the result is ready, so
    // host calls inside the arguments use deeper lists.
    HostArgList list(x);
    std::vector<Variant>& values = *list;
    hostArgs(x, m.sig, args, values);
    Variant r = callHost(x, pos, [&] { return m.handler(inst, m.cls, m.sig.upper, values); });
    hostWriteBack(x, m.sig, args, values);
    // Only functions declare a result type. What a procedure or constructor handler returns is
    // passed on as it is.
    if (m.sig.kind == Signature::Kind::Function) coerce(r, m.sig.result);
    return r;
}

Variant getProperty(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p) {
    checkLive(p, p.name);
    // A missing getter makes a property write-only, just as a missing setter makes it read-only in
    // setProperty.
    if (!p.get) raiseError("Свойство " + p.name + " только для записи");
    Variant r = callHost(x, pos, [&] { return p.get(inst, p.cls, p.upper); });
    coerce(r, p.type);
    return r;
}

void setProperty(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, Variant v) {
    checkLive(p, p.name);
    if (!p.set) raiseError("Свойство " + p.name + " только для чтения");
    if (!p.takesAnyValue) coerce(v, p.type);
    callHost(x, pos, [&] {
        p.set(inst, p.cls, p.upper, v);
        return Variant();
    });
}

// Converts the indexes in the caller's list, not in a copy. Surplus indexes, for which no type is
// declared, reach the handler unconverted.
Variant getIndexedIn(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, std::vector<Variant>& idx) {
    checkLive(p, p.name);
    for (std::size_t i = 0; i < idx.size() && i < p.indexTypes.size(); ++i) coerce(idx[i], p.indexTypes[i]);
    Variant r = callHost(x, pos, [&] { return p.handler(inst, p.cls, p.getName, idx); });
    coerce(r, p.type);
    return r;
}

Variant getIndexed(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, std::vector<Variant> idx) {
    return getIndexedIn(x, pos, inst, p, idx);
}

void setIndexedIn(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, std::vector<Variant>& idx,
                  Variant v) {
    checkLive(p, p.name);
    if (p.readOnly) raiseError("Свойство " + p.name + " только для чтения");
    for (std::size_t i = 0; i < idx.size() && i < p.indexTypes.size(); ++i) coerce(idx[i], p.indexTypes[i]);
    coerce(v, p.type);
    // The handler expects the value behind the indexes: for Cells[2, 3] := v it gets 2, 3, v. The
    // caller's list is one longer afterwards.
    idx.push_back(std::move(v));
    callHost(x, pos, [&] { return p.handler(inst, p.cls, p.setName, idx); });
}

void setIndexed(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, std::vector<Variant> idx,
                Variant v) {
    setIndexedIn(x, pos, inst, p, idx, std::move(v));
}

void evalInto(Exec& x, const std::vector<ExprP>& es, std::vector<Variant>& out) {
    out.reserve(es.size());
    for (const ExprP& e : es) out.push_back(e->eval(x));
}

std::vector<Variant> evalAll(Exec& x, const std::vector<ExprP>& es) {
    std::vector<Variant> out;
    evalInto(x, es, out);
    return out;
}

// ---------------------------------------------------------------- indexing of values

Variant* arrayElement(VariantArray& arr, const std::vector<Variant>& idx, std::size_t from, std::size_t count) {
    // Takes `count` indexes starting at `from` and gives the address of the element in the flat
    // item list. The address is good only while the array keeps its items where they are. A
    // negative offset stands for an index outside the bounds.
    std::int64_t buf[8] = {};
    if (count > 8) raiseError("Слишком много индексов");
    for (std::size_t i = 0; i < count; ++i) buf[i] = toInt(idx[from + i]);
    std::int64_t off = arr.offset(buf, count);
    if (off < 0) {
        std::string list;
        for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::to_string(buf[i]);
        raiseError("Индекс за границами массива: [" + list + "]", "ERangeError");
    }
    return &arr.items[static_cast<std::size_t>(off)];
}

std::string replaceChar(const std::string& s, std::int64_t i, const Variant& v) {
    // Indexes count characters from 1, not bytes. The new character comes from a number as its
    // code, or from the first character of the value's text.
    if (i < 1 || i > charCount(s)) raiseError("Индекс строки за границами: " + std::to_string(i), "ERangeError");
    std::string c = v.kind() == Variant::Kind::Int ? charOfCode(*v.asInt()) : toText(v);
    // A UTF-8 character may take several bytes, and those after the first have the top bits 10.
    // For "aéc" and index 2, b is 1 and e moves to 3, so both bytes of é are replaced and the
    // length in bytes may change.
    std::size_t b = byteOffset(s, i);
    std::size_t e = b + 1;
    while (e < s.size() && (static_cast<unsigned char>(s[e]) & 0xC0) == 0x80) ++e;
    return s.substr(0, b) + charAt(c, 1) + s.substr(e);
}

// v[ix...]: arrays take as many indexes as they have dimensions, texts give a
// character, objects their default property.
Variant readIndexed(Exec& x, const Pos& pos, Variant v, const std::vector<Variant>& ix, const std::string& staticClass) {
    // Each turn uses up some indexes and goes on with what they gave. For a two-dimensional array
    // of texts, a[2, 3, 1] first takes 2 and 3 to reach a text, then 1 to reach its first
    // character.
    std::size_t from = 0;
    while (from < ix.size()) {
        if (VariantArray* arr = v.asArray()) {
            std::size_t n = std::min(arr->dims.size(), ix.size() - from);
            if (n == 0) raiseError("Массив без размерностей");
            // The element is copied out before v is overwritten, because v may be the last holder
            // of the array the element lies in.
            Variant e = *arrayElement(*arr, ix, from, n);
            from += n;
            v = std::move(e);
            continue;
        }
        if (const std::string* s = v.asText()) {
            std::int64_t i = toInt(ix[from]);
            if (i < 1 || i > charCount(*s)) raiseError("Индекс строки за границами: " + std::to_string(i), "ERangeError");
            v = Variant(charAt(*s, i));
            ++from;
            continue;
        }
        if (VariantObject* o = v.liveObject()) {
            const ClassInfo* c = classOfObject(x, *o, staticClass);
            auto p = c ? c->defaultProperty() : nullptr;
            // An object takes all remaining indexes at once for its default property. When its
            // class has none registered, reflection is asked before an error is raised.
            std::vector<Variant> rest(ix.begin() + static_cast<std::ptrdiff_t>(from), ix.end());
            if (!p) {
                Variant out;
                if (reflectDefaultGet(x, v, rest, out)) return out;
                raiseError("У объекта класса " + o->className() + " нет свойства по умолчанию");
            }
            return getIndexed(x, pos, v, *p, std::move(rest));
        }
        if (v.kind() == Variant::Kind::Object) nilError("[]");
        raiseError("Значение не является массивом", "EVariantError");
    }
    return v;
}

// holder[ix...] := value where the holder is shared (an array or an object).
// A text holder cannot be written back here: `textBack` does that, or it is an error.
void writeIndexed(Exec& x, const Pos& pos, Variant cur, const std::vector<Variant>& ix, Variant v,
                  const std::string& staticClass, const Type& elementType,
                  const std::function<void(Variant)>& textBack) {
    // Walks down like readIndexed but stops at the last holder to change it in place. `cur` keeps
    // that holder alive during the write.
    std::size_t from = 0;
    while (from < ix.size()) {
        if (VariantArray* arr = cur.asArray()) {
            std::size_t n = std::min(arr->dims.size(), ix.size() - from);
            if (n == 0) raiseError("Массив без размерностей");
            Variant* e = arrayElement(*arr, ix, from, n);
            from += n;
            // The indexes end at this element, so the value is converted to the declared element
            // type and stored. A Variant element takes it unconverted.
            if (from == ix.size()) {
                if (elementType.base != BaseType::Variant) coerce(v, elementType);
                *e = std::move(v);
                return;
            }
            // The element is a text and an index is left: one character of it is replaced, and the
            // new text goes into the element. This needs exactly one more index.
            if (const std::string* s = e->asText()) {
                if (ix.size() - from != 1) raiseError("Неверное количество индексов строки");
                *e = Variant(replaceChar(*s, toInt(ix[from]), v));
                return;
            }
            cur = *e;
            continue;
        }
        if (const std::string* s = cur.asText()) {
            // A text reached as a value of its own has no shared storage to write into. It can be
            // changed only when it is the whole base with a single index and the caller passed a
            // way to store the new text.
            if (from != 0 || ix.size() != 1 || !textBack) raiseError("Символ строки здесь нельзя изменить");
            textBack(Variant(replaceChar(*s, toInt(ix[0]), v)));
            return;
        }
        if (VariantObject* o = cur.liveObject()) {
            const ClassInfo* c = classOfObject(x, *o, staticClass);
            auto p = c ? c->defaultProperty() : nullptr;
            std::vector<Variant> rest(ix.begin() + static_cast<std::ptrdiff_t>(from), ix.end());
            if (!p) {
                if (reflectDefaultSet(x, cur, rest, v)) return;
                raiseError("У объекта класса " + o->className() + " нет свойства по умолчанию");
            }
            setIndexed(x, pos, cur, *p, std::move(rest), std::move(v));
            return;
        }
        if (cur.kind() == Variant::Kind::Object) nilError("[]");
        raiseError("Значение не является массивом", "EVariantError");
    }
}

// ---------------------------------------------------------------- late-bound members


// ---------------------------------------------------------------- expression mode

// ---------------------------------------------------------------- intrinsics

// ---------------------------------------------------------------- statements

bool matches(Exec& x, const RuntimeError& e, const std::string& cls) {
    // cls is a folded name. The word for the general exception class accepts any error; otherwise
    // the names have to be equal, or the error's class must be registered with cls among its
    // ancestors.
    if (cls == "EXCEPTION") return true;
    std::string ec = foldName(e.className);
    if (ec == cls) return true;
    if (const ClassInfo* c = x.script->findClass(ec)) return c->inheritsFrom(cls);
    return false;
}

// Marks an error as being handled while a handler runs, which is what a bare raise and the
// exception info read. Only a pointer to the error is kept, so the error has to outlive the guard.
struct HandlingGuard {
    Exec& x;
    HandlingGuard(Exec& e, const RuntimeError* err, std::shared_ptr<ExceptionObject> obj = {}) : x(e) {
        x.handling.push_back({err, std::move(obj)});
    }
    ~HandlingGuard() { x.handling.pop_back(); }
};

} // namespace

// ---------------------------------------------------------------- evaluation of the nodes

Flow EventAssignStmt::exec(Exec& x) const {
    enter(x, pos);
    try {
        Variant v = value->eval(x);
        // A procedure named on the right side is passed along with the value, so that the event
        // can be bound to the routine itself. Targets that turn out to be no event are assigned in
        // the ordinary way.
        const Function* r = value->routine();
        if (auto* en = dynamic_cast<const EventNode*>(target.get())) {
            Variant inst = objectValue(x, *en->obj, en->e->name);
            assignEvent(x, inst, *en->e, v, r);
        } else if (auto* dn = dynamic_cast<const DynMemberNode*>(target.get())) {
            if (!dn->bindEvent(x, v, r)) dn->store(x, std::move(v));
        } else {
            target->store(x, std::move(v));
        }
    } catch (...) {
        rethrowLocated(x);
    }
    return Flow::Normal;
}

[[gnu::always_inline]] inline bool CmpNode::test(Exec& x) const {
    // Integers read where they are: a variable against a constant or another variable.
    if (const Variant* pa = leafPeek(*l, x))
        if (const Variant* pb = leafPeek(*r, x)) {
            const std::int64_t* ia = pa->asInt();
            const std::int64_t* ib = pb->asInt();
            // accepted gets the sign of the comparison: for 3 < 5 the terms are 0 and 1, which
            // gives -1.
            if (ia && ib) return accepted((*ia > *ib) - (*ia < *ib));
        }
    return compare(x);
}

bool CmpNode::compare(Exec& x) const {
    Num na, nb;
    // Both sides have to be pure, because a failure on the second still leads to evaluating both
    // again below.
    if (l->pure && r->pure && numOfExpr(*l, x, na) && numOfExpr(*r, x, nb)) {
        // Two integers are compared as integers; as doubles, large neighbouring values beyond 2^53
        // could look equal.
        if (na.isInt && nb.isInt) return accepted((na.i > nb.i) - (na.i < nb.i));
        const double p = na.asDouble(), q = nb.asDouble();
        return accepted((p > q) - (p < q));
    }
    Variant ta, tb;
    const Variant* a = operandOf(*l, x, ta);
    const Variant* b = operandOf(*r, x, tb);
    int c;
    bool ordered = true;
    const std::int64_t* ia = a->asInt();
    const std::int64_t* ib = b->asInt();
    if (ia && ib) c = *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
    else c = compareValues(*a, *b, ordered);
    // Values without an order (NULL, objects, arrays) are only equal or not.
    if (!ordered && op != CmpOp::Eq && op != CmpOp::Ne) return false;
    return accepted((c > 0) - (c < 0));
}

Variant CmpNode::eval(Exec& x) const {
    return Variant(test(x));
}

bool CmpNode::evalBool(Exec& x) const {
    return test(x);
}

Variant AndOrNode::eval(Exec& x) const {
    Variant a = l->eval(x);
    // The right side is left out only when the left one is a Boolean. With an integer or NULL on
    // the left both sides are evaluated and the general operator decides.
    if (const bool* b = a.asBool()) {
        // Boolean evaluation stops as soon as the result is known.
        if (isAnd && !*b) return Variant(false);
        if (!isAnd && *b) return Variant(true);
        Variant c = r->eval(x);
        // The left side has not settled the result, so a Boolean right side is the result: True
        // and c is c, False or c is c.
        if (c.asBool()) return c;
        return isAnd ? opAnd(a, c) : opOr(a, c);
    }
    Variant c = r->eval(x);
    return isAnd ? opAnd(a, c) : opOr(a, c);
}

Variant NotNode::eval(Exec& x) const {
    return opNot(e->eval(x));
}

Variant NegNode::eval(Exec& x) const {
    return opNeg(e->eval(x));
}

Variant InNode::eval(Exec& x) const {
    Variant i = item->eval(x);
    return Variant(opIn(i, set->eval(x)));
}

Variant InListNode::eval(Exec& x) const {
    Variant v = item->eval(x);
    // The value is evaluated once, the items one after another until one matches. A range's upper
    // bound is evaluated only when the value has passed the lower one, and a value without an
    // order matches no range.
    for (const RangeItem& r : items) {
        if (!r.high) {
            if (valuesEqual(v, r.low->eval(x))) return Variant(true);
        } else {
            bool o1 = true, o2 = true;
            if (compareValues(v, r.low->eval(x), o1) >= 0 && o1 && compareValues(v, r.high->eval(x), o2) <= 0 &&
                o2)
                return Variant(true);
        }
    }
    return Variant(false);
}

Variant SetCtorNode::eval(Exec& x) const {
    auto arr = std::make_shared<VariantArray>();
    for (const RangeItem& r : items) {
        if (!r.high) {
            arr->items.push_back(r.low->eval(x));
            continue;
        }
        const std::int64_t a = toInt(r.low->eval(x)), b = toInt(r.high->eval(x));
        // A range written backwards, such as 5..3, adds nothing.
        if (b < a) continue;
        // Counted in unsigned steps: b - a and the step past b may not fit an
        // int64 at the ends of its range.
        const std::uint64_t span = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
        // The limit is on one range, not on the whole set. A span of 65536 is still accepted and
        // adds 65537 items, since both ends count.
        if (span > 65536) raiseError("Слишком большой диапазон во множестве");
        for (std::uint64_t k = 0; k <= span; ++k)
            arr->items.emplace_back(static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + k));
    }
    // The set is a one-dimensional array counted from 0: [1, 3..5] gives the items 1, 3, 4, 5 with
    // the bounds 0 to 3. An empty set gets the bounds 0 to -1.
    arr->dims = {{0, static_cast<std::int64_t>(arr->items.size()) - 1}};
    return Variant::array(std::move(arr));
}

Variant ChainNode::compare(ChainOp op, const Variant& a, const Variant& b) {
    // Values without an order can still be equal or unequal, but all four ordering comparisons
    // give False for them.
    bool ordered = true;
    int c = compareValues(a, b, ordered);
    switch (op) {
    case ChainOp::Eq: return Variant(c == 0);
    case ChainOp::Ne: return Variant(c != 0);
    case ChainOp::Lt: return Variant(ordered && c < 0);
    case ChainOp::Gt: return Variant(ordered && c > 0);
    case ChainOp::Le: return Variant(ordered && c <= 0);
    default: return Variant(ordered && c >= 0);
    }
}

Variant ChainNode::eval(Exec& x) const {
    // The steps are applied strictly in their stored order, with no precedence among them: 2, then
    // Add 3, then Mul 4 gives 20.
    Variant acc = first->eval(x);
    for (const Step& s : steps) {
        if (s.op == ChainOp::And || s.op == ChainOp::Or) {
            bool isAnd = s.op == ChainOp::And;
            if (const bool* b = acc.asBool()) {
                // Skips just this operand; the later steps still run. In "False and a or b", a is
                // not evaluated, but b is.
                if (isAnd && !*b) continue;
                if (!isAnd && *b) continue;
                Variant c = s.operand->eval(x);
                acc = c.asBool() ? std::move(c) : (isAnd ? opAnd(acc, c) : opOr(acc, c));
                continue;
            }
            Variant c = s.operand->eval(x);
            acc = isAnd ? opAnd(acc, c) : opOr(acc, c);
            continue;
        }
        Variant b = s.operand->eval(x);
        switch (s.op) {
        case ChainOp::Add: acc = opAdd(acc, b); break;
        case ChainOp::Sub: acc = opSub(acc, b); break;
        case ChainOp::Mul: acc = opMul(acc, b); break;
        case ChainOp::Div: acc = opDiv(acc, b); break;
        case ChainOp::IntDiv: acc = opIntDiv(acc, b); break;
        case ChainOp::Mod: acc = opMod(acc, b); break;
        case ChainOp::Shl: acc = opShl(acc, b); break;
        case ChainOp::Shr: acc = opShr(acc, b); break;
        case ChainOp::Xor: acc = opXor(acc, b); break;
        default: acc = compare(s.op, acc, b); break;
        }
    }
    return acc;
}

Variant CastNode::eval(Exec& x) const {
    Variant v = e->eval(x);
    if (type->base == BaseType::Object) return v;  // a class cast changes only how members are found
    // A single digit is left to the ordinary conversion, so Integer('7') is treated as the number
    // written there and not as a character code.
    if (type->base == BaseType::Integer && v.kind() == Variant::Kind::Text && charCount(*v.asText()) == 1 &&
        !(v.asText()->at(0) >= '0' && v.asText()->at(0) <= '9'))
        return Variant(codeOfChar(*v.asText()));  // Integer('A') is the character's code
    coerce(v, type);
    return v;
}

Variant IsNode::eval(Exec& x) const {
    Variant v = obj->eval(x);
    VariantObject* o = v.liveObject();
    bool ok = false;
    if (o) {
        // The object's own class name is compared first, so the test also works for a class that
        // is not registered. After that the registered ancestors are searched. nil belongs to no
        // class, so `is` gives False for it.
        if (foldName(o->className()) == cls) ok = true;
        else if (const ClassInfo* c = classOfObject(x, *o, {})) ok = c->inheritsFrom(cls);
    }
    if (!isAs) return Variant(ok);
    if (!o) return v;  // nil as T is nil
    if (!ok) raiseError("Неверное приведение типа: " + o->className() + " не является " + cls, "EInvalidCast");
    return v;
}

// Prepares the quick call once the routine's parameters and the call's arguments are known. The
// entries point at the argument nodes, so it has to run again if these change.
void ScriptCallNode::settlePlain() {
    plain.clear();
    isPlain = fn->refCount == 0 && args.size() == fn->params.size();
    if (!isPlain) return;
    for (std::size_t i = 0; i < args.size(); ++i) {
        PlainArg a;
        a.e = args[i].get();
        a.slot = fn->params[i].index;
        a.base = fn->params[i].type.base;
        // i - 1, i + 1: stepped in place while the variable holds an integer
        const Expr* l = nullptr;
        const Expr* r = nullptr;
        // Only a variable on the left and a constant on the right are recognised. n - 1 stores the
        // slot of n, the constant 1 and Sub; 1 + n keeps leaf None and is evaluated as an
        // expression.
        if (auto* b = dynamic_cast<const BinNode<BinOp::Add>*>(a.e)) l = b->l.get(), r = b->r.get();
        else if (auto* d = dynamic_cast<const BinNode<BinOp::Sub>*>(a.e)) l = d->l.get(), r = d->r.get(), a.step = BinOp::Sub;
        if (l && (l->leaf == Leaf::Local || l->leaf == Leaf::Global) && r->leaf == Leaf::Const)
            if (const std::int64_t* k = constLeafValue(*r)->asInt()) {
                a.leaf = l->leaf;
                a.leafSlot = l->leafSlot;
                a.k = *k;
            }
        plain.push_back(a);
    }
}

Variant ScriptCallNode::eval(Exec& x) const {
    // Whether the routine has a body is asked at each call. One that is declared but not yet
    // defined goes to invokeRoutine, which raises the error for it.
    if (isPlain && fn->defined) {
        Num n;
        Variant v;
        if (callPlain(x, *this, n, v)) return n.isInt ? Variant(n.i) : Variant(n.d);
        return v;
    }
    return invokeRoutine(x, *fn, hops, ArgSource{&args, nullptr});
}

bool ScriptCallNode::evalNumOrValue(Exec& x, Num& out, Variant& value) const {
    // True means the number is in `out`; false means the result, whatever it is, lies in `value`.
    // The routine has run exactly once in either case.
    if (isPlain && fn->defined) return callPlain(x, *this, out, value);
    bool got = false;
    Variant v = invokeRoutine(x, *fn, hops, ArgSource{&args, nullptr}, &out, &got);
    if (got) return true;
    value = std::move(v);
    return numOf(value, out);
}

Variant RoutineRefNode::eval(Exec&) const {
    return Variant(fn->name);
}

// Works out once what each call of this node needs. argTypes points into the entry's own parameter
// list, with null for by-reference and surplus arguments.
void HostCallNode::settle() {
    const std::vector<Param>& params = f->sig.params;
    argTypes.clear();
    for (std::size_t i = 0; i < args.size(); ++i)
        argTypes.push_back(i < params.size() && !params[i].byRef() ? &params[i].type : nullptr);
    writesBack = false;
    for (const Param& p : params) writesBack = writesBack || p.byRef();
    // The number handler is considered only for a Float function with all arguments given and no
    // more than callNumbers has room for; the loop below then rules out parameters other than
    // Integer and Float by value.
    numberCall = f->numbers && f->sig.kind == Signature::Kind::Function && f->sig.result.base == BaseType::Float &&
                 args.size() == params.size() && args.size() <= kNumberArgs;
    for (const Param& p : params)
        numberCall = numberCall && !p.byRef() && (p.type.base == BaseType::Integer || p.type.base == BaseType::Float);
}

// The call through the general handler, also used to finish a number call that could not go on.
// `given` arguments are evaluated already: they lie in nums, except that the last one is in
// *pending when that is set. If the second of three arguments gives a text, given is 2: nums[0]
// and the text are taken over, and only the third is evaluated here.
Variant HostCallNode::callValues(Exec& x, const Num* nums, std::size_t given, Variant* pending) const {
    static const Variant kNoInstance;
    HostArgList list(x, true);
    std::vector<Variant>& values = *list;
    values.resize(std::max(args.size(), f->sig.params.size()));
    for (std::size_t i = 0; i < given; ++i) {
        if (pending && i + 1 == given) {
            values[i] = std::move(*pending);
            if (argTypes[i]) coerce(values[i], *argTypes[i]);
        } else {
            assignNumber(values[i], nums[i], argTypes[i]);
        }
    }
    hostArgsInPlace(x, *this, given, values);
    Variant r = callHost(x, pos, [&] { return f->handler(kNoInstance, nullptr, f->sig.upper, values); });
    if (writesBack) hostWriteBack(x, f->sig, args, values);
    if (f->sig.kind == Signature::Kind::Function) coerce(r, f->sig.result);
    return r;
}

// Tries the call with plain doubles. True means the number is in `result`; false means the call
// was made through callValues after all and its result is in `value`.
bool HostCallNode::callNumbers(Exec& x, double& result, Variant& value) const {
    Num nums[kNumberArgs];
    double in[kNumberArgs];
    for (std::size_t i = 0; i < args.size(); ++i) {
        SpareVariant spare;
        Variant& v = spare.get();
        // The argument is no number, so the call changes over to the general handler and hands on
        // what has been evaluated so far, this value included.
        if (!args[i]->evalNumOrValue(x, nums[i], v)) {
            value = callValues(x, nums, i + 1, &v);
            return false;
        }
        // The number handler counts on a whole number for an Integer parameter. A float goes to
        // callValues, which converts it or raises the error.
        if (argTypes[i]->base == BaseType::Integer && !nums[i].isInt) {
            value = callValues(x, nums, i + 1, nullptr);
            return false;
        }
        in[i] = nums[i].asDouble();
    }
    result = callHost(x, pos, [&] { return f->numbers(in); });
    return true;
}

Variant HostCallNode::eval(Exec& x) const {
    checkLive(*f, f->sig.name);
    if (numberCall) {
        double r = 0;
        Variant v;
        if (callNumbers(x, r, v)) return Variant(r);
        return v;
    }
    return callValues(x, nullptr, 0, nullptr);
}

bool HostCallNode::evalNumOrValue(Exec& x, Num& out, Variant& value) const {
    checkLive(*f, f->sig.name);
    if (numberCall) {
        if (callNumbers(x, out.d, value)) {
            out.isInt = false;
            return true;
        }
        // The general handler has run and its result is complete in `value`; a number in it is
        // also handed out, so the caller need not look again.
        return numOf(value, out);
    }
    Variant r = callValues(x, nullptr, 0, nullptr);
    if (numOf(r, out)) return true;
    value = std::move(r);
    return false;
}

Variant MethodNode::eval(Exec& x) const {
    Variant inst = objectValue(x, *obj, m->sig.name, isFree);
    if (isFree && !inst.liveObject()) return Variant();  // Free of nil does nothing
    return callMethod(x, pos, inst, *m, args);
}

Variant CtorNode::eval(Exec& x) const {
    return callMethod(x, pos, Variant(), *m, args);
}

Variant PropNode::eval(Exec& x) const {
    return getProperty(x, pos, objectValue(x, *obj, p->name), *p);
}

void PropNode::store(Exec& x, Variant v) const {
    setProperty(x, pos, objectValue(x, *obj, p->name), *p, std::move(v));
}

Variant IndexedPropNode::eval(Exec& x) const {
    Variant inst = objectValue(x, *obj, p->name);
    // The list is taken before the indexes are evaluated, so a host call inside an index uses the
    // next deeper one.
    HostArgList list(x);
    evalInto(x, idx, *list);
    return getIndexedIn(x, pos, inst, *p, *list);
}

void IndexedPropNode::store(Exec& x, Variant v) const {
    Variant inst = objectValue(x, *obj, p->name);
    HostArgList list(x);
    evalInto(x, idx, *list);
    setIndexedIn(x, pos, inst, *p, *list, std::move(v));
}

Variant EventNode::eval(Exec&) const {
    // An event can be assigned but gives no value back when it is read.
    return Variant();
}

void EventNode::store(Exec& x, Variant v) const {
    Variant inst = objectValue(x, *obj, e->name);
    assignEvent(x, inst, *e, v, nullptr);
}

// Gives the address of an element without copying the array, or nullptr when the shape does not
// fit: more than one index, a base that cannot be looked at in place, or an array of several
// dimensions. The callers then take the general path.
Variant* IndexNode::element(Exec& x) const {
    // Only with a pure index: evaluating it cannot free the array looked at.
    if (idx.size() != 1 || !idx[0]->pure) return nullptr;
    const Variant* b = leafPeek(*base, x);
    if (!b) b = base->peek(x);
    VariantArray* arr = b ? b->asArray() : nullptr;
    if (!arr || arr->dims.size() != 1) return nullptr;
    std::int64_t i;
    if (!intOfExpr(*idx[0], x, i)) i = intOf(*idx[0], x);
    const VariantArray::Bounds& d = arr->dims[0];
    // Checks the declared bounds and also the number of items really there. With bounds 1 to 10,
    // index 3 gives items[2].
    if (i < d.low || i > d.high || static_cast<std::size_t>(i - d.low) >= arr->items.size())
        raiseError("Индекс за границами массива: [" + std::to_string(i) + "]", "ERangeError");
    return &arr->items[static_cast<std::size_t>(i - d.low)];
}

bool IndexNode::evalNum(Exec& x, Num& out) const {
    const Variant* e = element(x);
    return e && numOf(*e, out);
}

bool IndexNode::evalInt(Exec& x, std::int64_t& out) const {
    const Variant* e = element(x);
    const std::int64_t* i = e ? e->asInt() : nullptr;
    if (i) out = *i;
    return i != nullptr;
}

Variant IndexNode::eval(Exec& x) const {
    if (const Variant* e = element(x)) return *e;
    Variant b = base->eval(x);
    return readIndexed(x, pos, std::move(b), evalAll(x, idx), base->type->className);
}

bool IndexNode::storeNum(Exec& x, const Num& n) const {
    const BaseType tb = type->base;
    // Takes only numbers that need no conversion: an Integer element accepts an integer, while a
    // float for it gives false. Nothing has been stored then, and the caller goes on with the
    // general store.
    if (tb != BaseType::Variant && tb != BaseType::Float && !(tb == BaseType::Integer && n.isInt)) return false;
    Variant* e = element(x);
    if (!e) return false;
    if (n.isInt && tb != BaseType::Float) e->setInt(n.i);
    else setFloat(*e, n.asDouble());
    return true;
}

void IndexNode::store(Exec& x, Variant v) const {
    if (Variant* e = element(x)) {
        if (type->base != BaseType::Variant) coerce(v, type);
        *e = std::move(v);
        return;
    }
    std::vector<Variant> ix = evalAll(x, idx);
    Variant b = base->eval(x);
    // When the base is a text, s[2] := 'x' builds a new text and the lambda stores it into the
    // base as a whole. Arrays and objects are changed where they are and do not need it.
    writeIndexed(x, pos, std::move(b), ix, std::move(v), base->type->className, type,
                 [&](Variant t) { base->store(x, std::move(t)); });
}

// The object must be live; the callers have made sure of that. The member is looked up by name at
// each run, because the object's class is not known earlier.
Member DynMemberNode::resolve(Exec& x, const Variant& inst) const {
    VariantObject* o = inst.liveObject();
    const ClassInfo* c = classOfObject(x, *o, staticClass);
    if (!c) return {};
    return c->findMember(upper);
}

Variant DynMemberNode::eval(Exec& x) const {
    // Free on a missing object does nothing, so nil is let through for this name alone.
    bool isFree = upper == "FREE";
    Variant inst = objectValue(x, *obj, name, isFree);
    if (!inst.liveObject()) return Variant();
    Member m = resolve(x, inst);
    // Registered members come before reflection: methods, then properties, then events. Indexes
    // written behind a method or a plain property apply to the value it returns.
    if (auto* mp = std::get_if<std::shared_ptr<MethodInfo>>(&m)) {
        Variant r = callMethod(x, pos, inst, **mp, args);
        if (hasIndexes) return readIndexed(x, pos, std::move(r), evalAll(x, indexes), {});
        return r;
    }
    if (auto* pp = std::get_if<std::shared_ptr<PropertyInfo>>(&m)) {
        const PropertyInfo& p = **pp;
        if (p.indexed) {
            if (!hasIndexes) raiseError("Свойство " + p.name + " требует индекса");
            return getIndexed(x, pos, inst, p, evalAll(x, indexes));
        }
        Variant r = getProperty(x, pos, inst, p);
        if (hasIndexes) return readIndexed(x, pos, std::move(r), evalAll(x, indexes), {});
        return r;
    }
    if (std::holds_alternative<std::shared_ptr<EventInfo>>(m)) return Variant();
    // Published properties and methods of the program's objects.
    std::vector<Variant> values = evalAll(x, args);
    Variant out;
    bool found = callHost(x, pos, [&] {
        // A name without arguments can be a property or a method, so reading is tried first and
        // calling second. With arguments only a call makes sense.
        return Variant(args.empty() ? reflectGet(x, inst, upper, out) || reflectCall(x, inst, upper, values, out)
                                    : reflectCall(x, inst, upper, values, out));
    }).toBool();
    if (!found) unknown(inst);
    if (hasIndexes) return readIndexed(x, pos, std::move(out), evalAll(x, indexes), {});
    return out;
}

void DynMemberNode::store(Exec& x, Variant v) const {
    Variant inst = objectValue(x, *obj, name);
    Member m = resolve(x, inst);
    if (auto* pp = std::get_if<std::shared_ptr<PropertyInfo>>(&m)) {
        const PropertyInfo& p = **pp;
        if (p.indexed) {
            if (!hasIndexes) raiseError("Свойство " + p.name + " требует индекса");
            setIndexed(x, pos, inst, p, evalAll(x, indexes), std::move(v));
            return;
        }
        if (hasIndexes) {
            // Writes into the array or object that the property returns, without calling its
            // setter. No way to store a text back is passed, so changing one character of a text
            // property is an error.
            Variant holder = getProperty(x, pos, inst, p);
            writeIndexed(x, pos, holder, evalAll(x, indexes), std::move(v), {}, Type::variant(), {});
            return;
        }
        setProperty(x, pos, inst, p, std::move(v));
        return;
    }
    if (auto* ep = std::get_if<std::shared_ptr<EventInfo>>(&m)) {
        assignEvent(x, inst, **ep, v, nullptr);
        return;
    }
    if (hasIndexes) {
        // The same for a property known only through reflection: its value is fetched and the
        // element inside it is changed.
        Variant holder;
        bool found = callHost(x, pos, [&] { return Variant(reflectGet(x, inst, upper, holder)); }).toBool();
        if (!found) unknown(inst);
        writeIndexed(x, pos, holder, evalAll(x, indexes), std::move(v), {}, Type::variant(), {});
        return;
    }
    bool found = callHost(x, pos, [&] { return Variant(reflectSet(x, inst, upper, v)); }).toBool();
    if (!found) unknown(inst);
}

// False says that the name is no registered event and that nothing was assigned; the caller then
// stores the value like any other.
bool DynMemberNode::bindEvent(Exec& x, const Variant& value, const Function* routine) const {
    Variant inst = objectValue(x, *obj, name);
    Member m = resolve(x, inst);
    if (auto* ep = std::get_if<std::shared_ptr<EventInfo>>(&m)) {
        assignEvent(x, inst, **ep, value, routine);
        return true;
    }
    return false;
}

void DynMemberNode::unknown(const Variant& inst) const {
    VariantObject* o = inst.liveObject();
    raiseError("У объекта класса " + (o ? o->className() : std::string("?")) + " нет члена " + name);
}

Variant ResolverNode::eval(Exec&) const {
    Variant v;
    // The host may have given no resolver, or one without this callback; both end in the same
    // error as an unknown name.
    if (resolver && resolver->value && resolver->value(name, v)) return v;
    raiseError("Переменная \"" + name + "\" не определена");
}

Variant ResolverCallNode::eval(Exec& x) const {
    std::vector<Variant> values = evalAll(x, args);
    Variant r;
    if (resolver && resolver->function && resolver->function(name, values, r)) return r;
    raiseError("Функция <" + name + "> не определена");
}

Variant IncDecNode::eval(Exec& x) const {
    std::int64_t d = delta ? toInt(delta->eval(x)) : 1;
    if (dec) d = -d;
    // A target with an address is changed in place. Inc(i, 3) with i = 4 adds directly and leaves
    // 7.
    if (Variant* a = target->address(x)) {
        if (std::int64_t* i = const_cast<std::int64_t*>(a->asInt())) {
            std::int64_t r;
            if (!__builtin_add_overflow(*i, d, &r)) {
                *i = r;
                return Variant();
            }
        }
        // Reached by values that are no integers and by integers whose sum would overflow. The
        // general operator adds, and the result is converted to the variable's type before it is
        // stored.
        Variant r = opAdd(*a, Variant(d));
        coerce(r, target->type);
        *a = std::move(r);
        return Variant();
    }
    // Without an address, as for a property, the value is read, changed and stored again through
    // the node.
    target->store(x, opAdd(target->eval(x), Variant(d)));
    return Variant();
}

Variant ExceptionInfoNode::eval(Exec& x) const {
    if (x.handling.empty()) return Variant(std::string());
    const Exec::Handling& h = x.handling.back();
    // The object a handler named is preferred, since the script may have changed its message.
    // Outside any handler the result is an empty text.
    if (h.object) return Variant(wantClass ? h.object->className() : h.object->message);
    return Variant(std::string(wantClass ? h.error->className : h.error->what()));
}

Flow BlockStmt::exec(Exec& x) const {
    for (const StmtP& s : body) {
        Flow f = s->exec(x);
        // Any flow other than Normal ends the block at once and goes up to the loop or routine
        // that deals with it.
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Flow AssignStmt::exec(Exec& x) const {
    enter(x, pos);
    // a[i] := number: stored in place, without a variant. Value and index
    // are pure, so the general path may evaluate them again.
    if (value->pure) {
        Num n;
        if (numOfExpr(*value, x, n) && target->storeNum(x, n)) return Flow::Normal;
    }
    target->store(x, value->eval(x));
    return Flow::Normal;
}

// x := x + e (or -, *): the number, or false when either side is not one.
[[gnu::always_inline]] inline bool AssignVarStmt::accumulated(Exec& x, Num& n) const {
    Num a, b;
    // Requires a target that is a plain variable, as the address is used untested. False leaves
    // the variable unchanged.
    if (!numOf(*leafAddress(*target, x), a) || !numOfExpr(*accumRight, x, b)) return false;
    // Starts as true so that a mix of integer and float skips the exact path. Only two integers
    // whose result fits clear it.
    bool over = true;
    if (a.isInt && b.isInt)
        over = intStepOverflows(accum, a.i, b.i, n.i);
    if (!over) {
        n.isInt = true;
        return true;
    }
    // Floats, or integers that overflow: a float, as the operators give.
    const double p = a.asDouble(), q = b.asDouble();
    n.isInt = false;
    n.d = accum == Accum::Add ? p + q : accum == Accum::Sub ? p - q : p * q;
    return true;
}

namespace {
// Stores a number into a variable of type Integer, Float or Variant in
// place; false when an Integer variable gets a float (converted the general way).
[[gnu::always_inline]] inline bool storeNumber(const Expr& target, BaseType tb, const Num& n, Exec& x) {
    if (!n.isInt && tb == BaseType::Integer) return false;
    Variant* t = leafAddress(target, x);
    // A target without a leaf address must have a general one, because the pointer is used without
    // a test.
    if (!t) t = target.address(x);
    if (n.isInt && tb != BaseType::Float) t->setInt(n.i);
    else setFloat(*t, n.asDouble());
    return true;
}
} // namespace

Flow AssignVarStmt::exec(Exec& x) const {
    enter(x, pos);
    // A pure number is stored without a variant (counters and sums have AccumStmt).
    if (accum == Accum::None && value->pure) {
        const BaseType tb = target->type->base;
        Num n;
        if ((tb == BaseType::Integer || tb == BaseType::Variant || tb == BaseType::Float) &&
            numOfExpr(*value, x, n) && storeNumber(*target, tb, n, x))
            return Flow::Normal;
    }
    return assign(x);
}

Flow NumAssignStmt::exec(Exec& x) const {
    enter(x, pos);
    SpareVariant spare;
    Variant& v = spare.get();
    Num n;
    // The value is evaluated exactly once, so it need not be pure: a function call may stand here.
    if (value->evalNumOrValue(x, n, v)) {
        if (storeNumber(*target, target->type->base, n, x)) return Flow::Normal;
        // storeNumber refuses only a float for an Integer variable, so n.d is the valid field
        // here. The value goes through coerce like any other.
        v = Variant(n.d);
    }
    // The address is asked for after the evaluation, as the code of the value may itself have
    // changed the variable.
    Variant* t = leafAddress(*target, x);
    if (!t) t = target->address(x);
    coerce(v, target->type);
    *t = std::move(v);
    return Flow::Normal;
}

template <Expr::Leaf L>
Flow AccumStmt<L>::exec(Exec& x) const {
    enter(x, pos);
    // The kind of variable is fixed by the template argument, so the slot is reached without any
    // test.
    Variant* t = L == Expr::Leaf::Local ? &x.frame->slots[target->leafSlot] : &x.globals->slots[target->leafSlot];
    const BaseType tb = targetBase;
    if (rightOp != Accum::None) {
        // Covers s := s + a * b with a float in s. With s = 1.5, a = 2, b = 3, q is 6 and s
        // becomes 7.5. rightOp is set only where both operands are leaves, so the peeked pointers
        // are used untested.
        if (double* d = const_cast<double*>(t->asFloat()); d && tb != BaseType::Integer) {
            // e is an operator on two leaves: its number as BinNode gives it.
            const auto& bin = static_cast<const BinBase&>(*accumRight);
            const Variant* pa = leafPeek(*bin.l, x);
            const Variant* pb = leafPeek(*bin.r, x);
            const std::int64_t* ia = pa->asInt();
            const std::int64_t* ib = pb->asInt();
            double q;
            std::int64_t k;
            // Two integers are combined exactly and then turned into a double; if that overflows,
            // the same operation is done in doubles.
            if (ia && ib && !intStepOverflows(rightOp, *ia, *ib, k)) {
                q = static_cast<double>(k);
            } else {
                const double* fa = ia ? nullptr : pa->asFloat();
                const double* fb = ib ? nullptr : pb->asFloat();
                if ((!ia && !fa) || (!ib && !fb)) return assign(x);
                const double p = ia ? static_cast<double>(*ia) : *fa, r = ib ? static_cast<double>(*ib) : *fb;
                q = rightOp == Accum::Add ? p + r : rightOp == Accum::Sub ? p - r : p * r;
            }
            *d = accum == Accum::Add ? *d + q : accum == Accum::Sub ? *d - q : *d * q;
            return Flow::Normal;
        }
    }
    // An Integer or Variant variable holding an integer. An overflow or a right side that is no
    // integer leaves it untouched and goes to assign.
    if (std::int64_t* a = t->asInt(); a && tb != BaseType::Float) {
        std::int64_t b, r;
        if (intOfExpr(*accumRight, x, b)) {
            const bool over = intStepOverflows(accum, *a, b, r);
            if (!over) {
                *a = r;
                return Flow::Normal;
            }
        }
    } else if (const double* d = t->asFloat(); d && tb != BaseType::Integer) {
        Num b;
        if (numOfExpr(*accumRight, x, b)) {
            const double q = b.asDouble();
            *const_cast<double*>(d) = accum == Accum::Add ? *d + q : accum == Accum::Sub ? *d - q : *d * q;
            return Flow::Normal;
        }
    }
    return assign(x);
}

// The definition lives in this source, so the kinds other sources use have to be instantiated
// here.
template struct AccumStmt<Expr::Leaf::Local>;
template struct AccumStmt<Expr::Leaf::Global>;

// The general assignment: anything the fast paths of exec did not take.
Flow AssignVarStmt::assign(Exec& x) const {
    const BaseType tb = target->type->base;
    // Fetches the address only when the value is complete, and converts before writing, so a
    // failed conversion leaves the variable as it was.
    auto store = [&](Variant v) {
        Variant* t = leafAddress(*target, x);
        if (!t) t = target->address(x);
        coerce(v, target->type);
        *t = std::move(v);
        return Flow::Normal;
    };
    if (tb != BaseType::Integer && tb != BaseType::Variant && tb != BaseType::Float) return store(value->eval(x));
    // Numbers are stored in place without a variant: pure values through
    // their number paths, anything else evaluated once.
    Num n;
    if (value->pure && (accum != Accum::None ? accumulated(x, n) : numOfExpr(*value, x, n)) &&
        storeNumber(*target, tb, n, x))
        return Flow::Normal;
    SpareVariant spare;
    Variant& v = spare.get();
    // Values that are not pure come here directly and are evaluated this once. Pure ones come here
    // only after their number path failed, where a repetition does no harm.
    if (value->evalNumOrValue(x, n, v)) {
        if (storeNumber(*target, tb, n, x)) return Flow::Normal;
        v = Variant(n.d);
    }
    return store(std::move(v));
}

Variant TextRoutineNode::eval(Exec& x) const {
    // The texts are looked at only after the other arguments, which are pure
    // (the compiler sees to it), so nothing can change them in between.
    switch (routine) {
    case TextRoutine::Length:
        if (const Variant* v = args[0]->peek(x))
            if (const std::string* t = v->asText()) return Variant(charCount(*t));
        break;
    case TextRoutine::Copy: {
        const Variant* v = args[0]->peek(x);
        if (!v || !v->asText()) break;
        // The break above comes before these are evaluated, so falling back to the general call
        // does not evaluate them twice.
        const std::int64_t i = intOf(*args[1], x), n = intOf(*args[2], x);
        return Variant(std::string(charSlice(*v->asText(), i, n)));
    }
    case TextRoutine::Pos: {
        const Variant* sub = args[0]->peek(x);
        const Variant* v = args[1]->peek(x);
        if (!sub || !v || !sub->asText() || !v->asText()) break;
        return Variant(charPos(*sub->asText(), *v->asText()));
    }
    case TextRoutine::None: break;
    }
    // Taken when a text cannot be looked at in place or the value is no text; the ordinary call
    // then does any conversion.
    return general->eval(x);
}

Flow AppendStmt::exec(Exec& x) const {
    enter(x, pos);
    // Up to four parts are held without heap memory.
    Variant values[4];
    std::vector<Variant> more;
    Variant* v = values;
    if (parts.size() > 4) {
        more.resize(parts.size());
        v = more.data();
    }
    // All parts are evaluated before the target is looked at. A part may call a routine that
    // changes the target, and may even contain the target's own text.
    for (std::size_t i = 0; i < parts.size(); ++i) v[i] = parts[i]->eval(x);
    Variant* t = target->address(x);
    if (std::string* text = t->asText()) {
        // The first pass checks the kinds and adds up the length without changing anything, so the
        // fallback below still starts from the old value.
        bool allText = true;
        std::size_t size = text->size();
        for (std::size_t i = 0; i < parts.size() && allText; ++i)
            if (const std::string* p = v[i].asText()) size += p->size();
            else allText = false;
        if (allText) {
            // Growing to at least twice the capacity keeps a loop that appends little by little
            // from copying the whole text each time: if 101 bytes are needed and 100 are there,
            // 200 are reserved.
            if (size > text->capacity()) text->reserve(std::max(size, text->capacity() * 2));
            for (std::size_t i = 0; i < parts.size(); ++i) text->append(*v[i].asText());
            return Flow::Normal;
        }
    }
    // Some part or the target is no text, so the general operator adds the parts from left to
    // right on a copy, and the target changes only after the conversion has succeeded.
    Variant acc = *t;
    for (std::size_t i = 0; i < parts.size(); ++i) acc = opAdd(acc, v[i]);
    coerce(acc, target->type);
    *target->address(x) = std::move(acc);
    return Flow::Normal;
}

Flow ExprStmt::exec(Exec& x) const {
    enter(x, pos);
    e->eval(x);
    return Flow::Normal;
}

Flow EmptyStmt::exec(Exec& x) const {
    enter(x, pos);
    return Flow::Normal;
}

Flow IfStmt::exec(Exec& x) const {
    enter(x, pos);
    // A condition known to be a comparison is tested directly, without the virtual call.
    if (isCmp ? cmp()->test(x) : cond->evalBool(x)) return then ? then->exec(x) : Flow::Normal;
    return otherwise ? otherwise->exec(x) : Flow::Normal;
}

Flow IfChainStmt::exec(Exec& x) const {
    for (const Branch& b : branches) {
        // Each branch has its own position, so an error in a later condition is reported there and
        // not at the first if.
        enter(x, b.pos);
        if (b.cond->evalBool(x)) return b.body ? b.body->exec(x) : Flow::Normal;
    }
    return otherwise ? otherwise->exec(x) : Flow::Normal;
}

Flow WhileStmt::exec(Exec& x) const {
    for (;;) {
        // The position is set again on each turn, because the body has moved it and an error in
        // the condition belongs to the loop's line.
        enter(x, pos);
        if (!(isCmp ? cmp()->test(x) : cond->evalBool(x))) return Flow::Normal;
        // Break ends here and is not passed on, Exit goes up to the routine, and Continue falls
        // through to the next turn. poll runs on each full turn, so a loop with an empty body
        // reaches it too.
        Flow f = body ? body->exec(x) : Flow::Normal;
        if (f == Flow::Break) return Flow::Normal;
        if (f == Flow::Exit) return f;
        poll(x);
    }
}

Flow RepeatStmt::exec(Exec& x) const {
    for (;;) {
        Flow f = body->exec(x);
        if (f == Flow::Break) return Flow::Normal;
        if (f == Flow::Exit) return f;
        // Continue in the body also arrives here, so the condition is still tested after it.
        enter(x, condPos);
        if (cond->evalBool(x)) return Flow::Normal;
        poll(x);
    }
}

Flow ForStmt::exec(Exec& x) const {
    enter(x, pos);
    // Both bounds are evaluated once, before the first turn; later changes to what they were made
    // from do not move the end.
    std::int64_t a = toInt(from->eval(x));
    std::int64_t b = toInt(to->eval(x));
    if (down ? a < b : a > b) return Flow::Normal;
    // Counts the steps in unsigned arithmetic, since the distance between two int64 values may not
    // fit an int64. For 1 to 3 the count is 2 and the body runs for n = 0, 1 and 2.
    std::uint64_t count = down ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                               : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
    std::int64_t i = a;
    Variant* slot = var->address(x);
    for (std::uint64_t n = 0;; ++n) {
        // The variable is written from i on each turn, so a change the body makes to it lasts only
        // until the next turn and does not alter the number of turns.
        if (slot) slot->setInt(i);
        else var->store(x, Variant(i));
        Flow f = body ? body->exec(x) : Flow::Normal;
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
        if (x.attention) x.attend();
        poll(x);
        // Tested before stepping, so i does not go past the end value. That keeps a loop up to the
        // largest int64 from overflowing and leaves the variable at the last value used.
        if (n == count) break;
        i = down ? i - 1 : i + 1;
    }
    return Flow::Normal;
}

Flow CaseStmt::exec(Exec& x) const {
    enter(x, pos);
    Variant v = sel->eval(x);
    // Labels are tried in the order written and the first match runs its branch alone. The
    // selector has been evaluated once, before any label.
    for (const CaseBranchR& br : branches)
        for (const RangeItem& r : br.labels) {
            bool hit;
            if (!r.high) {
                const Variant* p = r.low->peek(x);
                hit = p ? valuesEqual(v, *p) : valuesEqual(v, r.low->eval(x));
            } else {
                bool o1 = true, o2 = true;
                hit = compareValues(v, r.low->eval(x), o1) >= 0 && o1 && compareValues(v, r.high->eval(x), o2) <= 0 && o2;
            }
            if (hit) return br.body ? br.body->exec(x) : Flow::Normal;
        }
    return otherwise ? otherwise->exec(x) : Flow::Normal;
}

Flow WithStmt::exec(Exec& x) const {
    enter(x, pos);
    // Each object is evaluated once and kept in a temporary variable for the whole body. They are
    // stored in order, so a later one can build on an earlier one.
    for (const auto& [t, o] : temps) *t->address(x) = o->eval(x);
    return body ? body->exec(x) : Flow::Normal;
}

Flow TryExceptStmt::exec(Exec& x) const {
    enter(x, pos);
    // An error can come from any depth of calls, so frame, depth and the number of errors being
    // handled are noted here and restored before a handler runs.
    Frame* frame = x.frame;
    int depth = x.depth;
    std::size_t handlingDepth = x.handling.size();
    try {
        return body->exec(x);
    } catch (Terminated&) {
        // A stop of the script passes through: no except block can catch it.
        throw;
    } catch (...) {
        x.frame = frame;
        x.depth = depth;
        x.handling.resize(handlingDepth);
        // The error is copied into a local that lives as long as the handler, because the handling
        // entry points to it.
        RuntimeError err("");
        try {
            rethrowLocated(x);
        } catch (RuntimeError& e) {
            err = e;
        }
        for (const HandlerR& h : handlers) {
            if (!matches(x, err, h.cls)) continue;
            std::shared_ptr<ExceptionObject> obj;
            // The object is shared between the script's variable and the handling entry, so a
            // message changed in the handler is what a bare raise sends on.
            if (h.var) {
                obj = std::make_shared<ExceptionObject>(err.className, err.what());
                *h.var->address(x) = Variant::object(obj);
            }
            HandlingGuard g(x, &err, obj);
            return h.body ? h.body->exec(x) : Flow::Normal;
        }
        // Handlers were listed but none fits and there is no else part, so the error goes on
        // outward. It has been located already and keeps its first position.
        if (!handlers.empty() && !otherwise) throw err;
        HandlingGuard g(x, &err);
        // Also the way for a plain except block without listed handlers. If there is nothing to
        // run, the error ends here.
        return otherwise ? otherwise->exec(x) : Flow::Normal;
    }
}

Flow TryFinallyStmt::exec(Exec& x) const {
    enter(x, pos);
    Frame* frame = x.frame;
    int depth = x.depth;
    Flow f;
    try {
        f = body->exec(x);
    } catch (Terminated&) {
        // A stop ends the run, but what the script holds is still cleaned up.
        x.frame = frame;
        x.depth = depth;
        // The cleanup statements move x.pos; the place where the script was stopped is put back
        // after them.
        Pos where = x.pos;
        fin->exec(x);
        x.pos = where;
        throw;
    } catch (...) {
        x.frame = frame;
        x.depth = depth;
        Pos where = x.pos;
        try {
            // The error has to be located before the finally part runs, while x.pos still points
            // at the failing statement.
            rethrowLocated(x);
        } catch (RuntimeError& e) {
            RuntimeError saved = e;
            // The flow of the finally part is ignored here, so an exit in it does not make the
            // error disappear. An error raised inside it, however, takes the place of the first
            // one.
            fin->exec(x);
            x.pos = where;
            throw saved;
        }
    }
    // After a normal run the finally part has the last word: its own break or exit replaces the
    // body's, otherwise the body's flow goes on.
    Flow g = fin->exec(x);
    return g != Flow::Normal ? g : f;
}

Flow RaiseStmt::exec(Exec& x) const {
    enter(x, pos);
    if (!value) {
        if (x.handling.empty()) raiseError("raise без исключения вне блока except");
        const Exec::Handling& h = x.handling.back();
        // The handler named no object, so a copy of the error is thrown as it was, with position
        // and call chain.
        if (!h.object) throw RuntimeError(*h.error);
        // The object the handler named, with its message as the handler left it;
        // where it was raised first stays.
        RuntimeError e(h.object->message, h.object->className());
        e.pos = h.error->pos;
        e.unitName = h.error->unitName;
        e.callChain = h.error->callChain;
        e.located = h.error->located;
        throw e;
    }
    Variant v = value->eval(x);
    // An exception object gives its class and message. Any other value is turned into text and
    // raised with the default class, which is what raise 'text' does.
    if (auto* o = dynamic_cast<ExceptionObject*>(v.liveObject())) {
        RuntimeError e(o->message, o->className());
        locateError(x, e);
        throw e;
    }
    RuntimeError e(toText(v));
    locateError(x, e);
    throw e;
}

Flow FlowStmt::exec(Exec& x) const {
    enter(x, pos);
    return f;
}

template <BinOp Op>
Variant BinNode<Op>::eval(Exec& x) const {
    if constexpr (kArith) {
        Num n;
        // A pure operand pair may fail here and be evaluated again below. One that is not pure
        // goes through evalNumOrValue, which evaluates each side once and always completes the
        // result.
        if (pure && evalNum(x, n)) return n.isInt ? Variant(n.i) : Variant(n.d);
        if (!pure) {
            Variant ta;
            if (evalNumOrValue(x, n, ta)) return n.isInt ? Variant(n.i) : Variant(n.d);
            return ta;
        }
    }
    Variant ta, tb;
    const Variant* a = operandOf(*l, x, ta);
    const Variant* b = operandOf(*r, x, tb);
    if constexpr (kArith) {
        Num p, q;
        if (numOf(*a, p) && numOf(*b, q)) {
            // Two integers give an integer except for "/", where 7 / 2 gives 3.5. An overflow
            // leaves this block and is settled by the general operator.
            if (Op != BinOp::Div && p.isInt && q.isInt) {
                std::int64_t res;
                bool over = intStepOverflows(Op, p.i, q.i, res);
                if (!over) return Variant(res);
            } else if (!(p.isInt && q.isInt) || Op == BinOp::Div) {
                double u = p.asDouble(), v = q.asDouble();
                if (Op == BinOp::Add) return Variant(u + v);
                if (Op == BinOp::Sub) return Variant(u - v);
                if (Op == BinOp::Mul) return Variant(u * v);
                // A zero divisor is not handled here; it reaches opDiv below.
                if (v != 0) return Variant(u / v);
            }
        }
    }
    switch (Op) {
    case BinOp::Add: return opAdd(*a, *b);
    case BinOp::Sub: return opSub(*a, *b);
    case BinOp::Mul: return opMul(*a, *b);
    case BinOp::Div: return opDiv(*a, *b);
    case BinOp::IntDiv: return opIntDiv(*a, *b);
    case BinOp::Mod: return opMod(*a, *b);
    case BinOp::Shl: return opShl(*a, *b);
    case BinOp::Shr: return opShr(*a, *b);
    case BinOp::Xor: return opXor(*a, *b);
    }
    return Variant();
}

// Each operand evaluated once, left then right: numbers are combined as
// the fast paths do (integers exact, overflow and "/" giving floats), anything
// else goes through the general operator with the operands' values.
template <BinOp Op>
bool BinNode<Op>::evalNumOrValue(Exec& x, Num& out, Variant& value) const {
    if constexpr (kArith) {
        if (pure) {
            if (evalNum(x, out)) return true;
            value = eval(x);
            return numOf(value, out);
        }
        Num a, b;
        SpareVariant spareA, spareB;
        Variant& va = spareA.get();
        Variant& vb = spareB.get();
        const Variant* pa = leafPeek(*l, x);
        const bool na = pa ? numOf(*pa, a) : l->evalNumOrValue(x, a, va);
        const Variant* pb = leafPeek(*r, x);
        const bool nb = pb ? numOf(*pb, b) : r->evalNumOrValue(x, b, vb);
        if (na && nb) {
            // An integer result that overflows falls through to the calculation in doubles just
            // below.
            if (Op != BinOp::Div && a.isInt && b.isInt) {
                bool over = intStepOverflows(Op, a.i, b.i, out.i);
                if (!over) {
                    out.isInt = true;
                    return true;
                }
            }
            const double p = a.asDouble(), q = b.asDouble();
            if (!(Op == BinOp::Div && q == 0)) {
                out.isInt = false;
                out.d = Op == BinOp::Add ? p + q : Op == BinOp::Sub ? p - q : Op == BinOp::Mul ? p * q : p / q;
                return true;
            }
        }
        // The general operator, with the operands' values as variants.
        auto valueOf = [](const Variant* p, bool isNum, const Num& n, Variant& v) -> const Variant& {
            // Picks up an operand where it was left: in the variable it was peeked from, as a
            // number that first has to become a variant, or already as a value. Reached when an
            // operand is no number, or for a division by zero.
            if (p) return *p;
            if (isNum && v.isUnassigned()) v = n.isInt ? Variant(n.i) : Variant(n.d);
            return v;
        };
        const Variant& A = valueOf(pa, na, a, va);
        const Variant& B = valueOf(pb, nb, b, vb);
        switch (Op) {
        case BinOp::Add: value = opAdd(A, B); break;
        case BinOp::Sub: value = opSub(A, B); break;
        case BinOp::Mul: value = opMul(A, B); break;
        default: value = opDiv(A, B); break;
        }
        return numOf(value, out);
    } else {
        value = eval(x);
        return numOf(value, out);
    }
}

// The template bodies are in this source, so every operator the compiler makes nodes for needs its
// line here; without it the program does not link.
template struct BinNode<BinOp::Add>;
template struct BinNode<BinOp::Sub>;
template struct BinNode<BinOp::Mul>;
template struct BinNode<BinOp::Div>;
template struct BinNode<BinOp::IntDiv>;
template struct BinNode<BinOp::Mod>;
template struct BinNode<BinOp::Shl>;
template struct BinNode<BinOp::Shr>;
template struct BinNode<BinOp::Xor>;

Variant runRoutine(Exec& x, const Function& f, std::vector<Variant>& args) {
    // A nested routine needs the frame of the routine around it, and a call from outside has none
    // to offer.
    if (f.level > 1) raiseError("Вложенную процедуру " + f.name + " нельзя вызвать извне");
    if (args.size() > f.params.size()) raiseError("Слишком много параметров при вызове " + f.name);
    // Arguments may be missing only where the declaration gives defaults, which invokeRoutine
    // fills in. By-reference parameters change the caller's `args` directly.
    if (args.size() < f.required()) raiseError("Недостаточно параметров при вызове " + f.name);
    return invokeRoutine(x, f, 0, ArgSource{nullptr, &args});
}

} // namespace qx::script::rt
