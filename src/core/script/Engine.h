#pragma once

// The executable form of a compiled script: a tree of nodes whose names were
// resolved to slots, registry entries or routines when the script was
// compiled, so nothing is looked up by name while it runs. Internal to the
// engine; hosts use Script and Expression.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Registry.h"
#include "core/script/Parser.h"
#include "core/script/ScriptError.h"
#include "core/script/Types.h"

namespace qx::script {
class Script;
class ExceptionObject;
struct Resolver;
}

namespace qx::script::rt {

struct Function;
struct Program;
struct Scope;

// The nodes of a compiled program come from one pool that the program owns,
// taken in large blocks while it is compiled and given back with it, instead
// of one heap block per node. Nodes made while no pool is active (see
// NodePoolScope) come from the heap; each node knows where it came from (see
// NodeOwner), so a pool node carries no header of its own.
//
// The pool also keeps the static types of its nodes (one copy of each) and
// the leaves shared by every place that reads the same variable, which it
// ends with itself.
struct Expr;
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool();
    void* take(std::size_t bytes);
    const Type* intern(const Type& t);
    void keepShared(Expr* leaf) { shared_.push_back(leaf); }

private:
    std::vector<char*> blocks_;
    char* at_ = nullptr;
    std::size_t left_ = 0;
    std::vector<std::unique_ptr<const Type>> types_;
    std::unordered_multimap<std::size_t, const Type*> typeIndex_;
    const Type* recent_[4] = {};
    std::size_t nextRecent_ = 0;
    const Type* lookup(const Type& t);
    std::vector<Expr*> shared_;
};

// The pool of the nodes this thread makes now; nullptr: the heap.
inline thread_local NodePool* tNodePool = nullptr;

// Makes `pool` the one new nodes of this thread come from, for its lifetime.
class NodePoolScope {
public:
    explicit NodePoolScope(NodePool* pool);
    ~NodePoolScope();
    NodePoolScope(const NodePoolScope&) = delete;
    NodePoolScope& operator=(const NodePoolScope&) = delete;

private:
    NodePool* saved_;
};

void* allocPoolNode(std::size_t bytes);
// Gives back a node whose constructor raised (its memory only).
void freePoolNode(void* p) noexcept;

// Where a node's memory came from. A node is made right after its memory is
// taken, on the same thread, so its constructor reads the pool still active.
// Shared leaves are owned by their pool alone: deleting one through any of
// the places that hold it does nothing.
enum class NodeOwner : std::uint8_t { Heap, Pool, Shared };
inline NodeOwner newNodeOwner() { return tNodePool ? NodeOwner::Pool : NodeOwner::Heap; }

struct Frame {
    Variant* slots = nullptr;
    Variant** refs = nullptr;   // addresses of the arguments passed by reference
    Frame* up = nullptr;        // frame of the enclosing routine
    const Function* fn = nullptr;  // nullptr for the main block
};

// The value stack of a run: frames take slots from it and give them back in
// reverse order. Chunks never move, so addresses of slots stay valid.
class SlotStack {
public:
    struct Mark {
        std::size_t chunk = 0;
        std::size_t top = 0;
    };
    Mark mark() const { return {chunk_, top_}; }
    Variant* alloc(std::size_t n) {
        if (top_ + n <= cap_) {
            Variant* p = base_ + top_;
            top_ += n;
            return p;
        }
        return allocSlow(n);
    }
    // Texts, objects and arrays must not outlive their frame (an object a
    // local held is freed when the routine ends); plain values are left for
    // the next frame, which resets its slots on entry.
    [[gnu::always_inline]] void release(Mark m) {
        if (m.chunk == chunk_ && base_) {
            Variant* d = base_;
            for (std::size_t i = m.top; i < top_; ++i)
                if (d[i].holdsResource()) d[i] = Variant();
            top_ = m.top;
            return;
        }
        releaseSlow(m);
    }

private:
    Variant* allocSlow(std::size_t n);
    void releaseSlow(Mark m);
    struct Chunk {
        std::unique_ptr<Variant[]> data;
        std::size_t size = 0;
    };
    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0;
    std::size_t top_ = 0;
    // The current chunk's storage and size, so the common case reads no vector.
    Variant* base_ = nullptr;
    std::size_t cap_ = 0;
};

