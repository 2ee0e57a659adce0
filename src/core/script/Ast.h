#pragma once

// The syntax tree of a script, shared by every front end: a syntax is a parser
// that builds this tree, and the compiler turns the tree into the executable
// form. Names are kept as written plus folded.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/ScriptError.h"

namespace qx::script::ast {

// The nodes of a syntax tree come from one arena per parsed text: taken in
// large blocks as the parser makes them and given back all at once with the
// tree, instead of one heap block per node. A node made while no arena is
// active (see ArenaScope) comes from the heap as usual; each node knows where
// it came from, so deleting works either way.
//
// The arena also ends its nodes: freeing the arena destroys every node still
// there in one pass over its blocks, in the order they were made. Owning
// pointers between nodes (ExprPtr, StmtPtr, FuncPtr) leave arena nodes alone,
// so a large tree is not taken apart node by node through its links.
class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena();

    void* take(std::size_t bytes);

    // A place in the arena, and giving back all taken after it: the nodes
    // there are ended and their room is used again by the next nodes.
    struct Mark {
        std::size_t block = 0;
        std::size_t used = 0;
    };
    Mark mark() const;
    void release(Mark m);

private:
    struct Block {
        char* data;
        std::size_t size;
        std::size_t used;  // bytes handed out; 0 in the spare blocks after the current one
    };
    static void endNodes(const Block& b, std::size_t from);
    std::vector<Block> blocks_;
    std::size_t current_ = 0;  // the block nodes are taken from
    char* at_ = nullptr;
    std::size_t left_ = 0;
};

// Makes `arena` the one new nodes of this thread come from, for its lifetime.
class ArenaScope {
public:
    explicit ArenaScope(NodeArena* arena);
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    NodeArena* saved_;
};

void* allocNode(std::size_t bytes);
void freeNode(void* p) noexcept;

// The base of the node types of the tree: their allocation, and a virtual
// destructor so that the arena can end each node whatever its type.
struct ArenaNode {
    static void* operator new(std::size_t bytes) { return allocNode(bytes); }
    static void operator delete(void* p) noexcept { freeNode(p); }
    ArenaNode() noexcept;
    ArenaNode(const ArenaNode&) = delete;
    ArenaNode& operator=(const ArenaNode&) = delete;
    virtual ~ArenaNode();
};

// True for a node that lives in an arena (its arena ends it).
bool inArena(const ArenaNode* node) noexcept;

// Deletes heap nodes; arena nodes are left to their arena.
struct NodeDelete {
    NodeDelete() = default;
    template <class T>
    NodeDelete(std::default_delete<T>) noexcept {}  // NOLINT: taken from make_unique's pointers
    void operator()(ArenaNode* p) const noexcept {
        if (p && !inArena(p)) delete p;
    }
};

struct Name {
    std::string text;   // as written
    std::string upper;  // folded
    Pos pos;
};

// ---- types as written in declarations

struct TypeSpec {
    enum class Form { Named, StaticArray, DynamicArray, OpenArray };
    Form form = Form::Named;
    Name name;                        // Named: the type's name ("" = Variant)
    struct Range { std::int64_t low = 0, high = -1; };
    std::vector<Range> ranges;        // StaticArray
    std::shared_ptr<TypeSpec> element;  // arrays; nullptr = Variant
    Pos pos;
};

// ---- expressions

struct Expr;
using ExprPtr = std::unique_ptr<Expr, NodeDelete>;

enum class ExprKind : std::uint8_t {
    Literal,   // value
    Ident,     // name
    Bracketed, // name (expression mode: a [bracketed] name)
    Member,    // left.name
    Call,      // left(args) - also a call of a name without parentheses is an Ident
    Index,     // left[args]
    Unary,     // op left
    Binary,    // left op right
    SetCtor,   // [items] where an item may be a range (left..right in a Binary ".." node)
    Inherited, // not supported; kept for messages
    AddressOf, // @name
};

struct Expr : ArenaNode {
    ExprKind kind;
    bool parens = false;        // Call written with parentheses
    Pos pos;
    Variant value;              // Literal
    Name name;                  // Ident, Bracketed, Member
    std::string_view op;        // Unary/Binary: folded operator ("+", "DIV", "AND", ".."), of a fixed set
    ExprPtr left, right;
    std::vector<ExprPtr> args;  // Call, Index, SetCtor

    explicit Expr(ExprKind k, Pos p) : kind(k), pos(p) {}
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // Long operator chains nest deeply on the left: the tree is taken apart
    // without recursion, so freeing it never runs out of stack. The children
    // wait on one list per thread, kept from tree to tree, and the outermost
    // destructor frees them one by one (each adds its own children).
    ~Expr() override {
        if ((!left && !right && args.empty()) || inArena(this)) return;
        thread_local std::vector<ExprPtr> pending;
        thread_local bool walking = false;
        if (left) pending.push_back(std::move(left));
        if (right) pending.push_back(std::move(right));
        for (ExprPtr& a : args)
            if (a) pending.push_back(std::move(a));
        args.clear();
        if (walking) return;
        walking = true;
        while (!pending.empty()) {
            ExprPtr e = std::move(pending.back());
            pending.pop_back();
            e.reset();
        }
        if (pending.capacity() > 4096) pending.shrink_to_fit();  // a large tree's list is not kept
        walking = false;
    }
};

