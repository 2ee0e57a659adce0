#pragma once

// The nodes of the executable tree that the compiler builds and the run
// evaluates (engine-internal). Their evaluation is in Runtime.cpp; the
// compiler (Compiler.cpp) only makes them.

#include <memory>
#include <string>
#include <vector>

#include "core/script/Expression.h"
#include "core/script/Nodes.h"
#include "core/script/ScriptObjects.h"

namespace qx::script::rt {

// ---------------------------------------------------------------- operators

enum class BinOp { Add, Sub, Mul, Div, IntDiv, Mod, Shl, Shr, Xor };

// The operands of a binary operator, whatever the operator.
struct BinBase : Expr {
    ExprP l, r;
    BinBase(ExprP a, ExprP b) : l(std::move(a)), r(std::move(b)) {}
};

template <BinOp Op>
struct BinNode : BinBase {
    static constexpr bool kArith = Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul || Op == BinOp::Div;
    BinNode(ExprP a, ExprP b) : BinBase(std::move(a), std::move(b)) { pure = kArith && l->pure && r->pure; }
    bool constOperands() const override { return l->leaf == Leaf::Const && r->leaf == Leaf::Const; }
    // Integers and floats without variants: integers stay exact (a result
    // that overflows becomes a float, as in the general operators), "/" and
    // any float operand give a float. Anything else goes the general way.
    bool evalNum(Exec& x, Num& out) const override {
        if constexpr (kArith) {
            // Leaves are read where they are; pure operands cannot change
            // them, so both may be looked at first.
            const Variant* pa = leafPeek(*l, x);
            const Variant* pb = leafPeek(*r, x);
            Num a, b;
            if (pa && pb) {
                // Two leaves: their numbers are read straight into registers.
                const std::int64_t* ia = pa->asInt();
                const std::int64_t* ib = pb->asInt();
                if constexpr (Op != BinOp::Div) {
                    if (ia && ib) {
                        const bool over = intStepOverflows(Op, *ia, *ib, out.i);
                        if (!over) {
                            out.isInt = true;
                            return true;
                        }
                    }
                }
                double p, q;
                if (ia) p = static_cast<double>(*ia);
                else if (const double* fa = pa->asFloat()) p = *fa;
                else return false;
                if (ib) q = static_cast<double>(*ib);
                else if (const double* fb = pb->asFloat()) q = *fb;
                else return false;
                if (Op == BinOp::Div && q == 0) return false;  // the general operator raises
                out.isInt = false;
                out.d = Op == BinOp::Add ? p + q : Op == BinOp::Sub ? p - q : Op == BinOp::Mul ? p * q : p / q;
                return true;
            } else if (!pure || !(pa ? numOf(*pa, a) : l->evalNum(x, a)) || !(pb ? numOf(*pb, b) : r->evalNum(x, b))) {
                return false;
            }
            if (Op != BinOp::Div && a.isInt && b.isInt) {
                bool over = intStepOverflows(Op, a.i, b.i, out.i);
                if (!over) {
                    out.isInt = true;
                    return true;
                }
            }
            double p = a.asDouble(), q = b.asDouble();
            if (Op == BinOp::Div && q == 0) return false;  // the general operator raises
            out.isInt = false;
            out.d = Op == BinOp::Add ? p + q : Op == BinOp::Sub ? p - q : Op == BinOp::Mul ? p * q : p / q;
            return true;
        } else {
            (void)x;
            (void)out;
            return false;
        }
    }
    bool evalInt(Exec& x, std::int64_t& out) const override {
        Num n;
        if (!evalNum(x, n) || !n.isInt) return false;
        out = n.i;
        return true;
    }
    Variant eval(Exec& x) const override;
    bool evalNumOrValue(Exec& x, Num& out, Variant& value) const override;
};

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };
struct CmpNode : Expr {
    CmpOp op;
    // The outcomes the operator accepts, by the sign of the comparison: bit 0
    // for less, 1 for equal, 2 for greater (tested without a jump per operator).
    static constexpr std::uint8_t kAccepts[] = {2, 5, 1, 4, 3, 6};  // by CmpOp
    std::uint8_t accepts;
    ExprP l, r;
    CmpNode(CmpOp o, ExprP a, ExprP b)
        : op(o), accepts(kAccepts[static_cast<int>(o)]), l(std::move(a)), r(std::move(b)) {}
    bool accepted(int sign) const { return (accepts >> (sign + 1)) & 1; }
    bool constOperands() const override { return l->leaf == Leaf::Const && r->leaf == Leaf::Const; }
    bool test(Exec& x) const;  // integers in place first, then compare
    [[gnu::noinline]] bool compare(Exec& x) const;
    Variant eval(Exec& x) const override;
    bool evalBool(Exec& x) const override;
};