enum class Flow { Normal, Break, Continue, Exit };

struct Exec {
    Script* script = nullptr;
    const Program* program = nullptr;
    Frame* frame = nullptr;
    Frame* globals = nullptr;
    Pos pos;
    int depth = 0;
    const char* stackBase = nullptr;
    bool attention = false;  // a line hook or a termination wants to be seen
    // Stops and the time limit are looked at every kPollEvery loop turns and
    // calls: one decrement on the hot path.
    static constexpr int kPollEvery = 1024;
    int ticks = kPollEvery;
    const std::atomic<unsigned>* stopRequests = nullptr;  // the script's count of stop requests
    unsigned stopSeen = 0;    // requests already acted on (finally blocks of a stop run on)
    bool hasDeadline = false;
    bool deadlinePassed = false;
    std::chrono::steady_clock::time_point deadline;
    SlotStack stack;
    // Exceptions whose except part runs now, with the object an "on E:" handler
    // names (a bare raise raises that object, with what the handler changed).
    struct Handling {
        const RuntimeError* error = nullptr;
        std::shared_ptr<ExceptionObject> object;
    };
    std::vector<Handling> handling;
    // Argument lists of host calls, kept from call to call so that a call
    // does not allocate one; calls nest (an argument may call the host too),
    // so there is one list per depth. Each list has its own block, so it stays
    // where it is while deeper ones are added; an empty outer vector takes no
    // memory, so a run that calls no host function allocates nothing here.
    std::vector<std::unique_ptr<std::vector<Variant>>> hostArgLists;
    std::size_t hostArgDepth = 0;

    void attend();  // Script.cpp
    void checkStop();  // Script.cpp: raises Terminated when a stop or the time limit came
};

inline void enter(Exec& x, const Pos& p) {
    x.pos = p;
    if (x.attention) x.attend();
}

// At loop back-edges and calls.
inline void poll(Exec& x) {
    if (--x.ticks <= 0) x.checkStop();
}

// A variant for a value that is mostly left unassigned (a call or an
// operator gave a number instead): destroyed only when it holds something,
// so the paths that give numbers make no call for it.
class SpareVariant {
public:
    SpareVariant() { new (buf_) Variant(); }
    ~SpareVariant() {
        if (!get().isUnassigned()) get().~Variant();
    }
    SpareVariant(const SpareVariant&) = delete;
    SpareVariant& operator=(const SpareVariant&) = delete;
    Variant& get() { return *std::launder(reinterpret_cast<Variant*>(buf_)); }

private:
    alignas(Variant) unsigned char buf_[sizeof(Variant)];
};

// A number as the fast paths of arithmetic carry it: an integer or a float.
struct Num {
    bool isInt = true;
    std::int64_t i = 0;
    double d = 0;
    double asDouble() const { return isInt ? static_cast<double>(i) : d; }
};

inline bool numOf(const Variant& v, Num& out) {
    if (const std::int64_t* p = v.asInt()) {
        out.isInt = true;
        out.i = *p;
        return true;
    }
    if (const double* f = v.asFloat()) {
        out.isInt = false;
        out.d = *f;
        return true;
    }
    return false;
}

// Stores a float into a variable without rebuilding the variant when it holds one already.
inline void setFloat(Variant& v, double d) {
    if (const double* p = v.asFloat()) *const_cast<double*>(p) = d;
    else v = Variant(d);
}