// ---- statements

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt, NodeDelete>;

enum class StmtKind : std::uint8_t {
    Empty, Compound, Assign, Call, If, Case, For, While, Repeat, With,
    TryExcept, TryFinally, Raise, Exit, Break, Continue,
};

struct CaseBranch {
    std::vector<ExprPtr> labels;  // a label may be a Binary ".." range
    StmtPtr body;
};

struct ExceptHandler {
    Name var;            // "" when "on Exception do" without a name
    Name className;
    StmtPtr body;
};

struct Stmt : ArenaNode {
    StmtKind kind;
    bool downto = false;                   // For
    bool hasHandlerElse = false;           // "else" after the on-handlers (its statements in handlerBody)
    Pos pos;
    ExprPtr target;            // Assign: target; For: loop variable; Case/If/While/Repeat: expression
    ExprPtr value;             // Assign: value; For: start; Exit: result; Raise: object
    ExprPtr limit;             // For: limit
    std::vector<StmtPtr> body; // Compound, Repeat, Try bodies
    StmtPtr then, otherwise;   // If; For/While/With body in `then`; Case else in `otherwise`
    std::vector<CaseBranch> branches;
    std::vector<ExprPtr> withObjects;
    std::vector<StmtPtr> handlerBody;      // TryExcept without "on": the except part; TryFinally: the finally part
    std::vector<ExceptHandler> handlers;   // TryExcept with "on" clauses

    explicit Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // A chain of "else if" is as long as the script makes it: freed without
    // recursion, through one list per thread as expressions are.
    ~Stmt() override {
        if (inArena(this)) return;
        thread_local std::vector<StmtPtr> pending;
        thread_local bool walking = false;
        if (then) pending.push_back(std::move(then));
        if (otherwise) pending.push_back(std::move(otherwise));
        for (StmtPtr& b : body)
            if (b) pending.push_back(std::move(b));
        for (StmtPtr& b : handlerBody)
            if (b) pending.push_back(std::move(b));
        for (CaseBranch& br : branches)
            if (br.body) pending.push_back(std::move(br.body));
        for (ExceptHandler& h : handlers)
            if (h.body) pending.push_back(std::move(h.body));
        if (walking) return;
        walking = true;
        while (!pending.empty()) {
            StmtPtr s = std::move(pending.back());
            pending.pop_back();
            s.reset();
        }
        if (pending.capacity() > 4096) pending.shrink_to_fit();  // a large tree's list is not kept
        walking = false;
    }
};

// ---- declarations

struct VarDecl {
    std::vector<Name> names;
    std::shared_ptr<TypeSpec> type;  // nullptr = Variant
    ExprPtr init;
    Pos pos;
};

struct ConstDecl {
    Name name;
    std::shared_ptr<TypeSpec> type;
    ExprPtr value;
    Pos pos;
};

struct TypeDecl {
    Name name;
    std::shared_ptr<TypeSpec> type;
    std::vector<Name> enumLiterals;  // type T = (a, b, c)
};

enum class ParamMode { Value, Const, Var, Out };

struct ParamDecl {
    std::vector<Name> names;
    ParamMode mode = ParamMode::Value;
    std::shared_ptr<TypeSpec> type;  // nullptr = Variant (untyped)
    ExprPtr defaultValue;
};

struct FuncDecl;
using FuncPtr = std::unique_ptr<FuncDecl, NodeDelete>;

struct Block {
    std::vector<VarDecl> vars;
    std::vector<ConstDecl> consts;
    std::vector<TypeDecl> types;
    std::vector<FuncPtr> funcs;
    // Declarations in their written order: 'v' var, 'c' const, 't' type, 'f' function
    // with the index into the lists above.
    std::vector<std::pair<char, std::size_t>> order;
};

struct FuncDecl : ArenaNode {
    Name name;
    bool isFunction = false;
    std::vector<ParamDecl> params;
    std::shared_ptr<TypeSpec> result;  // functions; nullptr = Variant
    bool forward = false;
    Block locals;
    StmtPtr body;  // Compound
    Pos pos;
    Pos endPos;
};

struct Program {
    // First, so that it outlives the pointers to its nodes below; its nodes
    // are ended with it.
    std::unique_ptr<NodeArena> arena;
    std::string unitName;      // "" for the main script
    std::vector<Name> uses;
    Block decls;
    StmtPtr main;              // nullptr for a unit without a main block
    Pos endPos;
};

} // namespace qx::script::ast