struct AndOrNode : Expr {
    bool isAnd;
    ExprP l, r;
    AndOrNode(bool a, ExprP x, ExprP y) : isAnd(a), l(std::move(x)), r(std::move(y)) {}
    bool constOperands() const override { return l->leaf == Leaf::Const && r->leaf == Leaf::Const; }
    Variant eval(Exec& x) const override;
};

struct NotNode : Expr {
    ExprP e;
    explicit NotNode(ExprP v) : e(std::move(v)) {}
    bool constOperands() const override { return e->leaf == Leaf::Const; }
    Variant eval(Exec& x) const override;
};

struct NegNode : Expr {
    ExprP e;
    explicit NegNode(ExprP v) : e(std::move(v)) {}
    bool constOperands() const override { return e->leaf == Leaf::Const; }
    Variant eval(Exec& x) const override;
};

struct InNode : Expr {
    ExprP item, set;
    InNode(ExprP a, ExprP b) : item(std::move(a)), set(std::move(b)) {}
    Variant eval(Exec& x) const override;
};

struct RangeItem {
    ExprP low, high;  // high null: a single value
};

struct InListNode : Expr {
    ExprP item;
    std::vector<RangeItem> items;
    Variant eval(Exec& x) const override;
};

struct SetCtorNode : Expr {
    std::vector<RangeItem> items;
    Variant eval(Exec& x) const override;
};

// A long chain of binary operators, evaluated left to right in a loop: the
// tree of one node per operator would be as deep as the chain is long.
enum class ChainOp { Add, Sub, Mul, Div, IntDiv, Mod, Shl, Shr, Xor, And, Or, Eq, Ne, Lt, Gt, Le, Ge };
struct ChainNode : Expr {
    struct Step {
        ChainOp op;
        ExprP operand;
    };
    ExprP first;
    std::vector<Step> steps;
    static Variant compare(ChainOp op, const Variant& a, const Variant& b);
    Variant eval(Exec& x) const override;
};

struct CastNode : Expr {
    ExprP e;
    explicit CastNode(ExprP v, Type t) : e(std::move(v)) { type = std::move(t); }
    Variant eval(Exec& x) const override;
};

struct IsNode : Expr {
    ExprP obj;
    std::string cls;  // folded
    bool isAs = false;
    Variant eval(Exec& x) const override;
};

struct ScriptCallNode : Expr {
    const Function* fn;
    int hops;
    std::vector<ExprP> args;
    // When every parameter takes its value from an argument (none by
    // reference, no default used), `plain` says how each argument reaches
    // its slot, so that a call reads neither the parameters nor their types.
    struct PlainArg {
        const Expr* e = nullptr;
        int slot = 0;
        BaseType base = BaseType::Variant;  // of the parameter
        // "variable + constant" or "variable - constant" on an integer
        // variable of the routine or the main block: stepped in place.
        Expr::Leaf leaf = Expr::Leaf::None;
        BinOp step = BinOp::Add;  // Add or Sub
        int leafSlot = 0;
        std::int64_t k = 0;
    };
    std::vector<PlainArg> plain;
    bool isPlain = false;
    ScriptCallNode(const Function* f, int h) : fn(f), hops(h) {}
    void settlePlain();  // the compiler, once `args` are set
    Variant eval(Exec& x) const override;
    bool evalNumOrValue(Exec& x, Num& out, Variant& value) const override;
};

// A procedure named as a value (event binding, @Name).
struct RoutineRefNode : Expr {
    const Function* fn;
    explicit RoutineRefNode(const Function* f) : fn(f) {}
    Variant eval(Exec&) const override;
    const Function* routine() const override { return fn; }
};

struct HostCallNode : Expr {
    Pos pos;  // where the host is called or the element is read
    std::shared_ptr<FunctionInfo> f;
    std::vector<ExprP> args;
    // Per argument, the type it is converted to (nullptr: none, var and out
    // parameters and arguments past the declared ones), taken from the
    // function's declaration when the call is compiled (settle()).
    std::vector<const Type*> argTypes;
    bool writesBack = false;  // a parameter is var or out
    bool numberCall = false;  // the function's NumberHandler may take the call
    static constexpr std::size_t kNumberArgs = 4;  // the most a NumberHandler is given
    void settle();
    Variant eval(Exec& x) const override;
    bool evalNumOrValue(Exec& x, Num& out, Variant& value) const override;

private:
    // The call through the NumberHandler, true with its result; at the first
    // argument that is no number of its parameter's kind the call goes on
    // through the CallHandler (false, its result in `value`).
    bool callNumbers(Exec& x, double& result, Variant& value) const;
    // The call through the CallHandler, the first `given` arguments already
    // evaluated: numbers in `nums`, the last of them (`pending`) a value
    // when it is given.
    Variant callValues(Exec& x, const Num* nums, std::size_t given, Variant* pending) const;
};