// The static type of a compiled node, kept out of the node: a node points
// at it instead of holding a whole Type (names, bounds, element), so the
// nodes of a large script take a fraction of the room. The built-in types
// without a name are one constant each; the others are kept once by the
// pool of the nodes (by the process for nodes made outside a pool).
class NodeType {
public:
    NodeType() : t_(builtin(BaseType::Variant)) {}
    NodeType(const Type& t) { set(t); }  // NOLINT: a node's type is set from a Type
    NodeType& operator=(const Type& t) {
        set(t);
        return *this;
    }
    operator const Type&() const { return *t_; }  // NOLINT: read as a Type
    const Type& get() const { return *t_; }
    const Type* operator->() const { return t_; }

private:
    static const Type* builtin(BaseType base);
    static const Type* kept(const Type& t);
    void set(const Type& t) {
        if (t.name.empty() && t.className.empty() && t.bounds.empty() && !t.element && !t.openArray) t_ = builtin(t.base);
        else t_ = kept(t);
    }
    const Type* t_;
};

struct Expr {
    static void* operator new(std::size_t bytes) { return allocPoolNode(bytes); }
    static void operator delete(void* p) noexcept { freePoolNode(p); }
    static void operator delete(Expr* p, std::destroying_delete_t) noexcept {
        const NodeOwner owner = p->owner;
        if (owner == NodeOwner::Shared) return;
        p->~Expr();
        if (owner == NodeOwner::Heap) ::operator delete(p);
    }
    // Most expressions raise nothing of their own (an error is located at its
    // statement): only the nodes that call into the host or raise with a
    // column of their own carry a `pos`; here it takes no room.
    struct NoPos {
        NoPos& operator=(const Pos&) { return *this; }
    };
    [[no_unique_address]] NoPos pos;
    NodeType type;  // static type; Variant when not known
    // Variables of the routine or the main block and constants say what they
    // are, so the arithmetic, comparison and assignment fast paths read them
    // in place instead of through a virtual call.
    enum class Leaf : std::uint8_t { None, Const, Local, Global };
    Leaf leaf = Leaf::None;
    NodeOwner owner = newNodeOwner();
    // Variables, constants and arithmetic of them, which may be evaluated
    // again without harm (see evalInt and evalNum).
    bool pure = false;
    int leafSlot = 0;
    virtual ~Expr() = default;
    virtual Variant eval(Exec& x) const = 0;
    // The stored value itself, without a copy (variables and constants).
    virtual const Variant* peek(Exec&) const { return nullptr; }
    // Stores a number where that needs no conversion beyond integer to
    // float; false when the general store must do it (nothing changed then).
    virtual bool storeNum(Exec&, const Num&) const { return false; }
    // Storage that stays put during a call (variables); nullptr otherwise.
    virtual Variant* address(Exec&) const { return nullptr; }
    virtual bool assignable() const { return false; }
    virtual void store(Exec& x, Variant v) const;
    virtual bool evalBool(Exec& x) const;
    // For nodes marked `pure` (variables, constants and arithmetic of them,
    // which may be evaluated again without harm): the value when it is an
    // integer, false otherwise (the caller then uses eval).
    virtual bool evalInt(Exec&, std::int64_t&) const { return false; }
    // For `pure` nodes: the value when it is an integer or a float, without
    // making a variant; false otherwise (the caller then uses eval).
    virtual bool evalNum(Exec&, Num&) const { return false; }
    // Evaluates once: true with the number when the value is an integer or a
    // float (`value` may then stay unassigned), else false with the value in
    // `value`. Calls and arithmetic over them give their numbers without
    // making a variant.
    virtual bool evalNumOrValue(Exec& x, Num& out, Variant& value) const {
        value = eval(x);
        return numOf(value, out);
    }
    // True for an operator whose operands are all constants: the compiler
    // evaluates it once and keeps the value.
    virtual bool constOperands() const { return false; }
    // The routine named when this expression is a bare procedure name (event binding).
    virtual const Function* routine() const { return nullptr; }
};
using ExprP = std::unique_ptr<Expr>;