// Length, Copy and Pos of the engine's library on a text held by a variable:
// read where it is instead of copied into the arguments of a call. Anything
// else goes to the library routine (`general`).
struct TextRoutineNode : Expr {
    TextRoutine routine = TextRoutine::None;
    std::vector<ExprP> args;
    ExprP general;
    Variant eval(Exec& x) const override;
};

struct MethodNode : Expr {
    Pos pos;  // where the host is called or the element is read
    ExprP obj;
    std::shared_ptr<MethodInfo> m;
    bool isFree = false;  // Free: does nothing on nil
    std::vector<ExprP> args;
    Variant eval(Exec& x) const override;
};

struct CtorNode : Expr {
    Pos pos;  // where the host is called or the element is read
    std::shared_ptr<MethodInfo> m;
    std::vector<ExprP> args;
    Variant eval(Exec& x) const override;
};

struct PropNode : Expr {
    Pos pos;  // where the host is called or the element is read
    ExprP obj;
    std::shared_ptr<PropertyInfo> p;
    Variant eval(Exec& x) const override;
    bool assignable() const override { return static_cast<bool>(p->set); }
    void store(Exec& x, Variant v) const override;
};

struct IndexedPropNode : Expr {
    Pos pos;  // where the host is called or the element is read
    ExprP obj;  // may be null for a class-less (global) default... not used
    std::shared_ptr<PropertyInfo> p;
    std::vector<ExprP> idx;
    Variant eval(Exec& x) const override;
    bool assignable() const override { return !p->readOnly; }
    void store(Exec& x, Variant v) const override;
};

struct EventNode : Expr {
    ExprP obj;
    std::shared_ptr<EventInfo> e;
    Variant eval(Exec&) const override;
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override;
};

// An event assignment whose value names a routine of the script.
struct EventAssignStmt : Stmt {
    ExprP target;  // EventNode or DynMemberNode
    ExprP value;
    Flow exec(Exec& x) const override;
};

struct IndexNode : Expr {
    Pos pos;  // where the host is called or the element is read
    ExprP base;
    std::vector<ExprP> idx;
    // Marks the node pure when one pure index reads a variable (a[i]).
    void settle() { pure = idx.size() == 1 && idx[0]->pure && base->pure; }
    // a[i] of a one-dimensional array held by a variable: the element itself.
    Variant* element(Exec& x) const;
    bool evalNum(Exec& x, Num& out) const override;
    bool evalInt(Exec& x, std::int64_t& out) const override;
    Variant eval(Exec& x) const override;
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override;
    bool storeNum(Exec& x, const Num& n) const override;
};

struct DynMemberNode : Expr {
    Pos pos;  // where the host is called or the element is read
    ExprP obj;
    std::string name;   // as written
    std::string upper;
    std::vector<ExprP> args;     // (args)
    std::vector<ExprP> indexes;  // [indexes] right after the member
    bool hasIndexes = false;
    std::string staticClass;

    Member resolve(Exec& x, const Variant& inst) const;

    Variant eval(Exec& x) const override;

    bool assignable() const override { return true; }

    void store(Exec& x, Variant v) const override;

    bool bindEvent(Exec& x, const Variant& value, const Function* routine) const;

    [[noreturn]] void unknown(const Variant& inst) const;
};

struct ResolverNode : Expr {
    std::string name;
    std::shared_ptr<const Resolver> resolver;
    Variant eval(Exec&) const override;
};

struct ResolverCallNode : Expr {
    std::string name;
    std::vector<ExprP> args;
    std::shared_ptr<const Resolver> resolver;
    Variant eval(Exec& x) const override;
};

struct IncDecNode : Expr {
    ExprP target;
    ExprP delta;  // null: 1
    bool dec = false;
    Variant eval(Exec& x) const override;
};

struct ExceptionInfoNode : Expr {
    bool wantClass = false;
    Variant eval(Exec& x) const override;
};

struct BlockStmt : Stmt {
    std::vector<StmtP> body;
    Flow exec(Exec& x) const override;
};

struct AssignStmt : Stmt {
    ExprP target, value;
    Flow exec(Exec& x) const override;
};

// Assignment to a variable whose storage is reached directly.
struct AssignVarStmt : Stmt {
    // s := s + e (or -, *) on a variable of the routine or the main block: the
    // variable is read in place and e's number taken directly (a counter or a
    // sum in a loop); `value` still holds the whole expression for the rest.
    enum class Accum : std::uint8_t { None, Add, Sub, Mul };
    Accum accum = Accum::None;  // first: these fit beside the statement's own fields
    // When e is "leaf op leaf" (s := s + i * 0.5) with op +, - or *: the
    // operator, so that e is taken in place without a call; else None.
    Accum rightOp = Accum::None;
    BaseType targetBase = BaseType::Variant;  // the target's type, read without going through it
    ExprP target, value;
    const Expr* accumRight = nullptr;
    Flow exec(Exec& x) const override;
    [[gnu::noinline]] Flow assign(Exec& x) const;
    bool accumulated(Exec& x, Num& n) const;
};

// x := e on a variable of type Integer, Float or Variant where e is not pure
// (a call, or arithmetic over calls): e is evaluated once, a number stored
// in place without a variant.
struct NumAssignStmt final : AssignVarStmt {
    Flow exec(Exec& x) const override;
};

// The accumulating form of AssignVarStmt on a variable of the routine
// (`Local`) or of the main block (`Global`): exec is only the in-place step
// on integers and floats; anything else goes to the general assignment.
template <Expr::Leaf L>
struct AccumStmt final : AssignVarStmt {
    Flow exec(Exec& x) const override;
};

// s := s + a + ...: texts are appended where the variable holds them
// instead of copying the whole text for every piece.
struct AppendStmt : Stmt {
    ExprP target;  // a variable reached directly, String or Variant
    ExprList parts;
    Flow exec(Exec& x) const override;
};

struct ExprStmt : Stmt {
    ExprP e;
    Flow exec(Exec& x) const override;
};

struct EmptyStmt : Stmt {
    Flow exec(Exec& x) const override;
};

struct IfStmt : Stmt {
    bool isCmp = false;  // cond is a comparison: tested without a virtual call
    ExprP cond;
    StmtP then, otherwise;
    const CmpNode* cmp() const { return isCmp ? static_cast<const CmpNode*>(cond.get()) : nullptr; }
    Flow exec(Exec& x) const override;
};

// if ... else if ... else if ... else: the branches side by side.
struct IfChainStmt : Stmt {
    struct Branch {
        Pos pos;
        ExprP cond;
        StmtP body;
    };
    std::vector<Branch> branches;
    StmtP otherwise;
    Flow exec(Exec& x) const override;
};

struct WhileStmt : Stmt {
    bool isCmp = false;  // as in IfStmt
    ExprP cond;
    StmtP body;
    const CmpNode* cmp() const { return isCmp ? static_cast<const CmpNode*>(cond.get()) : nullptr; }
    Flow exec(Exec& x) const override;
};

struct RepeatStmt : Stmt {
    StmtP body;
    ExprP cond;
    Pos condPos;
    Flow exec(Exec& x) const override;
};

struct ForStmt : Stmt {
    ExprP var;
    ExprP from, to;
    bool down = false;
    StmtP body;
    Flow exec(Exec& x) const override;
};

struct CaseBranchR {
    std::vector<RangeItem> labels;
    StmtP body;
};

struct CaseStmt : Stmt {
    ExprP sel;
    std::vector<CaseBranchR> branches;
    StmtP otherwise;
    Flow exec(Exec& x) const override;
};

struct WithStmt : Stmt {
    std::vector<std::pair<ExprP, ExprP>> temps;  // temp variable, object
    StmtP body;
    Flow exec(Exec& x) const override;
};

struct HandlerR {
    std::string cls;  // folded
    ExprP var;        // may be null
    StmtP body;
};

struct TryExceptStmt : Stmt {
    StmtP body;
    std::vector<HandlerR> handlers;
    StmtP otherwise;  // the plain except part, or the else after on-handlers
    Flow exec(Exec& x) const override;
};

struct TryFinallyStmt : Stmt {
    StmtP body, fin;
    Flow exec(Exec& x) const override;
};

struct RaiseStmt : Stmt {
    ExprP value;
    Flow exec(Exec& x) const override;
};

struct FlowStmt : Stmt {
    Flow f;
    explicit FlowStmt(Flow v) : f(v) {}
    Flow exec(Exec& x) const override;
};

} // namespace qx::script::rt