// The children of a node when their number is fixed once it is compiled:
// kept in the node's pool beside the nodes (on the heap for a node outside
// a pool) instead of a vector of its own.
class ExprList {
public:
    ExprList() = default;
    explicit ExprList(std::vector<ExprP>&& items);
    ExprList(ExprList&& o) noexcept : data_(o.data_), size_(o.size_), heap_(o.heap_) { o.data_ = nullptr, o.size_ = 0; }
    ExprList& operator=(ExprList&& o) noexcept {
        if (this != &o) {
            clear();
            data_ = o.data_, size_ = o.size_, heap_ = o.heap_;
            o.data_ = nullptr, o.size_ = 0;
        }
        return *this;
    }
    ~ExprList() { clear(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const ExprP& operator[](std::size_t i) const { return data_[i]; }
    const ExprP* begin() const { return data_; }
    const ExprP* end() const { return data_ + size_; }

private:
    void clear() noexcept;
    ExprP* data_ = nullptr;
    std::uint32_t size_ = 0;
    bool heap_ = false;
};

// The storage of a variable leaf, nullptr for anything else.
[[gnu::always_inline]] inline Variant* leafAddress(const Expr& e, Exec& x) {
    switch (e.leaf) {
    case Expr::Leaf::Local: return &x.frame->slots[e.leafSlot];
    case Expr::Leaf::Global: return &x.globals->slots[e.leafSlot];
    default: return nullptr;
    }
}

struct ConstNode : Expr {
    Variant value;
    explicit ConstNode(Variant v) : value(std::move(v)) {
        pure = true;
        leaf = Leaf::Const;
    }
    bool evalInt(Exec&, std::int64_t& out) const override {
        if (const std::int64_t* p = value.asInt()) {
            out = *p;
            return true;
        }
        return false;
    }
    bool evalNum(Exec&, Num& out) const override { return numOf(value, out); }
    bool evalNumOrValue(Exec&, Num& out, Variant& v) const override {
        if (numOf(value, out)) return true;
        v = value;
        return false;
    }
    Variant eval(Exec&) const override { return value; }
    const Variant* peek(Exec&) const override { return &value; }
};

// The value of a constant leaf.
[[gnu::always_inline]] inline const Variant* constLeafValue(const Expr& e) {
    return &static_cast<const ConstNode&>(e).value;
}

// The value of a leaf in place, nullptr for anything else.
[[gnu::always_inline]] inline const Variant* leafPeek(const Expr& e, Exec& x) {
    if (e.leaf == Expr::Leaf::Const) return constLeafValue(e);
    return leafAddress(e, x);
}

// evalNum of a pure node, leaves read in place.
[[gnu::always_inline]] inline bool numOfExpr(const Expr& e, Exec& x, Num& out) {
    if (const Variant* v = leafPeek(e, x)) return numOf(*v, out);
    return e.evalNum(x, out);
}

// evalInt of a pure node, leaves read in place.
[[gnu::always_inline]] inline bool intOfExpr(const Expr& e, Exec& x, std::int64_t& out) {
    if (const Variant* v = leafPeek(e, x)) {
        if (const std::int64_t* p = v->asInt()) {
            out = *p;
            return true;
        }
        return false;
    }
    return e.evalInt(x, out);
}

struct Stmt {
    static void* operator new(std::size_t bytes) { return allocPoolNode(bytes); }
    static void operator delete(void* p) noexcept { freePoolNode(p); }
    static void operator delete(Stmt* p, std::destroying_delete_t) noexcept {
        const NodeOwner owner = p->owner;
        p->~Stmt();
        if (owner == NodeOwner::Heap) ::operator delete(p);
    }
    Pos pos;
    NodeOwner owner = newNodeOwner();
    virtual ~Stmt() = default;
    virtual Flow exec(Exec& x) const = 0;
};
using StmtP = std::unique_ptr<Stmt>;

struct ParamSlot {
    std::string name;
    Param::Mode mode = Param::Mode::Value;
    Type type;
    bool hasDefault = false;
    Variant defaultValue;
    int index = 0;  // slot, or ref index for var/out
    bool byRef() const { return mode == Param::Mode::Var || mode == Param::Mode::Out; }
};

struct Function {
    std::string name;
    std::string upper;
    int level = 1;
    int unit = 0;
    bool isFunction = false;
    std::vector<ParamSlot> params;
    Type resultType;
    int resultSlot = -1;
    int slotCount = 0;
    int refCount = 0;
    std::vector<std::pair<int, Type>> inits;  // locals (and the result) with non-Variant start values
    std::vector<int> resets;  // the other slots that are not value parameters: Unassigned on entry
    // `inits` sorted for a call: Integer and Float slots start at 0, the
    // others (indexes into `inits`) at their type's initial value.
    std::vector<int> intInits, floatInits;
    std::vector<std::size_t> typedInits;
    StmtP body;
    Pos pos;
    Scope* scope = nullptr;
    bool defined = false;  // a body was given (not only forward)
    std::size_t required() const {
        std::size_t n = params.size();
        while (n > 0 && params[n - 1].hasDefault) --n;
        return n;
    }
};

// What a name stands for while compiling.
struct Sym {
    enum class Kind { Var, Ref, Const, Func, Type } kind = Kind::Var;
    int level = 0;
    int index = 0;
    Type type;
    Variant value;
    Function* fn = nullptr;
};

struct Scope {
    Scope* outer = nullptr;
    Function* fn = nullptr;   // nullptr at unit level
    int level = 0;
    int unit = 0;
    std::unordered_map<std::string, Sym> names;
    std::vector<Scope*> imports;  // unit level: scopes of the used units
};

struct Program {
    // First, so that it outlives the nodes below that it holds.
    std::unique_ptr<NodePool> pool = std::make_unique<NodePool>();
    std::vector<std::string> unitNames;  // by Pos::unit; [0] is the script itself ("")
    std::vector<std::string> texts;      // source of each unit, same order
    // The script's own text is not kept twice: while the script holds the
    // text it was compiled from, texts[0] stays empty and the script's text
    // stands for it (see Script::setText).
    bool textHeldByScript = false;
    std::vector<std::unique_ptr<Function>> functions;
    std::vector<std::unique_ptr<Scope>> scopes;
    std::vector<StmtP> inits;  // main blocks of the used units, run first
    StmtP main;
    int globalCount = 0;
    std::vector<std::pair<int, Type>> globalInits;
    // By unit, a flag per line: a statement starts there.
    std::vector<std::vector<bool>> executableLines;
    bool executable(std::size_t unit, int line) const {
        return unit < executableLines.size() && line >= 0 && static_cast<std::size_t>(line) < executableLines[unit].size() &&
               executableLines[unit][static_cast<std::size_t>(line)];
    }
    std::uint64_t generation = 0;
    Scope* mainScope = nullptr;
    ExprP expression;  // expression mode: the one expression
    Pos expressionPos;
};

// The run under way in this thread (host functions that need the script).
Exec* currentExec();
void setCurrentExec(Exec* x);

// Gives an error its position and unit (when it has none yet).
void locateError(const Exec& x, RuntimeError& e);
// Converts whatever is in flight (inside a catch block) into a located
// RuntimeError; Terminated passes unchanged.
[[noreturn]] void rethrowLocated(Exec& x);

// Compiles the script text and its used units (asked for through the
// script's unit handler unless `texts` already holds them, the script's own
// first). The program takes the texts (they are moved out of `texts`; the
// program's `texts` hold them, with the units read); `unitNames` gets the
// names of all units. Raises CompileError.
std::shared_ptr<Program> compileProgram(Script& script, Syntax syntax, std::vector<std::string>& unitNames,
                                        std::vector<std::string>& texts, bool haveUnits);
std::shared_ptr<Program> compileExpression(Script& script, std::string_view text,
                                           std::shared_ptr<const qx::script::Resolver> resolver, bool bracketed);
// Debugger: an expression or statements in the scope of a routine (nullptr:
// the main block); the nodes are kept by the caller.
ExprP compileInScope(Script& script, Program& program, const Function* fn, std::string_view text);
StmtP compileStatementsInScope(Script& script, Program& program, const Function* fn, std::string_view text);

// Compiles `ast` (and the used units it names) into a program; units are
// asked for through `getUnit`. Raises CompileError.
struct CompileOptions {
    bool expressionMode = false;  // unknown names go to the resolver
};

} // namespace qx::script::rt
