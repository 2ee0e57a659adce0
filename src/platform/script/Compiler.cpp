/*
 * Compiles script syntax trees into trees of executable nodes and holds the code that runs those
 * nodes. Compiler resolves names through nested scopes, assigns variables to numbered slots and
 * picks a node class for each construct; Expr nodes then yield values, and Stmt nodes return a
 * Flow that tells the enclosing loop or routine how to go on. The running state travels in Exec:
 * current frame, slot stack, position and the exceptions being handled. invokeRoutine joins the
 * two halves, filling a frame from the arguments before it runs a compiled body. Positions must be
 * current when an error is located, because rethrowLocated reads them from Exec.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "platform/script/Events.h"
#include "platform/script/Expression.h"
#include "platform/script/Lexer.h"
#include "platform/script/Nodes.h"
#include "platform/script/Reflection.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptObjects.h"

namespace qx::script::rt {

namespace {
// One pointer per thread, so a script running on one thread does not see the execution of another.
thread_local Exec* g_exec = nullptr;
// Recursion has two limits: the number of nested routine calls, and the bytes of native stack used
// since stackBase. Calls made from inside deeply nested expressions can use up the second long
// before the first.
constexpr int kMaxDepth = 4000;
constexpr std::ptrdiff_t kMaxStackBytes = 3 * 1024 * 1024;
constexpr int kMaxCompileDepth = 1000;
// Longer runs of binary operators become one chain node.
constexpr std::size_t kChainFrom = 32;
} // namespace

Exec* currentExec() { return g_exec; }
void setCurrentExec(Exec* x) { g_exec = x; }

// ---------------------------------------------------------------- slot stack

Variant* SlotStack::allocSlow(std::size_t n) {
    // A request is never split over two chunks, and a chunk in use is never reallocated: growing
    // the list moves only the owning pointers. Slot addresses held by live frames and by-reference
    // parameters therefore stay valid while deeper calls allocate.
    if (n == 0) return nullptr;
    if (chunks_.empty()) {
        chunks_.push_back({std::make_unique<Variant[]>(4096), 4096});
        chunk_ = 0;
        top_ = 0;
    }
    // What is left at the end of a chunk is skipped when the request does not fit: with 4096 slots
    // and the top at 4090, a request for 10 goes to the start of the next chunk. A next chunk that
    // is too small may be replaced, because nothing above the current chunk is in use.
    if (top_ + n > chunks_[chunk_].size) {
        ++chunk_;
        if (chunk_ >= chunks_.size() || chunks_[chunk_].size < n) {
            std::size_t size = std::max<std::size_t>(4096, n);
            if (chunk_ >= chunks_.size()) chunks_.push_back({std::make_unique<Variant[]>(size), size});
            else chunks_[chunk_] = {std::make_unique<Variant[]>(size), size};
        }
        top_ = 0;
    }
    Variant* p = chunks_[chunk_].data.get() + top_;
    top_ += n;
    return p;
}

// Goes back to a mark, from the top chunk downwards. Only values that hold a resource are cleared;
// the others stay in their slots, which is why invokeRoutine has to reset the slots that nothing
// else fills.
void SlotStack::releaseSlow(Mark m) {
    if (chunks_.empty()) return;
    for (std::size_t c = chunk_ + 1; c-- > m.chunk;) {
        Variant* d = chunks_[c].data.get();
        std::size_t from = c == m.chunk ? m.top : 0;
        // A chunk below the current one is cleared to its full size, since the place where
        // allocation left it is not recorded.
        std::size_t to = c == chunk_ ? top_ : chunks_[c].size;
        for (std::size_t i = from; i < to; ++i)
            if (d[i].holdsResource()) d[i] = Variant();
    }
    top_ = m.top;
    chunk_ = m.chunk;
}

// ---------------------------------------------------------------- errors

void Expr::store(Exec&, Variant) const { raiseError("Значение нельзя изменить"); }

// Converts without a copy when the node can point at its value; a null from peek means that the
// value has to be computed.
bool Expr::evalBool(Exec& x) const {
    if (const Variant* p = peek(x)) return toBool(*p);
    return toBool(eval(x));
}

// Gives an error its position once. Errors pass several levels on their way out, and the first,
// innermost call wins; the located flag keeps outer levels from replacing it with their own
// position.
void locateError(const Exec& x, RuntimeError& e) {
    if (e.located) return;
    e.located = true;
    e.pos = x.pos;
    if (x.program && x.pos.unit >= 0 && x.pos.unit < static_cast<int>(x.program->unitNames.size()))
        e.unitName = x.program->unitNames[x.pos.unit];
}

namespace {
// Maps native exceptions to the class names by which a script's on-handlers can catch them.
// Whatever is not listed becomes a plain Exception.
std::string exceptionClassOf(const std::exception& e) {
    if (dynamic_cast<const EConvertError*>(&e)) return "EConvertError";
    if (dynamic_cast<const std::overflow_error*>(&e)) return "EOverflow";
    if (dynamic_cast<const std::domain_error*>(&e)) return "EZeroDivide";
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
    return "Exception";
}
} // namespace

// Must run inside a catch block, since it rethrows the exception in flight. A RuntimeError is
// located and goes on as the same object, and Terminated passes untouched, so that a stop is not
// taken for a script error. A CompileError or another std::exception is replaced by a RuntimeError
// with the same text.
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

// ---------------------------------------------------------------- operators

enum class BinOp { Add, Sub, Mul, Div, IntDiv, Mod, Shl, Shr, Xor };

// One binary operator, chosen by the template argument. Add, Sub and Mul over pure operands form a
// tree that evalInt can compute on bare integers without building a Variant; if a leaf gives no
// integer or a step overflows, eval falls back to the general path.
template <BinOp Op>
struct BinNode : Expr {
    ExprP l, r;
    BinNode(ExprP a, ExprP b) : l(std::move(a)), r(std::move(b)) {
        // Purity matters because a failed evalInt is followed by a second evaluation of the same
        // operands; an operand with side effects would then run twice.
        pure = (Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul) && l->pure && r->pure;
    }
    bool evalInt(Exec& x, std::int64_t& out) const override {
        std::int64_t a, b;
        if (!pure || !l->evalInt(x, a) || !r->evalInt(x, b)) return false;
        // The builtins return true on overflow, so the result counts only when it fits 64 bits:
        // 9223372036854775807 + 1 makes this return false.
        return !(Op == BinOp::Add   ? __builtin_add_overflow(a, b, &out)
                 : Op == BinOp::Sub ? __builtin_sub_overflow(a, b, &out)
                                    : __builtin_mul_overflow(a, b, &out));
    }
    Variant eval(Exec& x) const override {
        if constexpr (Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul) {
            std::int64_t v;
            if (pure && evalInt(x, v)) return Variant(v);
        }
        Variant ta, tb;
        // peek lends a pointer to a value that already exists and saves a copy; ta and tb keep
        // computed operands alive until the operator has run.
        const Variant* a = l->peek(x);
        if (!a) {
            ta = l->eval(x);
            a = &ta;
        }
        const Variant* b = r->peek(x);
        if (!b) {
            tb = r->eval(x);
            b = &tb;
        }
        if constexpr (Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul) {
            const std::int64_t* ia = a->asInt();
            const std::int64_t* ib = b->asInt();
            if (ia && ib) {
                std::int64_t res;
                bool over = Op == BinOp::Add   ? __builtin_add_overflow(*ia, *ib, &res)
                            : Op == BinOp::Sub ? __builtin_sub_overflow(*ia, *ib, &res)
                                               : __builtin_mul_overflow(*ia, *ib, &res);
                // After an overflow the two integers still go to opAdd, opSub or opMul, which
                // decide what the result becomes.
                if (!over) return Variant(res);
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
};

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// A comparison that serves as a value and as a condition; evalBool hands back the bool of test
// directly, so loops and ifs need no Variant for it. Integers are compared directly, first through
// evalInt and then through asInt, and other pairs go to compareValues.
struct CmpNode : Expr {
    CmpOp op;
    ExprP l, r;
    CmpNode(CmpOp o, ExprP a, ExprP b) : op(o), l(std::move(a)), r(std::move(b)) {}
    bool test(Exec& x) const {
        std::int64_t ia0, ib0;
        if (l->pure && r->pure && l->evalInt(x, ia0) && r->evalInt(x, ib0)) {
            switch (op) {
            case CmpOp::Eq: return ia0 == ib0;
            case CmpOp::Ne: return ia0 != ib0;
            case CmpOp::Lt: return ia0 < ib0;
            case CmpOp::Gt: return ia0 > ib0;
            case CmpOp::Le: return ia0 <= ib0;
            case CmpOp::Ge: return ia0 >= ib0;
            }
        }
        Variant ta, tb;
        const Variant* a = l->peek(x);
        if (!a) {
            ta = l->eval(x);
            a = &ta;
        }
        const Variant* b = r->peek(x);
        if (!b) {
            tb = r->eval(x);
            b = &tb;
        }
        int c;
        // compareValues reports through this flag whether the two values have an order at all. If
        // they have none, the four ordering tests are false, while = and <> look at c alone.
        bool ordered = true;
        const std::int64_t* ia = a->asInt();
        const std::int64_t* ib = b->asInt();
        if (ia && ib) c = *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
        else c = compareValues(*a, *b, ordered);
        switch (op) {
        case CmpOp::Eq: return c == 0;
        case CmpOp::Ne: return c != 0;
        case CmpOp::Lt: return ordered && c < 0;
        case CmpOp::Gt: return ordered && c > 0;
        case CmpOp::Le: return ordered && c <= 0;
        case CmpOp::Ge: return ordered && c >= 0;
        }
        return false;
    }
    Variant eval(Exec& x) const override { return Variant(test(x)); }
    bool evalBool(Exec& x) const override { return test(x); }
};

// Short-circuits only when the left value is a bool. Any other left value needs both operands, and
// opAnd or opOr settles the result.
struct AndOrNode : Expr {
    bool isAnd;
    ExprP l, r;
    AndOrNode(bool a, ExprP x, ExprP y) : isAnd(a), l(std::move(x)), r(std::move(y)) {}
    Variant eval(Exec& x) const override {
        Variant a = l->eval(x);
        if (const bool* b = a.asBool()) {
            // Boolean evaluation stops as soon as the result is known.
            if (isAnd && !*b) return Variant(false);
            if (!isAnd && *b) return Variant(true);
            Variant c = r->eval(x);
            // The left value is neutral by now, true for and or false for or, so a bool on the
            // right is the result by itself.
            if (c.asBool()) return c;
            return isAnd ? opAnd(a, c) : opOr(a, c);
        }
        Variant c = r->eval(x);
        return isAnd ? opAnd(a, c) : opOr(a, c);
    }
};

struct NotNode : Expr {
    ExprP e;
    explicit NotNode(ExprP v) : e(std::move(v)) {}
    Variant eval(Exec& x) const override { return opNot(e->eval(x)); }
};

struct NegNode : Expr {
    ExprP e;
    explicit NegNode(ExprP v) : e(std::move(v)) {}
    Variant eval(Exec& x) const override { return opNeg(e->eval(x)); }
};

// Membership in a set that is known only as a value, such as a variable; a set written out in
// brackets becomes an InListNode instead.
struct InNode : Expr {
    ExprP item, set;
    InNode(ExprP a, ExprP b) : item(std::move(a)), set(std::move(b)) {}
    Variant eval(Exec& x) const override {
        Variant i = item->eval(x);
        return Variant(opIn(i, set->eval(x)));
    }
};

struct RangeItem {
    ExprP low, high;  // high null: a single value
};

// Tests against a bracketed list without building the set. Items are evaluated one after another
// and the first hit ends the search: in x in [1, 5..9] the bounds 5 and 9 are not evaluated when x
// is 1.
struct InListNode : Expr {
    ExprP item;
    std::vector<RangeItem> items;
    Variant eval(Exec& x) const override {
        Variant v = item->eval(x);
        for (const RangeItem& r : items) {
            if (!r.high) {
                if (valuesEqual(v, r.low->eval(x))) return Variant(true);
            } else {
                // Each bound has its own flag, because a value that cannot be ordered against one
                // of them is not inside the range.
                bool o1 = true, o2 = true;
                if (compareValues(v, r.low->eval(x), o1) >= 0 && o1 && compareValues(v, r.high->eval(x), o2) <= 0 &&
                    o2)
                    return Variant(true);
            }
        }
        return Variant(false);
    }
};

// Builds a set as a one-dimensional array counted from 0, with ranges expanded: [1, 3..5] gives
// the items 1, 3, 4, 5 and the bounds 0..3. A range whose high end is below its low end adds
// nothing, and an empty set gets the bounds 0..-1.
struct SetCtorNode : Expr {
    std::vector<RangeItem> items;
    Variant eval(Exec& x) const override {
        auto arr = std::make_shared<VariantArray>();
        for (const RangeItem& r : items) {
            if (!r.high) {
                arr->items.push_back(r.low->eval(x));
                continue;
            }
            std::int64_t a = toInt(r.low->eval(x)), b = toInt(r.high->eval(x));
            // Keeps a range such as 1..1000000000 from filling the memory. The limit holds for
            // each range, not for the set as a whole.
            if (b - a > 65536) raiseError("Слишком большой диапазон во множестве");
            for (std::int64_t i = a; i <= b; ++i) arr->items.push_back(Variant(i));
        }
        arr->dims = {{0, static_cast<std::int64_t>(arr->items.size()) - 1}};
        return Variant::array(std::move(arr));
    }
};

// A long chain of binary operators, evaluated left to right in a loop: the
// tree of one node per operator would be as deep as the chain is long.
enum class ChainOp { Add, Sub, Mul, Div, IntDiv, Mod, Shl, Shr, Xor, And, Or, Eq, Ne, Lt, Gt, Le, Ge };

// Evaluates the first operand and folds each step into the accumulator. The parser has settled
// precedence already, so an operand holds whatever binds tighter on its side: in a + b * c + d the
// steps are + (b * c) and + d.
struct ChainNode : Expr {
    struct Step {
        ChainOp op;
        ExprP operand;
    };
    ExprP first;
    std::vector<Step> steps;
    static Variant compare(ChainOp op, const Variant& a, const Variant& b) {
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
    Variant eval(Exec& x) const override {
        Variant acc = first->eval(x);
        for (const Step& s : steps) {
            if (s.op == ChainOp::And || s.op == ChainOp::Or) {
                bool isAnd = s.op == ChainOp::And;
                if (const bool* b = acc.asBool()) {
                    // A known result skips only this operand, not the rest of the chain: in false
                    // and f or g the step for f is passed over, and the or step still evaluates g.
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
            // What remains are the six comparisons; their bool becomes the left operand of the
            // next step.
            default: acc = compare(s.op, acc, b); break;
            }
        }
        return acc;
    }
};

struct CastNode : Expr {
    ExprP e;
    // The target type is also the static type of the node, so members written after the cast are
    // looked up in the class it names.
    explicit CastNode(ExprP v, Type t) : e(std::move(v)) { type = std::move(t); }
    Variant eval(Exec& x) const override {
        Variant v = e->eval(x);
        if (type.base == BaseType::Object) return v;  // a class cast changes only how members are found
        // This covers only a text of exactly one character that is not a digit; '7' and longer
        // texts are left to coerce.
        if (type.base == BaseType::Integer && v.kind() == Variant::Kind::Text && charCount(*v.asText()) == 1 &&
            !(v.asText()->at(0) >= '0' && v.asText()->at(0) <= '9'))
            return Variant(codeOfChar(*v.asText()));  // Integer('A') is the character's code
        coerce(v, type);
        return v;
    }
};

// The class of a live object as registered, found through the script's units.
const ClassInfo* classOfObject(Exec& x, const VariantObject& o, const std::string& staticClass) {
    // The object's own class name is tried first, so the real class is preferred to the declared
    // one. After it come the class the compiler knew, the registered base of a script object, and
    // at last TObject; the result is null when even that one is not found.
    Unit* u = x.script;
    if (const ClassInfo* c = u->findClass(o.className())) return c;
    if (!staticClass.empty())
        if (const ClassInfo* c = u->findClass(staticClass)) return c;
    if (auto* so = dynamic_cast<const ScriptObject*>(&o))
        if (const ClassInfo* c = u->findClass(so->baseClassName())) return c;
    return u->findClass("TObject");
}

// Serves both is and as. An exact match of the folded names is enough even for a class that is not
// registered; otherwise the registered ancestry is asked. Without a live object is gives false,
// while as returns the value as it came.
struct IsNode : Expr {
    ExprP obj;
    std::string cls;  // folded
    bool isAs = false;
    Variant eval(Exec& x) const override {
        Variant v = obj->eval(x);
        VariantObject* o = v.liveObject();
        bool ok = false;
        if (o) {
            if (foldName(o->className()) == cls) ok = true;
            else if (const ClassInfo* c = classOfObject(x, *o, {})) ok = c->inheritsFrom(cls);
        }
        if (!isAs) return Variant(ok);
        if (!o) return v;  // nil as T is nil
        if (!ok) raiseError("Неверное приведение типа: " + o->className() + " не является " + cls, "EInvalidCast");
        return v;
    }
};

// ---------------------------------------------------------------- calls

Frame* staticLink(Exec& x, const Function& f, int hops) {
    // Finds the frame that holds the variables of the routine around f. This is the caller's own
    // frame only when a routine calls one nested directly in it; when a nested routine calls
    // itself or a sibling, the link leads past the caller to the parent they share. Routines of
    // level 1 see only globals, so they need no walk.
    if (f.level <= 1) return x.globals;
    Frame* fr = x.frame;
    for (int i = 0; i < hops && fr; ++i) fr = fr->up;
    return fr;
}

// Estimates the native stack in use from the address of a local and stackBase. The distance is
// taken as absolute, so the direction in which the stack grows does not matter; without a base the
// check is off.
bool stackTooDeep(const Exec& x) {
    char probe;
    if (!x.stackBase) return false;
    std::ptrdiff_t used = x.stackBase - &probe;
    if (used < 0) used = -used;
    return used > kMaxStackBytes;
}

// Counts one routine call for as long as it lives, so the count also comes back down when an error
// unwinds the call.
struct DepthGuard {
    Exec& x;
    explicit DepthGuard(Exec& e) : x(e) {
        if (++x.depth > kMaxDepth || stackTooDeep(x)) {
            // A destructor does not run for an object whose constructor throws, so the count is
            // taken back by hand.
            --x.depth;
            raiseError("Переполнение стека: слишком глубокая рекурсия", "EStackOverflow");
        }
    }
    ~DepthGuard() { --x.depth; }
};

// Runs a script routine with arguments already evaluated (event adapters,
// CallFunction) or from argument nodes (calls inside the script).
struct ArgSource {
    // Just one of the two pointers is set. With nodes, the arguments are evaluated in the caller's
    // frame and may be written back; with values, by-reference parameters point straight into the
    // vector that was passed.
    const std::vector<ExprP>* exprs = nullptr;
    std::vector<Variant>* values = nullptr;
};

// The slots hold the value parameters, the result and the variables, followed by one temporary per
// parameter if the routine has by-reference ones. The order is fixed: allocate, clear stale slots,
// evaluate the arguments in the caller's frame, initialise typed variables, install the frame, run
// the body, restore the caller, write back, take out the result and release. When the body fails,
// the stack is released after the error has been located.
Variant invokeRoutine(Exec& x, const Function& f, int hops, ArgSource src) {
    // A routine that was only declared forward compiles without complaint; a call of it is caught
    // here.
    if (!f.defined) raiseError("Процедура " + f.name + " объявлена, но не описана");
    poll(x);
    DepthGuard depth(x);
    SlotStack::Mark mark = x.stack.mark();
    std::size_t nArgs = src.exprs ? src.exprs->size() : src.values->size();
    std::size_t tempCount = f.refCount > 0 ? f.params.size() : 0;
    Variant* slots = x.stack.alloc(static_cast<std::size_t>(f.slotCount) + tempCount);
    // Slots keep what earlier calls left in them. Those listed in resets get no value from a
    // parameter or an initialiser, so an untyped variable would otherwise start with a stale
    // value.
    for (int i : f.resets)
        if (!slots[i].isUnassigned()) slots[i] = Variant();
    for (std::size_t i = f.slotCount; i < f.slotCount + tempCount; ++i)
        if (!slots[i].isUnassigned()) slots[i] = Variant();
    Variant* temps = slots + f.slotCount;
    Variant* refsLocal[8];
    std::unique_ptr<Variant*[]> refsHeap;
    Variant** refs = refsLocal;
    // Up to eight by-reference parameters use the local array, which saves a heap allocation per
    // call.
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
                    // With an address the parameter aliases the caller's variable directly.
                    // Without one, as for a property, the value is copied into a temporary that
                    // the body works on, and is stored back after the call.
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
                // The integer shortcut leaves out the temporary Variant and coerce. That is right
                // only for Integer and Variant parameters, which take an integer as it is; for a
                // Float or String parameter the value still has to be converted.
                if (src.exprs && (p.type.base == BaseType::Integer || p.type.base == BaseType::Variant) &&
                    (*src.exprs)[i]->pure && (*src.exprs)[i]->evalInt(x, iv)) {
                    slots[p.index].setInt(iv);
                    continue;
                }
                Variant v = src.exprs ? (*src.exprs)[i]->eval(x) : (*src.values)[i];
                coerce(v, p.type);
                slots[p.index] = std::move(v);
            }
        } else if (p.byRef()) {
            // An omitted by-reference argument refers to a temporary with the default value, and
            // what the body writes there is dropped with the call.
            temps[i] = p.defaultValue;
            refs[p.index] = &temps[i];
        } else {
            slots[p.index] = coerced(p.defaultValue, p.type);
        }
    }
    // Typed variables and a typed result start with the initial value of their type. Untyped ones
    // are not listed here and were handled by resets above.
    for (const auto& [slot, t] : f.inits) {
        if (t.base == BaseType::Integer) slots[slot].setInt(0);
        else slots[slot] = initialValue(t);
    }
    // caller follows the chain of calls and up the nesting of the source text; variables of
    // enclosing routines are reached over up.
    Frame fr;
    fr.slots = slots;
    fr.refs = refs;
    fr.up = staticLink(x, f, hops);
    fr.caller = x.frame;
    fr.fn = &f;
    fr.callPos = x.pos;
    Frame* saved = x.frame;
    Pos savedPos = x.pos;
    // From here on variable nodes read the new frame, so all arguments have to be evaluated by
    // now.
    x.frame = &fr;
    try {
        f.body->exec(x);
    } catch (...) {
        // fr is a local that is about to disappear, so x.frame is put back before anything else.
        // x.pos is left alone for the moment, since it still names the failing place that
        // rethrowLocated and the call chain need.
        x.frame = saved;
        try {
            rethrowLocated(x);
        } catch (RuntimeError& e) {
            // Each routine that the error leaves adds one entry, the innermost first, such as
            // "Total (Sales 12:5)"; an empty unit name is left out, giving "Total (12:5)".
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
    x.frame = saved;
    x.pos = savedPos;
    // Runs in the caller's frame, because store evaluates the caller's own expressions, and before
    // the release, because the temporaries live in the slots to be released.
    if (writeBack)
        for (std::size_t i = 0; i < f.params.size() && i < nArgs; ++i) {
            // An argument with an address was aliased and holds the new value already; only the
            // others are stored.
            const Expr& e = *(*src.exprs)[i];
            if (f.params[i].byRef() && !e.address(x) && e.assignable()) e.store(x, std::move(temps[i]));
        }
    // The result is moved out before release clears its slot.
    Variant result = f.isFunction ? std::move(slots[f.resultSlot]) : Variant();
    x.stack.release(mark);
    return result;
}

// hops is worked out while compiling and says how many static links lead from the caller's frame
// to the frame around the callee.
struct ScriptCallNode : Expr {
    const Function* fn;
    int hops;
    std::vector<ExprP> args;
    ScriptCallNode(const Function* f, int h) : fn(f), hops(h) {}
    Variant eval(Exec& x) const override { return invokeRoutine(x, *fn, hops, ArgSource{&args, nullptr}); }
};

// A procedure named as a value (event binding, @Name).
struct RoutineRefNode : Expr {
    // As a plain value the node reads as the routine's name; code that binds events asks routine()
    // for the function itself.
    const Function* fn;
    explicit RoutineRefNode(const Function* f) : fn(f) {}
    Variant eval(Exec&) const override { return Variant(fn->name); }
    const Function* routine() const override { return fn; }
};

// An entry may be removed from its registry after the script was compiled. The node's shared
// pointer keeps the record alive, so the removed flag is what tells that it may no longer be
// called.
void checkLive(const Entry& e, const std::string& name) {
    if (e.removed) raiseError("Функция " + name + " больше не зарегистрирована");
}

// Arguments of a host call: evaluated, converted to the declared types,
// defaults filled in; by-reference ones written back after the call.
void hostArgs(Exec& x, const Signature& sig, const std::vector<ExprP>& args, std::vector<Variant>& out) {
    // By-reference arguments go in unconverted. So do arguments beyond the declared parameters,
    // which checkCount lets through when the only parameter is an open array.
    out.reserve(std::max(args.size(), sig.params.size()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        Variant v = args[i]->eval(x);
        if (i < sig.params.size() && !sig.params[i].byRef()) coerce(v, sig.params[i].type);
        out.push_back(std::move(v));
    }
    for (std::size_t i = args.size(); i < sig.params.size(); ++i) out.push_back(sig.params[i].defaultValue);
}

// The handler changes its values in place; afterwards each by-reference one is moved into its
// argument. An argument that cannot be assigned is passed over.
void hostWriteBack(Exec& x, const Signature& sig, const std::vector<ExprP>& args, std::vector<Variant>& values) {
    for (std::size_t i = 0; i < args.size() && i < sig.params.size() && i < values.size(); ++i)
        if (sig.params[i].byRef() && args[i]->assignable()) args[i]->store(x, std::move(values[i]));
}

// Runs host code so that its failures look like script errors. While the error is located, the
// position is that of the call node, because evaluating the arguments may have moved x.pos; then
// it is put back for whoever catches the error. Terminated goes straight through.
template <class F>
Variant callHost(Exec& x, const Pos& pos, F&& f) {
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

// One vector serves for input and output: hostArgs fills it, the handler works on it, and
// hostWriteBack takes the by-reference results from it. Only a function's result is converted to
// the declared type; for a procedure the handler's value is passed on as it is.
struct HostCallNode : Expr {
    std::shared_ptr<FunctionInfo> f;
    std::vector<ExprP> args;
    Variant eval(Exec& x) const override {
        checkLive(*f, f->sig.name);
        std::vector<Variant> values;
        hostArgs(x, f->sig, args, values);
        Variant r = callHost(x, pos, [&] { return f->handler(Variant(), nullptr, f->sig.upper, values); });
        hostWriteBack(x, f->sig, args, values);
        if (f->sig.kind == Signature::Kind::Function) coerce(r, f->sig.result);
        return r;
    }
};

[[noreturn]] void nilError(const std::string& member) {
    raiseError("Обращение к несуществующему объекту (nil) при вызове " + member, "EAccessViolation");
}

// Evaluates what stands before a member and makes sure that there is an object to work on. A value
// that is no object and an object that is nil or no longer alive are reported as different errors.
// allowNil is for Free, where unassigned and null count as nil too.
Variant objectValue(Exec& x, const Expr& e, const std::string& member, bool allowNil = false) {
    Variant v = e.eval(x);
    if (v.kind() != Variant::Kind::Object) {
        if (allowNil && (v.isUnassigned() || v.isNull())) return Variant::nil();
        raiseError("Значение не является объектом при обращении к " + member, "EInvalidCast");
    }
    if (!v.liveObject() && !allowNil) nilError(member);
    return v;
}

// The common path of early-bound methods, late-bound methods and constructors; a constructor
// passes an unassigned instance. The steps are those of HostCallNode, except that the handler also
// receives the instance and the method's class.
Variant callMethod(Exec& x, const Pos& pos, const Variant& inst, const MethodInfo& m,
                   const std::vector<ExprP>& args) {
    checkLive(m, m.sig.name);
    std::vector<Variant> values;
    hostArgs(x, m.sig, args, values);
    Variant r = callHost(x, pos, [&] { return m.handler(inst, m.cls, m.sig.upper, values); });
    hostWriteBack(x, m.sig, args, values);
    if (m.sig.kind == Signature::Kind::Function) coerce(r, m.sig.result);
    return r;
}

struct MethodNode : Expr {
    ExprP obj;
    std::shared_ptr<MethodInfo> m;
    std::vector<ExprP> args;
    Variant eval(Exec& x) const override {
        bool isFree = m->sig.upper == "FREE";
        Variant inst = objectValue(x, *obj, m->sig.name, isFree);
        if (isFree && !inst.liveObject()) return Variant();  // Free of nil does nothing
        return callMethod(x, pos, inst, *m, args);
    }
};

struct CtorNode : Expr {
    std::shared_ptr<MethodInfo> m;
    std::vector<ExprP> args;
    Variant eval(Exec& x) const override { return callMethod(x, pos, Variant(), *m, args); }
};

// The value is converted after the getter returns, so later nodes can rely on the type that the
// compiler recorded for the property.
Variant getProperty(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p) {
    checkLive(p, p.name);
    if (!p.get) raiseError("Свойство " + p.name + " только для записи");
    Variant r = callHost(x, pos, [&] { return p.get(inst, p.cls, p.upper); });
    coerce(r, p.type);
    return r;
}

// Converts before the setter is called, so a value that coerce refuses leaves the object
// untouched. The lambda returns an empty Variant only because callHost has to return one.
void setProperty(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, Variant v) {
    checkLive(p, p.name);
    if (!p.set) raiseError("Свойство " + p.name + " только для чтения");
    coerce(v, p.type);
    callHost(x, pos, [&] {
        p.set(inst, p.cls, p.upper, v);
        return Variant();
    });
}

// Reading and writing share one handler, told apart by the suffix: for a property CELLS it is
// asked for CELLS.GET or CELLS.SET. When writing, the new value follows the indexes as the last
// element.
Variant getIndexed(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, std::vector<Variant> idx) {
    checkLive(p, p.name);
    for (std::size_t i = 0; i < idx.size() && i < p.indexTypes.size(); ++i) coerce(idx[i], p.indexTypes[i]);
    Variant r = callHost(x, pos, [&] { return p.handler(inst, p.cls, p.upper + ".GET", idx); });
    coerce(r, p.type);
    return r;
}

void setIndexed(Exec& x, const Pos& pos, const Variant& inst, const PropertyInfo& p, std::vector<Variant> idx,
                Variant v) {
    checkLive(p, p.name);
    if (p.readOnly) raiseError("Свойство " + p.name + " только для чтения");
    for (std::size_t i = 0; i < idx.size() && i < p.indexTypes.size(); ++i) coerce(idx[i], p.indexTypes[i]);
    coerce(v, p.type);
    idx.push_back(std::move(v));
    callHost(x, pos, [&] { return p.handler(inst, p.cls, p.upper + ".SET", idx); });
}

std::vector<Variant> evalAll(Exec& x, const std::vector<ExprP>& es) {
    std::vector<Variant> out;
    out.reserve(es.size());
    for (const ExprP& e : es) out.push_back(e->eval(x));
    return out;
}

struct PropNode : Expr {
    ExprP obj;
    std::shared_ptr<PropertyInfo> p;
    Variant eval(Exec& x) const override { return getProperty(x, pos, objectValue(x, *obj, p->name), *p); }
    // assignment refuses a property without a setter while compiling; the check inside setProperty
    // remains for late-bound members, whose property is found only at run time.
    bool assignable() const override { return static_cast<bool>(p->set); }
    void store(Exec& x, Variant v) const override {
        setProperty(x, pos, objectValue(x, *obj, p->name), *p, std::move(v));
    }
};

struct IndexedPropNode : Expr {
    ExprP obj;  // may be null for a class-less (global) default... not used
    std::shared_ptr<PropertyInfo> p;
    std::vector<ExprP> idx;
    Variant eval(Exec& x) const override {
        Variant inst = objectValue(x, *obj, p->name);
        return getIndexed(x, pos, inst, *p, evalAll(x, idx));
    }
    bool assignable() const override { return !p->readOnly; }
    void store(Exec& x, Variant v) const override {
        Variant inst = objectValue(x, *obj, p->name);
        setIndexed(x, pos, inst, *p, evalAll(x, idx), std::move(v));
    }
};

// Reading an event gives an unassigned value, writing one binds a handler. store can pass on only
// the value; EventAssignStmt goes round it to hand over the script routine as well.
struct EventNode : Expr {
    ExprP obj;
    std::shared_ptr<EventInfo> e;
    Variant eval(Exec&) const override { return Variant(); }
    bool assignable() const override { return true; }
    void store(Exec& x, Variant v) const override {
        Variant inst = objectValue(x, *obj, e->name);
        assignEvent(x, inst, *e, v, nullptr);
    }
};

// An event assignment whose value names a routine of the script.
struct EventAssignStmt : Stmt {
    ExprP target;  // EventNode or DynMemberNode
    ExprP value;
    Flow exec(Exec& x) const override;
};

// ---------------------------------------------------------------- indexing of values

Variant* arrayElement(VariantArray& arr, const std::vector<Variant>& idx, std::size_t from, std::size_t count) {
    // A negative offset means that an index is out of bounds, and the error then lists them all,
    // for example [3, 12]. The returned pointer goes into the array's own storage, so it is good
    // only while the array lives and keeps its size.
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

// Builds a new text in which character i, counted from 1, is exchanged. An integer is taken as a
// character code; any other value is turned into text and gives its first character. Old and new
// character may differ in byte length, which is why the text is put together from pieces and not
// patched.
std::string replaceChar(const std::string& s, std::int64_t i, const Variant& v) {
    if (i < 1 || i > charCount(s)) raiseError("Индекс строки за границами: " + std::to_string(i), "ERangeError");
    std::string c = v.kind() == Variant::Kind::Int ? charOfCode(*v.asInt()) : toText(v);
    std::size_t b = byteOffset(s, i);
    // The bytes from 0x80 to 0xBF that follow belong to the same letter, so a two-byte Cyrillic
    // letter is cut out whole.
    std::size_t e = b + 1;
    while (e < s.size() && (static_cast<unsigned char>(s[e]) & 0xC0) == 0x80) ++e;
    return s.substr(0, b) + charAt(c, 1) + s.substr(e);
}

// v[ix...]: arrays take as many indexes as they have dimensions, texts give a
// character, objects their default property.
Variant readIndexed(Exec& x, const Pos& pos, Variant v, const std::vector<Variant>& ix, const std::string& staticClass) {
    // Indexes are used up from left to right, each value taking its share: with a two-dimensional
    // array of texts, m[1, 2, 3] spends two on the element and the third on its character. An
    // object ends the walk, since its default property receives everything that is left.
    std::size_t from = 0;
    while (from < ix.size()) {
        if (VariantArray* arr = v.asArray()) {
            std::size_t n = std::min(arr->dims.size(), ix.size() - from);
            if (n == 0) raiseError("Массив без размерностей");
            // The element is copied out before v is replaced, because v may be the last holder of
            // the array in which the element lives.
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
            std::vector<Variant> rest(ix.begin() + static_cast<std::ptrdiff_t>(from), ix.end());
            if (!p) {
                // A class without a registered default property gets a second chance through
                // reflection before the access counts as an error.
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
    // Walks the indexes as readIndexed does, but the last step writes. With s[2] := 'X' the holder
    // is the text itself and textBack stores the changed copy; with a[1, 2] := 'X' on a
    // one-dimensional array of texts, the element is replaced inside the array.
    std::size_t from = 0;
    while (from < ix.size()) {
        if (VariantArray* arr = cur.asArray()) {
            std::size_t n = std::min(arr->dims.size(), ix.size() - from);
            if (n == 0) raiseError("Массив без размерностей");
            Variant* e = arrayElement(*arr, ix, from, n);
            from += n;
            if (from == ix.size()) {
                // The element type is known when the compiler saw an array with as many indexes as
                // dimensions. Otherwise the variant type comes in, and the value is stored without
                // conversion.
                if (elementType.base != BaseType::Variant) coerce(v, elementType);
                *e = std::move(v);
                return;
            }
            if (const std::string* s = e->asText()) {
                if (ix.size() - from != 1) raiseError("Неверное количество индексов строки");
                *e = Variant(replaceChar(*s, toInt(ix[from]), v));
                return;
            }
            cur = *e;
            continue;
        }
        if (const std::string* s = cur.asText()) {
            // textBack replaces the holder as a whole, so it fits only a text that is the holder
            // itself and has one index. Late-bound members pass an empty textBack and end in this
            // error.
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

struct IndexNode : Expr {
    ExprP base;
    std::vector<ExprP> idx;
    Variant eval(Exec& x) const override {
        Variant b = base->eval(x);
        return readIndexed(x, pos, std::move(b), evalAll(x, idx), base->type.className);
    }
    bool assignable() const override { return true; }
    // The lambda writes a changed text back into the base, which may itself be a property: for
    // r.Name[1] := 'x' the text is read from the property, changed, and then stored through the
    // setter.
    void store(Exec& x, Variant v) const override {
        std::vector<Variant> ix = evalAll(x, idx);
        Variant b = base->eval(x);
        writeIndexed(x, pos, std::move(b), ix, std::move(v), base->type.className, type,
                     [&](Variant t) { base->store(x, std::move(t)); });
    }
};

// ---------------------------------------------------------------- late-bound members

struct DynMemberNode : Expr {
    // Stands for a member the compiler could not settle, because the object's class is unknown or
    // has no such registered member. The name is looked up at each evaluation in the class of the
    // object met then, and reflection is asked for what registration does not know.
    ExprP obj;
    std::string name;   // as written
    std::string upper;
    std::vector<ExprP> args;     // (args)
    std::vector<ExprP> indexes;  // [indexes] right after the member
    // The indexes belong to this node because an indexed property must receive them with the
    // access; for any other member they are applied to the value it returned.
    bool hasIndexes = false;
    std::string staticClass;

    // Needs a live object, which the callers have made sure of. An empty Member means that nothing
    // registered fits and sends the caller on to reflection.
    Member resolve(Exec& x, const Variant& inst) const {
        VariantObject* o = inst.liveObject();
        const ClassInfo* c = classOfObject(x, *o, staticClass);
        if (!c) return {};
        return c->findMember(upper);
    }

    Variant eval(Exec& x) const override {
        bool isFree = upper == "FREE";
        Variant inst = objectValue(x, *obj, name, isFree);
        // Only Free gets this far without a live object; for other names objectValue has raised an
        // error.
        if (!inst.liveObject()) return Variant();
        Member m = resolve(x, inst);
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
            // A name without arguments may be a property or a method without parameters, so the
            // property is tried first and then the call. With arguments only a method can be
            // meant.
            return Variant(args.empty() ? reflectGet(x, inst, upper, out) || reflectCall(x, inst, upper, values, out)
                                        : reflectCall(x, inst, upper, values, out));
        }).toBool();
        if (!found) unknown(inst);
        if (hasIndexes) return readIndexed(x, pos, std::move(out), evalAll(x, indexes), {});
        return out;
    }

    // Whether the member can be written shows only when the object is there, so the compiler lets
    // it pass and store reports a failure.
    bool assignable() const override { return true; }

    // Looks in the order of eval: registered property, registered event, reflection. If an index
    // follows a member that is not an indexed property, the member is read and the write goes into
    // the array or object it returned. A text obtained that way cannot be changed, since no
    // write-back is passed along.
    void store(Exec& x, Variant v) const override {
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
            Variant holder;
            bool found = callHost(x, pos, [&] { return Variant(reflectGet(x, inst, upper, holder)); }).toBool();
            if (!found) unknown(inst);
            writeIndexed(x, pos, holder, evalAll(x, indexes), std::move(v), {}, Type::variant(), {});
            return;
        }
        bool found = callHost(x, pos, [&] { return Variant(reflectSet(x, inst, upper, v)); }).toBool();
        if (!found) unknown(inst);
    }

    // False means that the member is no registered event and that nothing was changed, so the
    // caller can go on with an ordinary store.
    bool bindEvent(Exec& x, const Variant& value, const Function* routine) const {
        Variant inst = objectValue(x, *obj, name);
        Member m = resolve(x, inst);
        if (auto* ep = std::get_if<std::shared_ptr<EventInfo>>(&m)) {
            assignEvent(x, inst, **ep, value, routine);
            return true;
        }
        return false;
    }

    [[noreturn]] void unknown(const Variant& inst) const {
        VariantObject* o = inst.liveObject();
        raiseError("У объекта класса " + (o ? o->className() : std::string("?")) + " нет члена " + name);
    }
};

// The value is evaluated before the target's object. For a routine reference r is the function and
// v its name, so an event is bound to the routine itself, while an ordinary late-bound property
// gets the name as text.
Flow EventAssignStmt::exec(Exec& x) const {
    enter(x, pos);
    try {
        Variant v = value->eval(x);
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

// ---------------------------------------------------------------- expression mode

struct ResolverNode : Expr {
    // The resolver is asked at each evaluation and not once while compiling, so one compiled
    // formula can be run again over changing values. A missing resolver and a false answer give
    // the same error.
    std::string name;
    std::shared_ptr<const Resolver> resolver;
    Variant eval(Exec&) const override {
        Variant v;
        if (resolver && resolver->value && resolver->value(name, v)) return v;
        raiseError("Переменная \"" + name + "\" не определена");
    }
};

struct ResolverCallNode : Expr {
    std::string name;
    std::vector<ExprP> args;
    std::shared_ptr<const Resolver> resolver;
    Variant eval(Exec& x) const override {
        std::vector<Variant> values = evalAll(x, args);
        Variant r;
        if (resolver && resolver->function && resolver->function(name, values, r)) return r;
        raiseError("Функция <" + name + "> не определена");
    }
};

// ---------------------------------------------------------------- intrinsics

struct IncDecNode : Expr {
    // With an address the variable is changed in place, and an integer whose sum does not overflow
    // needs neither opAdd nor coerce. Everything else takes the longer way: a value of another
    // kind, an overflowing sum, or a target without an address, which is read and then stored.
    ExprP target;
    ExprP delta;  // null: 1
    bool dec = false;
    Variant eval(Exec& x) const override {
        std::int64_t d = delta ? toInt(delta->eval(x)) : 1;
        if (dec) d = -d;
        if (Variant* a = target->address(x)) {
            if (std::int64_t* i = const_cast<std::int64_t*>(a->asInt())) {
                std::int64_t r;
                if (!__builtin_add_overflow(*i, d, &r)) {
                    *i = r;
                    return Variant();
                }
            }
            Variant r = opAdd(*a, Variant(d));
            // opAdd may return another kind of value than the variable was declared with, so the
            // sum is brought back to the declared type before it is put in place.
            coerce(r, target->type);
            *a = std::move(r);
            return Variant();
        }
        target->store(x, opAdd(target->eval(x), Variant(d)));
        return Variant();
    }
};

// Answers for the innermost exception being handled, and with an empty text outside any handler.
// If the handler named the exception, its object is asked and not the original error, because the
// script may have changed the message there.
struct ExceptionInfoNode : Expr {
    bool wantClass = false;
    Variant eval(Exec& x) const override {
        if (x.handling.empty()) return Variant(std::string());
        const Exec::Handling& h = x.handling.back();
        if (h.object) return Variant(wantClass ? h.object->className() : h.object->message);
        return Variant(std::string(wantClass ? h.error->className : h.error->what()));
    }
};

// ---------------------------------------------------------------- statements

struct BlockStmt : Stmt {
    std::vector<StmtP> body;
    Flow exec(Exec& x) const override {
        for (const StmtP& s : body) {
            Flow f = s->exec(x);
            // Anything but Normal ends the block and is handed up unchanged: Break and Continue to
            // the nearest loop, Exit to the end of the routine.
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }
};

// The value is computed first; the target's object and indexes are evaluated only when store runs.
struct AssignStmt : Stmt {
    ExprP target, value;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        target->store(x, value->eval(x));
        return Flow::Normal;
    }
};

// Assignment to a variable whose storage is reached directly.
struct AssignVarStmt : Stmt {
    ExprP target, value;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        // The shortcut needs a variable whose type takes an integer as it is. For a Float or
        // String variable the same integer has to go through coerce below.
        if (value->pure && (target->type.base == BaseType::Integer || target->type.base == BaseType::Variant)) {
            std::int64_t i;
            if (value->evalInt(x, i)) {
                target->address(x)->setInt(i);
                return Flow::Normal;
            }
        }
        Variant v = value->eval(x);
        coerce(v, target->type);
        *target->address(x) = std::move(v);
        return Flow::Normal;
    }
};

struct ExprStmt : Stmt {
    ExprP e;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        e->eval(x);
        return Flow::Normal;
    }
};

struct EmptyStmt : Stmt {
    Flow exec(Exec& x) const override {
        enter(x, pos);
        return Flow::Normal;
    }
};

struct IfStmt : Stmt {
    ExprP cond;
    StmtP then, otherwise;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        if (cond->evalBool(x)) return then ? then->exec(x) : Flow::Normal;
        return otherwise ? otherwise->exec(x) : Flow::Normal;
    }
};

// if ... else if ... else if ... else: the branches side by side.
struct IfChainStmt : Stmt {
    // The ladder is a flat list, so a hundred branches take no more native stack than one. Each
    // branch carries its own position, so an error in the third condition is reported there and
    // not at the first if.
    struct Branch {
        Pos pos;
        ExprP cond;
        StmtP body;
    };
    std::vector<Branch> branches;
    StmtP otherwise;
    Flow exec(Exec& x) const override {
        for (const Branch& b : branches) {
            enter(x, b.pos);
            if (b.cond->evalBool(x)) return b.body ? b.body->exec(x) : Flow::Normal;
        }
        return otherwise ? otherwise->exec(x) : Flow::Normal;
    }
};

// Continue needs no case of its own: like Normal it goes on to poll and the next test. poll is
// called on each pass, so even a loop with an empty body comes by it.
struct WhileStmt : Stmt {
    ExprP cond;
    StmtP body;
    Flow exec(Exec& x) const override {
        for (;;) {
            enter(x, pos);
            if (!cond->evalBool(x)) return Flow::Normal;
            Flow f = body ? body->exec(x) : Flow::Normal;
            if (f == Flow::Break) return Flow::Normal;
            if (f == Flow::Exit) return f;
            poll(x);
        }
    }
};

// The body runs once before the first test, and a continue inside it still leads to the condition.
// The condition has its own position, because it stands at the end of the loop, possibly many
// lines below.
struct RepeatStmt : Stmt {
    StmtP body;
    ExprP cond;
    Pos condPos;
    Flow exec(Exec& x) const override {
        for (;;) {
            Flow f = body->exec(x);
            if (f == Flow::Break) return Flow::Normal;
            if (f == Flow::Exit) return f;
            enter(x, condPos);
            if (cond->evalBool(x)) return Flow::Normal;
            poll(x);
        }
    }
};

// Both limits are evaluated once, before the first pass, and the variable is not touched when the
// range is empty. The loop runs on its own counter i, so an assignment to the variable in the body
// does not change the number of passes.
struct ForStmt : Stmt {
    ExprP var;
    ExprP from, to;
    bool down = false;
    StmtP body;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        std::int64_t a = toInt(from->eval(x));
        std::int64_t b = toInt(to->eval(x));
        if (down ? a < b : a > b) return Flow::Normal;
        // The distance is taken in unsigned arithmetic, where it fits even for the full 64-bit
        // range. From 1 to 3 it is 2, which makes three passes, as the count is tested after the
        // body.
        std::uint64_t count = down ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                                   : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
        std::int64_t i = a;
        // The address is asked for once and used on all passes; a null address means that the
        // variable has to be set through store each time.
        Variant* slot = var->address(x);
        for (std::uint64_t n = 0;; ++n) {
            if (slot) slot->setInt(i);
            else var->store(x, Variant(i));
            Flow f = body ? body->exec(x) : Flow::Normal;
            if (f == Flow::Break) break;
            if (f == Flow::Exit) return f;
            // enter runs once for the whole loop, so each pass looks at the attention flag itself.
            if (x.attention) x.attend();
            poll(x);
            // Leaving before the step keeps i from going past the largest or smallest integer.
            if (n == count) break;
            i = down ? i - 1 : i + 1;
        }
        return Flow::Normal;
    }
};

struct CaseBranchR {
    std::vector<RangeItem> labels;
    StmtP body;
};

struct CaseStmt : Stmt {
    ExprP sel;
    std::vector<CaseBranchR> branches;
    StmtP otherwise;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        Variant v = sel->eval(x);
        // Labels are tried in source order and the first match runs, without falling through into
        // the next branch. Both ends of a range belong to it: 3..5 takes 3 and 5.
        for (const CaseBranchR& br : branches)
            for (const RangeItem& r : br.labels) {
                bool hit;
                if (!r.high) {
                    // A label that can lend its value is compared in place; the others are
                    // evaluated into a temporary.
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
};

struct WithStmt : Stmt {
    std::vector<std::pair<ExprP, ExprP>> temps;  // temp variable, object
    StmtP body;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        // The objects are evaluated once, in order. A later one may be a member of an earlier one,
        // as b in with a, b do, so each temporary has to be filled before the next object is
        // evaluated.
        for (const auto& [t, o] : temps) *t->address(x) = o->eval(x);
        return body ? body->exec(x) : Flow::Normal;
    }
};

struct HandlerR {
    std::string cls;  // folded
    ExprP var;        // may be null
    StmtP body;
};

// A handler for Exception takes every error. A class that is not registered has no known ancestry,
// so apart from that it is caught only under its own name.
bool matches(Exec& x, const RuntimeError& e, const std::string& cls) {
    if (cls == "EXCEPTION") return true;
    std::string ec = foldName(e.className);
    if (ec == cls) return true;
    if (const ClassInfo* c = x.script->findClass(ec)) return c->inheritsFrom(cls);
    return false;
}

// Makes err the current exception for a bare raise and for the names that read its message and
// class. Only a pointer is kept, so the error must outlive the guard; the entry is also removed
// when the handler itself raises.
struct HandlingGuard {
    Exec& x;
    HandlingGuard(Exec& e, const RuntimeError* err, std::shared_ptr<ExceptionObject> obj = {}) : x(e) {
        x.handling.push_back({err, std::move(obj)});
    }
    ~HandlingGuard() { x.handling.pop_back(); }
};

// The handler runs inside the native catch block, and its Flow is returned as that of the whole
// statement, so exit or break written in a handler takes effect. A stop (Terminated) is not
// offered to the handlers.
struct TryExceptStmt : Stmt {
    StmtP body;
    std::vector<HandlerR> handlers;
    StmtP otherwise;  // the plain except part, or the else after on-handlers
    Flow exec(Exec& x) const override {
        enter(x, pos);
        Frame* frame = x.frame;
        int depth = x.depth;
        std::size_t handlingDepth = x.handling.size();
        try {
            return body->exec(x);
        } catch (Terminated&) {
            throw;
        } catch (...) {
            // The error may come from deeper calls, so the frame, the depth and the list of
            // handled exceptions are set back to what they were at the try. The handler's
            // variables would otherwise be looked for in the wrong frame.
            x.frame = frame;
            x.depth = depth;
            x.handling.resize(handlingDepth);
            // rethrowLocated turns a native exception into a located RuntimeError, so the handlers
            // deal with one type only. The copy lives as long as the handler runs, as the guard
            // below points to it.
            RuntimeError err("");
            try {
                rethrowLocated(x);
            } catch (RuntimeError& e) {
                err = e;
            }
            for (const HandlerR& h : handlers) {
                if (!matches(x, err, h.cls)) continue;
                std::shared_ptr<ExceptionObject> obj;
                if (h.var) {
                    // The script's variable and the handling entry share one object, so a message
                    // that the handler changes is the one a bare raise sends on.
                    obj = std::make_shared<ExceptionObject>(err.className, err.what());
                    *h.var->address(x) = Variant::object(obj);
                }
                HandlingGuard g(x, &err, obj);
                return h.body ? h.body->exec(x) : Flow::Normal;
            }
            // With on-handlers, no match and no else part, the error goes on with its position and
            // call chain. A plain except part has no handlers and takes whatever arrives.
            if (!handlers.empty() && !otherwise) throw err;
            HandlingGuard g(x, &err);
            return otherwise ? otherwise->exec(x) : Flow::Normal;
        }
    }
};

struct TryFinallyStmt : Stmt {
    StmtP body, fin;
    Flow exec(Exec& x) const override {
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
            Pos where = x.pos;
            fin->exec(x);
            x.pos = where;
            throw;
        } catch (...) {
            x.frame = frame;
            x.depth = depth;
            // The finally part moves x.pos while it runs, so the place of the failure is
            // remembered and put back before the error goes on.
            Pos where = x.pos;
            try {
                rethrowLocated(x);
            } catch (RuntimeError& e) {
                // If the finally part raises an error of its own, that one leaves the statement
                // and saved is dropped.
                RuntimeError saved = e;
                fin->exec(x);
                x.pos = where;
                throw saved;
            }
        }
        Flow g = fin->exec(x);
        // An exit, break or continue in the finally part overrides the way in which the body
        // ended.
        return g != Flow::Normal ? g : f;
    }
};

// Has three forms: without a value the innermost handled exception is raised again, an exception
// object gives its class and message, and any other value becomes the text of a plain exception.
// Each is thrown as a new RuntimeError, so later changes to the script's object do not reach an
// error already on its way.
struct RaiseStmt : Stmt {
    ExprP value;
    Flow exec(Exec& x) const override {
        enter(x, pos);
        if (!value) {
            if (x.handling.empty()) raiseError("raise без исключения вне блока except");
            const Exec::Handling& h = x.handling.back();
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
        if (auto* o = dynamic_cast<ExceptionObject*>(v.liveObject())) {
            RuntimeError e(o->message, o->className());
            locateError(x, e);
            throw e;
        }
        RuntimeError e(toText(v));
        locateError(x, e);
        throw e;
    }
};

struct FlowStmt : Stmt {
    Flow f;
    explicit FlowStmt(Flow v) : f(v) {}
    Flow exec(Exec& x) const override {
        enter(x, pos);
        return f;
    }
};

} // namespace

} // namespace qx::script::rt

namespace qx::script::rt {

namespace {

using namespace qx::script::ast;

// Lets the compiler treat an untyped constant as if it were typed. Kinds without a case of their
// own, objects among them, count as variant and are settled at run time.
Type typeOfValue(const Variant& v) {
    switch (v.kind()) {
    case Variant::Kind::Int: return Type::of(BaseType::Integer);
    case Variant::Kind::Float: return Type::of(BaseType::Float);
    case Variant::Kind::Money: return Type::of(BaseType::Currency);
    case Variant::Kind::Date: return Type::of(BaseType::Date);
    case Variant::Kind::Bool: return Type::of(BaseType::Bool);
    case Variant::Kind::Text: return Type::of(BaseType::String);
    default: return Type::variant();
    }
}

// Describes a with object while its body is being compiled: where its temporary lives, and the
// type by which its members are looked up. The slot itself is declared as variant, so the type has
// to be remembered here.
struct WithEntry {
    int level;
    int slot;
    Type type;
};

// Translates one program, formula or fragment. scope and fn say where the compiler stands and are
// switched for each unit and routine body; a null fn means unit level, where variables become
// globals. Mistakes in the source leave through fail as a CompileError that carries the position
// and the unit name.
class Compiler {
public:
    Compiler(Script& s, Program& p) : script(s), prog(p) {}

    Script& script;
    Program& prog;
    Scope* scope = nullptr;
    Function* fn = nullptr;
    std::vector<WithEntry> withs;
    // The number of loops around the current statement: at 0 break and continue are refused, and a
    // routine body starts again from 0.
    int loops = 0;
    // Set for formulas: names that nobody knows become resolver nodes and not errors, and names in
    // square brackets are allowed.
    bool exprMode = false;
    // Set when code is compiled for frames that may exist already. Their size is fixed, so
    // whatever would need a new slot is refused.
    bool noNewSlots = false;
    std::shared_ptr<const Resolver> resolver;

    // ---------------------------------------------------------------- helpers

    [[noreturn]] void fail(const std::string& msg, Pos p) const {
        std::string unit = p.unit >= 0 && p.unit < static_cast<int>(prog.unitNames.size()) ? prog.unitNames[p.unit] : "";
        throw CompileError(msg, p, unit);
    }

    // 0 is the unit level, 1 a routine declared there, 2 a routine nested inside that one.
    int level() const { return scope ? scope->level : 0; }

    // The program owns the scopes, because functions keep pointers to them after this compiler is
    // gone and compileInScope looks names up in them later.
    Scope* newScope(Scope* outer, Function* f, int lvl, int unit) {
        auto s = std::make_unique<Scope>();
        s->outer = outer;
        s->fn = f;
        s->level = lvl;
        s->unit = unit;
        prog.scopes.push_back(std::move(s));
        return prog.scopes.back().get();
    }

    // Hands out the next slot of the current routine, or the next global at unit level. Slots are
    // not shared between variables, even if these are never alive together. A variant slot of a
    // routine gets no initialiser; compileBody finds such slots afterwards and lists them in
    // resets.
    int newSlot(const Type& t, Pos p) {
        if (noNewSlots) fail("Здесь нельзя объявлять переменные", p);
        if (fn) {
            int s = fn->slotCount++;
            if (!t.isVariant()) fn->inits.push_back({s, t});
            return s;
        }
        int s = prog.globalCount++;
        prog.globalInits.push_back({s, t});
        return s;
    }

    // Picks the node by distance: level 0 is a global, the current level a local, and anything
    // between is reached over static links. From level 3 a variable of level 1 becomes an
    // OuterNode with 2 hops.
    ExprP varNode(int symLevel, int slot, const Type& t) const {
        ExprP e;
        if (symLevel == 0) e = std::make_unique<GlobalNode>(slot);
        else if (symLevel == level()) e = std::make_unique<LocalNode>(slot);
        else e = std::make_unique<OuterNode>(level() - symLevel, slot);
        e->type = t;
        return e;
    }

    // The same distance rule as in varNode, in one node class: a parameter of the current routine
    // has 0 hops, one of the routine around it 1.
    ExprP refNode(int symLevel, int index, const Type& t) const {
        auto e = std::make_unique<RefNode>(level() - symLevel, index);
        e->type = t;
        return e;
    }

    // Searches from the innermost scope outwards, and in each scope its own names before those of
    // the units it uses. Imports are not followed further, so a unit used by a used unit stays
    // invisible. If two used units declare the same name, the one listed first wins.
    const Sym* lookup(const std::string& upper) const {
        for (Scope* s = scope; s; s = s->outer) {
            auto it = s->names.find(upper);
            if (it != s->names.end()) return &it->second;
            for (Scope* imp : s->imports) {
                auto jt = imp->names.find(upper);
                if (jt != imp->names.end()) return &jt->second;
            }
        }
        return nullptr;
    }

    // Only the current scope is checked, so a local name may hide one from an outer scope or from
    // a used unit.
    void declare(const Name& n, Sym sym) {
        auto it = scope->names.find(n.upper);
        if (it != scope->names.end()) fail("Повторное объявление идентификатора " + n.text, n.pos);
        scope->names.emplace(n.upper, std::move(sym));
    }

    // Collects the lines on which something runs. Fragments compiled later against a finished
    // program must not add any, since their line numbers count in a text of their own.
    void markLine(const Pos& p) {
        if (noNewSlots) return;
        if (p.unit >= 0 && p.unit < static_cast<int>(prog.executableLines.size()))
            prog.executableLines[p.unit].insert(p.line);
    }

    template <class T>
    std::unique_ptr<T> node(Pos p) {
        auto n = std::make_unique<T>();
        n->pos = p;
        return n;
    }

    // ---------------------------------------------------------------- types

    Type resolveType(const TypeSpec* t) {
        if (!t) return Type::variant();
        switch (t->form) {
        case TypeSpec::Form::Named: {
            // Types declared in the script come before registered ones, so a script may reuse a
            // registered name.
            if (const Sym* s = lookup(t->name.upper); s && s->kind == Sym::Kind::Type) return s->type;
            Type out;
            if (script.resolveType(t->name.upper, out)) return out;
            fail("Неизвестный тип " + t->name.text, t->name.pos);
        }
        case TypeSpec::Form::StaticArray: {
            Type a = Type::of(BaseType::Array, "array");
            for (const auto& r : t->ranges) a.bounds.push_back({r.low, r.high});
            // Counts the elements over all dimensions: 1..100 by 1..200 makes 20000. The limit
            // refuses an oversized array while compiling, before any variable of the type has to
            // be filled.
            std::int64_t total = 1;
            for (const auto& b : a.bounds) {
                total *= (b.high - b.low + 1);
                if (total > 10000000) fail("Слишком большой массив", t->pos);
            }
            a.element = std::make_shared<Type>(resolveType(t->element.get()));
            return a;
        }
        case TypeSpec::Form::DynamicArray:
        case TypeSpec::Form::OpenArray: {
            Type a = Type::of(BaseType::Array, "array");
            a.openArray = t->form == TypeSpec::Form::OpenArray;
            a.element = std::make_shared<Type>(resolveType(t->element.get()));
            return a;
        }
        }
        return Type::variant();
    }

    // Null means that members cannot be checked while compiling, which leads the callers to late
    // binding or to the next meaning of a name.
    const ClassInfo* classOf(const Type& t) const {
        if (t.base != BaseType::Object || t.className.empty()) return nullptr;
        return script.findClass(t.className);
    }

    // ---------------------------------------------------------------- constants

    Variant constValue(const ast::Expr& e) {
        // Relies on folding: an expression counts as constant when expr reduces it to a ConstNode.
        // So 2 * 3 is accepted, and so is the name of an earlier constant, while a call is not.
        ExprP n = expr(e);
        if (auto* c = dynamic_cast<ConstNode*>(n.get())) return c->value;
        fail("Ожидается константное выражение", e.pos);
    }

    // ---------------------------------------------------------------- declarations

    struct Pending {
        const FuncDecl* decl;
        Function* fn;
    };

    // Follows the source order, which b.order records as a kind letter with an index into the list
    // of that kind; a constant or type must therefore be declared before another declaration uses
    // it. Variable initialisers become assignments in inits, which the callers place ahead of the
    // block's own statements.
    void declareBlock(const Block& b, std::vector<StmtP>& inits) {
        std::vector<Pending> pending;
        for (auto [kind, i] : b.order) {
            switch (kind) {
            case 'c': {
                const ConstDecl& c = b.consts[i];
                Variant v = constValue(*c.value);
                Type t = c.type ? resolveType(c.type.get()) : typeOfValue(v);
                // coerce raises a run-time error, which would have no position here; it is turned
                // into a compile error at the constant.
                try {
                    coerce(v, t);
                } catch (const RuntimeError& e) {
                    fail(e.what(), c.pos);
                }
                Sym s;
                s.kind = Sym::Kind::Const;
                s.value = v;
                s.type = t;
                s.level = level();
                declare(c.name, s);
                break;
            }
            case 't': {
                const TypeDecl& td = b.types[i];
                Sym s;
                s.kind = Sym::Kind::Type;
                s.level = level();
                if (!td.enumLiterals.empty()) {
                    s.type = Type::of(BaseType::Integer, td.name.text);
                    // Enumeration literals are integer constants numbered from 0 and declared
                    // beside the type: (Red, Green, Blue) gives Red = 0, Green = 1 and Blue = 2.
                    std::int64_t v = 0;
                    for (const Name& lit : td.enumLiterals) {
                        Sym c;
                        c.kind = Sym::Kind::Const;
                        c.value = Variant(v++);
                        c.type = s.type;
                        declare(lit, c);
                    }
                } else {
                    s.type = resolveType(td.type.get());
                }
                declare(td.name, s);
                break;
            }
            case 'v': {
                const VarDecl& v = b.vars[i];
                Type t = resolveType(v.type.get());
                for (const Name& n : v.names) {
                    Sym s;
                    s.kind = Sym::Kind::Var;
                    s.level = level();
                    s.type = t;
                    s.index = newSlot(t, n.pos);
                    declare(n, s);
                    if (v.init) {
                        auto a = node<AssignVarStmt>(v.pos);
                        a->target = varNode(s.level, s.index, t);
                        a->value = expr(*v.init);
                        inits.push_back(std::move(a));
                    }
                }
                break;
            }
            case 'f': {
                const FuncDecl& d = *b.funcs[i];
                pending.push_back({&d, declareFunction(d)});
                break;
            }
            }
        }
        // Bodies wait until every declaration of the block is known, so a routine can call a later
        // one and see variables declared below it. A forward declaration has no body to compile;
        // its definition has an entry of its own.
        for (const Pending& p : pending)
            if (!p.decl->forward) compileBody(*p.decl, p.fn);
    }

    // Creates the function record with its scope and parameter layout and leaves the body for
    // later, so that calls can be compiled against it at once. A body that follows a forward
    // declaration gets the record made then, and with it the parameters and the result type stated
    // there.
    Function* declareFunction(const FuncDecl& d) {
        auto it = scope->names.find(d.name.upper);
        if (it != scope->names.end()) {
            if (it->second.kind == Sym::Kind::Func && !it->second.fn->defined && !d.forward) return it->second.fn;
            fail("Повторное объявление идентификатора " + d.name.text, d.name.pos);
        }
        auto f = std::make_unique<Function>();
        Function* fp = f.get();
        prog.functions.push_back(std::move(f));
        fp->name = d.name.text;
        fp->upper = d.name.upper;
        fp->level = level() + 1;
        fp->unit = d.pos.unit;
        fp->pos = d.pos;
        fp->isFunction = d.isFunction;
        fp->scope = newScope(scope, fp, fp->level, d.pos.unit);
        for (const ParamDecl& pd : d.params) {
            Type t = resolveType(pd.type.get());
            if (pd.type && pd.type->form == TypeSpec::Form::OpenArray) t.openArray = true;
            Variant def;
            if (pd.defaultValue) def = constValue(*pd.defaultValue);
            for (const Name& n : pd.names) {
                ParamSlot ps;
                ps.name = n.text;
                ps.mode = pd.mode == ParamMode::Var     ? Param::Mode::Var
                          : pd.mode == ParamMode::Out   ? Param::Mode::Out
                          : pd.mode == ParamMode::Const ? Param::Mode::Const
                                                        : Param::Mode::Value;
                ps.type = t;
                ps.hasDefault = static_cast<bool>(pd.defaultValue);
                ps.defaultValue = def;
                Sym s;
                s.level = fp->level;
                s.type = t;
                if (ps.byRef()) {
                    // By-reference parameters are counted apart: their index refers to the frame's
                    // refs, that of the others to its slots. For (a; var b; c) the slots are a = 0
                    // and c = 1, while b is reference 0.
                    ps.index = fp->refCount++;
                    s.kind = Sym::Kind::Ref;
                } else {
                    ps.index = fp->slotCount++;
                    s.kind = Sym::Kind::Var;
                }
                s.index = ps.index;
                if (fp->scope->names.count(n.upper)) fail("Повторное имя параметра " + n.text, n.pos);
                fp->scope->names.emplace(n.upper, s);
                fp->params.push_back(std::move(ps));
            }
        }
        if (fp->isFunction) {
            fp->resultType = resolveType(d.result.get());
            // The result takes the first slot after the value parameters, and the body reaches it
            // under the name Result.
            fp->resultSlot = fp->slotCount++;
            if (!fp->resultType.isVariant()) fp->inits.push_back({fp->resultSlot, fp->resultType});
            Sym r;
            r.kind = Sym::Kind::Var;
            r.level = fp->level;
            r.index = fp->resultSlot;
            r.type = fp->resultType;
            fp->scope->names.emplace("RESULT", r);
        }
        Sym s;
        s.kind = Sym::Kind::Func;
        s.fn = fp;
        s.level = level();
        scope->names.emplace(d.name.upper, s);
        return fp;
    }

    // Saves where the compiler stands, compiles the routine and puts everything back. With objects
    // and loops around the declaration do not reach into the body, so both start empty; otherwise
    // a name could bind to a temporary in another routine's frame.
    void compileBody(const FuncDecl& d, Function* f) {
        Scope* savedScope = scope;
        Function* savedFn = fn;
        std::vector<WithEntry> savedWiths = std::move(withs);
        int savedLoops = loops;
        withs.clear();
        loops = 0;
        scope = f->scope;
        fn = f;
        auto block = node<BlockStmt>(d.pos);
        declareBlock(d.locals, block->body);
        StmtP body = stmt(*d.body);
        block->body.push_back(std::move(body));
        f->body = std::move(block);
        f->defined = true;
        // Worked out last, because with statements and exception variables add slots while the
        // body is compiled. With a value parameter in slot 0, a typed result in slot 1 and an
        // untyped variable in slot 2, only slot 2 goes to resets.
        std::vector<bool> assigned(static_cast<std::size_t>(f->slotCount), false);
        for (const ParamSlot& p : f->params)
            if (!p.byRef()) assigned[p.index] = true;
        for (const auto& [slot, t] : f->inits) assigned[slot] = true;
        for (int i = 0; i < f->slotCount; ++i)
            if (!assigned[i]) f->resets.push_back(i);
        scope = savedScope;
        fn = savedFn;
        withs = std::move(savedWiths);
        loops = savedLoops;
    }

    // ---------------------------------------------------------------- statements

    // Nesting of statements and expressions as the compiler descends them;
    // the parser bounds most of it, member and call chains are bounded here.
    int depth = 0;
    // Measures how deep stmt and expr are inside each other and ends in a compile error before the
    // native stack is in danger. The constructor lowers the count itself when it fails, as its
    // destructor will not run then.
    struct Nesting {
        Compiler& c;
        Nesting(Compiler& comp, Pos p) : c(comp) {
            if (++c.depth > kMaxCompileDepth) {
                --c.depth;
                c.fail("Слишком глубокая вложенность", p);
            }
        }
        ~Nesting() { --c.depth; }
    };

    // Translates one statement. A missing body stays a null pointer, which the statement nodes
    // take as nothing to do. The loop count is raised only around the body, so the condition and
    // limits of a loop are compiled outside it.
    StmtP stmt(const ast::Stmt& s) {
        Nesting nesting(*this, s.pos);
        switch (s.kind) {
        case StmtKind::Empty: return node<EmptyStmt>(s.pos);
        case StmtKind::Compound: {
            auto b = node<BlockStmt>(s.pos);
            for (const StmtPtr& c : s.body) b->body.push_back(stmt(*c));
            return b;
        }
        case StmtKind::Assign: return assignment(s);
        case StmtKind::Call: {
            markLine(s.pos);
            auto e = node<ExprStmt>(s.pos);
            e->e = callStatement(*s.target);
            return e;
        }
        case StmtKind::If: {
            markLine(s.pos);
            // An if whose else part is no further if becomes an IfStmt. Otherwise the whole ladder
            // is flattened into one node, so its length counts neither against the nesting limit
            // nor against the native stack when it runs.
            if (!s.otherwise || s.otherwise->kind != StmtKind::If) {
                auto n = node<IfStmt>(s.pos);
                n->cond = expr(*s.target);
                if (s.then) n->then = stmt(*s.then);
                if (s.otherwise) n->otherwise = stmt(*s.otherwise);
                return n;
            }
            auto n = node<IfChainStmt>(s.pos);
            const ast::Stmt* at = &s;
            // When the loop ends, at is the final else statement, or null if the ladder has none.
            for (; at && at->kind == StmtKind::If; at = at->otherwise.get()) {
                markLine(at->pos);
                IfChainStmt::Branch b;
                b.pos = at->pos;
                b.cond = expr(*at->target);
                if (at->then) b.body = stmt(*at->then);
                n->branches.push_back(std::move(b));
            }
            if (at) n->otherwise = stmt(*at);
            return n;
        }
        case StmtKind::While: {
            markLine(s.pos);
            auto n = node<WhileStmt>(s.pos);
            n->cond = expr(*s.target);
            ++loops;
            if (s.then) n->body = stmt(*s.then);
            --loops;
            return n;
        }
        case StmtKind::Repeat: {
            auto n = node<RepeatStmt>(s.pos);
            auto b = node<BlockStmt>(s.pos);
            ++loops;
            for (const StmtPtr& c : s.body) b->body.push_back(stmt(*c));
            --loops;
            n->body = std::move(b);
            n->cond = expr(*s.target);
            n->condPos = s.target->pos;
            // The line of the condition is marked and not that of repeat, because nothing runs at
            // the word repeat itself.
            markLine(s.target->pos);
            return n;
        }
        case StmtKind::For: {
            markLine(s.pos);
            auto n = node<ForStmt>(s.pos);
            n->var = lvalue(*s.target);
            // Properties and array elements are refused. ForStmt looks up the variable's address
            // once and writes to it on every pass, which suits only a plain variable.
            if (!(dynamic_cast<LocalNode*>(n->var.get()) || dynamic_cast<GlobalNode*>(n->var.get()) ||
                  dynamic_cast<OuterNode*>(n->var.get()) || dynamic_cast<RefNode*>(n->var.get()) ||
                  dynamic_cast<HostVarNode*>(n->var.get())))
                fail("Переменная цикла должна быть переменной", s.target->pos);
            n->from = expr(*s.value);
            n->to = expr(*s.limit);
            n->down = s.downto;
            ++loops;
            if (s.then) n->body = stmt(*s.then);
            --loops;
            return n;
        }
        case StmtKind::Case: {
            markLine(s.pos);
            auto n = node<CaseStmt>(s.pos);
            n->sel = expr(*s.target);
            for (const CaseBranch& br : s.branches) {
                CaseBranchR r;
                for (const ExprPtr& l : br.labels) r.labels.push_back(rangeItem(*l));
                if (br.body) r.body = stmt(*br.body);
                n->branches.push_back(std::move(r));
            }
            if (s.otherwise) n->otherwise = stmt(*s.otherwise);
            return n;
        }
        case StmtKind::With: {
            markLine(s.pos);
            auto n = node<WithStmt>(s.pos);
            std::size_t pushed = 0;
            for (const ExprPtr& o : s.withObjects) {
                // Compiled before its own entry is pushed, so the expression sees the with objects
                // to its left but not itself.
                ExprP obj = expr(*o);
                Type t = obj->type;
                int slot = newSlot(Type::variant(), o->pos);
                ExprP temp = varNode(fn ? fn->level : 0, slot, Type::variant());
                n->temps.push_back({std::move(temp), std::move(obj)});
                withs.push_back({fn ? fn->level : 0, slot, t});
                ++pushed;
            }
            if (s.then) n->body = stmt(*s.then);
            // The entries disappear with the body, while the slots stay with the routine.
            withs.resize(withs.size() - pushed);
            return n;
        }
        case StmtKind::TryExcept: {
            markLine(s.pos);
            auto n = node<TryExceptStmt>(s.pos);
            auto b = node<BlockStmt>(s.pos);
            for (const StmtPtr& c : s.body) b->body.push_back(stmt(*c));
            n->body = std::move(b);
            for (const ExceptHandler& h : s.handlers) {
                HandlerR r;
                r.cls = h.className.upper;
                if (!h.var.upper.empty()) {
                    // The variable carries the class of the on clause, so its members can be
                    // resolved while compiling if that class is registered. The slot is a plain
                    // variant, which TryExceptStmt fills with the exception object.
                    Type t = Type::of(BaseType::Object, h.className.text);
                    t.className = h.className.upper;
                    int slot = newSlot(Type::variant(), h.var.pos);
                    r.var = varNode(fn ? fn->level : 0, slot, t);
                    Sym sym;
                    sym.kind = Sym::Kind::Var;
                    sym.level = fn ? fn->level : 0;
                    sym.index = slot;
                    sym.type = t;
                    auto old = scope->names.find(h.var.upper);
                    // The variable exists only inside its handler. A name of the same scope that
                    // it hides is taken out for that time and put back afterwards, so the handler
                    // variable does not count as a second declaration.
                    std::optional<Sym> saved;
                    if (old != scope->names.end()) {
                        saved = old->second;
                        scope->names.erase(old);
                    }
                    scope->names.emplace(h.var.upper, sym);
                    if (h.body) r.body = stmt(*h.body);
                    scope->names.erase(h.var.upper);
                    if (saved) scope->names.emplace(h.var.upper, *saved);
                } else if (h.body) {
                    r.body = stmt(*h.body);
                }
                n->handlers.push_back(std::move(r));
            }
            // Without an else part otherwise stays null, which TryExceptStmt reads as passing on
            // an error that no handler matches. A plain except part gets a block in any case, and
            // an empty one drops the error.
            if (!s.handlers.empty() && !s.hasHandlerElse) return n;
            auto e = node<BlockStmt>(s.pos);
            for (const StmtPtr& c : s.handlerBody) e->body.push_back(stmt(*c));
            n->otherwise = std::move(e);
            return n;
        }
        case StmtKind::TryFinally: {
            markLine(s.pos);
            auto n = node<TryFinallyStmt>(s.pos);
            auto b = node<BlockStmt>(s.pos);
            for (const StmtPtr& c : s.body) b->body.push_back(stmt(*c));
            auto f = node<BlockStmt>(s.pos);
            for (const StmtPtr& c : s.handlerBody) f->body.push_back(stmt(*c));
            n->body = std::move(b);
            n->fin = std::move(f);
            return n;
        }
        case StmtKind::Raise: {
            markLine(s.pos);
            auto n = node<RaiseStmt>(s.pos);
            if (s.value) n->value = expr(*s.value);
            return n;
        }
        case StmtKind::Exit: {
            markLine(s.pos);
            if (!s.value) return flow(Flow::Exit, s.pos);
            // Exit with a value is an assignment to the result followed by a plain exit, so there
            // has to be a result slot to assign to.
            if (!fn || !fn->isFunction) fail("Exit со значением допустим только в функции", s.pos);
            auto b = node<BlockStmt>(s.pos);
            auto a = node<AssignVarStmt>(s.pos);
            a->target = varNode(fn->level, fn->resultSlot, fn->resultType);
            a->value = expr(*s.value);
            b->body.push_back(std::move(a));
            b->body.push_back(flow(Flow::Exit, s.pos));
            return b;
        }
        case StmtKind::Break:
        case StmtKind::Continue:
            markLine(s.pos);
            if (loops == 0) fail(s.kind == StmtKind::Break ? "break вне цикла" : "continue вне цикла", s.pos);
            return flow(s.kind == StmtKind::Break ? Flow::Break : Flow::Continue, s.pos);
        }
        fail("Неизвестный оператор", s.pos);
    }

    StmtP flow(Flow f, Pos p) {
        auto n = std::make_unique<FlowStmt>(f);
        n->pos = p;
        return n;
    }

    // Only set items and case labels come through here, and only here is the range operator
    // accepted; elsewhere binary reports it.
    RangeItem rangeItem(const ast::Expr& e) {
        RangeItem r;
        if (e.kind == ExprKind::Binary && e.op == "..") {
            r.low = expr(*e.left);
            r.high = expr(*e.right);
        } else {
            r.low = expr(e);
        }
        return r;
    }

    // Chooses the statement node by the target. Late-bound members go with the events, since only
    // the run shows whether the member is one. Script variables get AssignVarStmt, which writes to
    // their address, and everything else goes through store.
    StmtP assignment(const ast::Stmt& s) {
        markLine(s.pos);
        ExprP target = lvalue(*s.target);
        bool eventTarget = dynamic_cast<EventNode*>(target.get()) || dynamic_cast<DynMemberNode*>(target.get());
        if (eventTarget) {
            auto n = node<EventAssignStmt>(s.pos);
            n->value = eventValue(*s.value);
            n->target = std::move(target);
            return n;
        }
        if (!target->assignable()) fail("Левая часть присваивания не может быть изменена", s.target->pos);
        bool direct = dynamic_cast<LocalNode*>(target.get()) || dynamic_cast<GlobalNode*>(target.get()) ||
                      dynamic_cast<OuterNode*>(target.get()) || dynamic_cast<RefNode*>(target.get());
        if (direct) {
            auto n = node<AssignVarStmt>(s.pos);
            n->target = std::move(target);
            n->value = expr(*s.value);
            return n;
        }
        auto n = node<AssignStmt>(s.pos);
        n->target = std::move(target);
        n->value = expr(*s.value);
        return n;
    }

    // The value of an event assignment: a procedure of the script by its bare
    // name or @name stays a reference to the procedure.
    ExprP eventValue(const ast::Expr& e) {
        const ast::Expr* id = &e;
        if (e.kind == ExprKind::AddressOf && e.left) id = e.left.get();
        if (id->kind == ExprKind::Ident)
            if (const Sym* s = lookup(id->name.upper); s && s->kind == Sym::Kind::Func) {
                auto r = std::make_unique<RoutineRefNode>(s->fn);
                r->pos = e.pos;
                return r;
            }
        return expr(e);
    }

    // ---------------------------------------------------------------- names

    bool isSpecial(const std::string& u) const {
        return u == "TRUE" || u == "FALSE" || u == "NULL" || u == "UNASSIGNED";
    }

    ExprP special(const std::string& u, Pos p) {
        Variant v = u == "TRUE" ? Variant(true) : u == "FALSE" ? Variant(false) : u == "NULL" ? Variant::null() : Variant();
        auto c = std::make_unique<ConstNode>(v);
        c->pos = p;
        c->type = typeOfValue(v);
        return c;
    }

    // Walks outwards from the current routine, so a routine nested in a function can also assign
    // the function's result by its name.
    const Function* enclosingFunctionNamed(const std::string& upper) const {
        for (Function* f = fn; f;) {
            if (f->upper == upper) return f;
            Scope* s = f->scope ? f->scope->outer : nullptr;
            f = s ? s->fn : nullptr;
        }
        return nullptr;
    }

    // A name the compiler can resolve somehow (expression mode decides by it
    // whether a dotted name goes to the resolver whole).
    bool knownName(const std::string& u) const {
        if (isSpecial(u) || lookup(u)) return true;
        for (const WithEntry& w : withs)
            if (const ClassInfo* c = classOf(w.type); c && !std::holds_alternative<std::monostate>(c->findMember(u)))
                return true;
        return static_cast<bool>(script.find(u));
    }

    // The node is made as a variant, like its slot, and then given the object's own type, so that
    // members can be looked up on it while compiling.
    ExprP withVar(const WithEntry& w) const {
        ExprP e = varNode(w.level, w.slot, Type::variant());
        e->type = w.type;
        return e;
    }

    // Makes the node for a member that registration knows and finds misuse while compiling: a
    // wrong number of arguments, arguments given to a property, or an indexed property without its
    // index. An empty member ends in the last fail, and the callers rule it out beforehand.
    ExprP memberNode(ExprP obj, const Member& m, const std::string& name, std::vector<ExprP> args, bool hasArgs,
                     Pos p) {
        if (auto* mp = std::get_if<std::shared_ptr<MethodInfo>>(&m)) {
            const Signature& sig = (*mp)->sig;
            checkCount(sig, args.size(), name, p);
            auto n = std::make_unique<MethodNode>();
            n->pos = p;
            n->obj = std::move(obj);
            n->m = *mp;
            n->args = std::move(args);
            n->type = sig.result;
            return n;
        }
        if (auto* pp = std::get_if<std::shared_ptr<PropertyInfo>>(&m)) {
            if (hasArgs) fail(name + " не является методом", p);
            if ((*pp)->indexed) fail("Свойство " + name + " требует индекса", p);
            auto n = std::make_unique<PropNode>();
            n->pos = p;
            n->obj = std::move(obj);
            n->p = *pp;
            n->type = (*pp)->type;
            return n;
        }
        if (auto* ep = std::get_if<std::shared_ptr<EventInfo>>(&m)) {
            auto n = std::make_unique<EventNode>();
            n->pos = p;
            n->obj = std::move(obj);
            n->e = *ep;
            return n;
        }
        fail("Неизвестный член " + name, p);
    }

    void checkCount(const Signature& sig, std::size_t n, const std::string& name, Pos p) {
        // A single open-array parameter takes any number of arguments above the required ones. In
        // all other cases the number must lie between the required and the declared parameters.
        if (n > sig.params.size() && !(sig.params.size() == 1 && sig.params[0].type.openArray))
            fail("Слишком много параметров при вызове " + name, p);
        if (n < sig.required()) fail("Недостаточно параметров при вызове " + name, p);
    }

    std::vector<ExprP> args(const std::vector<ExprPtr>& as) {
        std::vector<ExprP> out;
        for (const ExprPtr& a : as) out.push_back(expr(*a));
        return out;
    }

    ExprP dynMember(ExprP obj, const Name& n, std::vector<ExprP> a, Pos p) {
        auto d = std::make_unique<DynMemberNode>();
        d->pos = p;
        // Read before obj is moved away on the next line. At run time classOfObject falls back on
        // this class when the object's own one is not registered.
        d->staticClass = obj->type.base == BaseType::Object ? obj->type.className : std::string();
        d->obj = std::move(obj);
        d->name = n.text;
        d->upper = n.upper;
        d->args = std::move(a);
        return d;
    }

    ExprP scriptCall(const Function* f, const std::vector<ExprPtr>& as, Pos p) {
        if (as.size() > f->params.size()) fail("Слишком много параметров при вызове " + f->name, p);
        if (as.size() < f->required()) fail("Недостаточно параметров при вызове " + f->name, p);
        // The number of static links from here to the scope that declares f: a level 2 routine
        // calling itself gives 2 - 2 + 1 = 1, and its level 1 parent calling it gives 1 - 2 + 1 =
        // 0.
        auto c = std::make_unique<ScriptCallNode>(f, level() - f->level + 1);
        c->pos = p;
        c->args = args(as);
        // Refused while compiling, because the body would otherwise write to something that cannot
        // take the value, as with a literal passed to a var parameter.
        for (std::size_t i = 0; i < c->args.size(); ++i)
            if (f->params[i].byRef() && !c->args[i]->assignable())
                fail("Параметр " + f->params[i].name + " должен быть переменной", as[i]->pos);
        c->type = f->isFunction ? f->resultType : Type::variant();
        return c;
    }

    ExprP hostCall(const std::shared_ptr<FunctionInfo>& f, const std::vector<ExprPtr>& as, Pos p) {
        checkCount(f->sig, as.size(), f->sig.name, p);
        auto c = std::make_unique<HostCallNode>();
        c->pos = p;
        c->f = f;
        c->args = args(as);
        c->type = f->sig.result;
        return c;
    }

    // Serves Class.Member. A null argument list means that no parentheses were written and counts
    // as an empty one. A constructor's node gets the class before the dot as its type, so members
    // that follow are looked up there; any other method keeps its declared result type.
    ExprP ctorCall(const ClassInfo* cls, const Name& member, const std::vector<ExprPtr>* as, Pos p) {
        Member m = cls->findMember(member.upper);
        auto* mp = std::get_if<std::shared_ptr<MethodInfo>>(&m);
        if (!mp) fail("У класса " + cls->name + " нет метода " + member.text, member.pos);
        std::vector<ExprPtr> none;
        const std::vector<ExprPtr>& a = as ? *as : none;
        checkCount((*mp)->sig, a.size(), member.text, p);
        auto c = std::make_unique<CtorNode>();
        c->pos = p;
        c->m = *mp;
        c->args = args(a);
        if ((*mp)->sig.kind == Signature::Kind::Constructor) {
            c->type = Type::of(BaseType::Object, cls->name);
            c->type.className = cls->upper;
        } else {
            c->type = (*mp)->sig.result;
        }
        return c;
    }

    // Ident in value position; `wantCall`: a statement naming a procedure.
    ExprP identValue(const ast::Expr& e, bool wantCall) {
        // The order of the steps decides what a name means: true, false, null and unassigned
        // unless the script redeclares them, then members of with objects from the innermost
        // outwards, the script's own names, the names for the current exception, registered
        // variables, constants and functions, and at last with objects of unknown class.
        const std::string& u = e.name.upper;
        const Sym* s = lookup(u);
        if (!s && isSpecial(u)) return special(u, e.pos);
        for (auto w = withs.rbegin(); w != withs.rend(); ++w)
            if (const ClassInfo* c = classOf(w->type)) {
                Member m = c->findMember(u);
                if (!std::holds_alternative<std::monostate>(m)) return memberNode(withVar(*w), m, e.name.text, {}, false, e.pos);
            }
        if (s) {
            switch (s->kind) {
            case Sym::Kind::Var: return varNode(s->level, s->index, s->type);
            case Sym::Kind::Ref: return refNode(s->level, s->index, s->type);
            case Sym::Kind::Const: {
                auto c = std::make_unique<ConstNode>(s->value);
                c->pos = e.pos;
                c->type = s->type;
                return c;
            }
            case Sym::Kind::Func:
                // Where a value is expected a procedure cannot be called, so its bare name stays a
                // reference that events can be bound to; a function is called without arguments.
                // As a statement both are called.
                if (!s->fn->isFunction && !wantCall) {
                    auto r = std::make_unique<RoutineRefNode>(s->fn);
                    r->pos = e.pos;
                    return r;
                }
                return scriptCall(s->fn, {}, e.pos);
            case Sym::Kind::Type: fail("Тип " + e.name.text + " нельзя использовать как значение", e.pos);
            }
        }
        if (u == "EXCEPTIONMESSAGE" || u == "EXCEPTIONCLASSNAME") {
            auto n = std::make_unique<ExceptionInfoNode>();
            n->pos = e.pos;
            n->wantClass = u == "EXCEPTIONCLASSNAME";
            n->type = Type::of(BaseType::String);
            return n;
        }
        Symbol sym = script.find(u);
        if (sym.variable) {
            auto n = std::make_unique<HostVarNode>(sym.variable);
            n->pos = e.pos;
            n->type = sym.variable->type;
            return n;
        }
        if (sym.constant) {
            auto c = std::make_unique<ConstNode>(sym.constant->value);
            c->pos = e.pos;
            c->type = sym.constant->type;
            return c;
        }
        if (sym.function) return hostCall(sym.function, {}, e.pos);
        if (sym.cls) fail("Класс " + e.name.text + " нельзя использовать как значение", e.pos);
        if (sym.type) fail("Тип " + e.name.text + " нельзя использовать как значение", e.pos);
        // On an object of unknown class any name might be a member, which shows only at run time.
        // That reading comes last, as it would otherwise take every registered name for itself.
        for (auto w = withs.rbegin(); w != withs.rend(); ++w)
            if (!classOf(w->type)) return dynMember(withVar(*w), e.name, {}, e.pos);
        if (exprMode) return resolverValue(e.name.text, e.pos);
        fail("Неизвестный идентификатор " + e.name.text, e.pos);
    }

    ExprP resolverValue(const std::string& name, Pos p) {
        auto r = std::make_unique<ResolverNode>();
        r->pos = p;
        r->name = name;
        r->resolver = resolver;
        return r;
    }

    // A dotted name whose root nobody knows ("FR.DATE1", "DOC.SUMMA").
    bool dottedName(const ast::Expr& e, std::string& out) const {
        // Descends to the leftmost name and builds the text on the way back. If the root is known
        // the answer is false and the expression is an ordinary member access; out is meaningful
        // only when the answer is true.
        if (e.kind == ExprKind::Ident) {
            if (knownName(e.name.upper)) return false;
            out = e.name.text;
            return true;
        }
        if (e.kind == ExprKind::Member && e.left && dottedName(*e.left, out)) {
            out += "." + e.name.text;
            return true;
        }
        return false;
    }

    // Tries three readings of a.b in turn: in formulas a dotted name for the resolver, then a
    // class name with its constructor or another method, then a member of the value a. A null as
    // means that no parentheses were written, which lets memberNode tell a property from a call.
    ExprP memberAccess(const ast::Expr& e, const std::vector<ExprPtr>* as) {
        const ast::Expr& left = *e.left;
        if (exprMode) {
            std::string dotted;
            if (dottedName(e, dotted)) {
                if (as) {
                    auto r = std::make_unique<ResolverCallNode>();
                    r->pos = e.pos;
                    r->name = dotted;
                    r->args = args(*as);
                    r->resolver = resolver;
                    return r;
                }
                return resolverValue(dotted, e.pos);
            }
        }
        // A script name or a member of a with object hides a class of the same name, so the class
        // is considered only when neither exists.
        if (left.kind == ExprKind::Ident && !lookup(left.name.upper)) {
            bool withMember = false;
            for (const WithEntry& w : withs)
                if (const ClassInfo* c = classOf(w.type); c && !std::holds_alternative<std::monostate>(c->findMember(left.name.upper)))
                    withMember = true;
            if (!withMember)
                if (const ClassInfo* cls = script.findClass(left.name.upper)) return ctorCall(cls, e.name, as, e.pos);
        }
        ExprP obj = expr(left);
        std::vector<ExprP> a = as ? args(*as) : std::vector<ExprP>{};
        // A known class without the member is no error yet: at run time the object may be of a
        // descendant class that has it, or reflection may find it. Only the late-bound node can
        // tell.
        if (const ClassInfo* cls = classOf(obj->type)) {
            Member m = cls->findMember(e.name.upper);
            if (!std::holds_alternative<std::monostate>(m))
                return memberNode(std::move(obj), m, e.name.text, std::move(a), as != nullptr, e.pos);
        }
        return dynMember(std::move(obj), e.name, std::move(a), e.pos);
    }

    // A script name settles the matter at once: it is a routine, a type used as a cast, or an
    // error. A registered function comes before classes and types, whose names with parentheses
    // mean a cast. With objects of unknown class are tried after all of these, and in formulas the
    // resolver gets what is left.
    ExprP call(const ast::Expr& e) {
        const ast::Expr& callee = *e.left;
        if (callee.kind == ExprKind::Member) return memberAccess(callee, &e.args);
        if (callee.kind != ExprKind::Ident) fail("Ожидается имя процедуры или функции", e.pos);
        const std::string& u = callee.name.upper;
        const Sym* s = lookup(u);
        // Inc and Dec are built in, because their first argument must be a target that can be
        // written and not a value. A script routine of the same name takes precedence.
        if (!s && (u == "INC" || u == "DEC")) {
            if (e.args.empty() || e.args.size() > 2) fail("Неверное число параметров при вызове " + callee.name.text, e.pos);
            auto n = std::make_unique<IncDecNode>();
            n->pos = e.pos;
            n->dec = u == "DEC";
            n->target = lvalue(*e.args[0]);
            if (!n->target->assignable()) fail("Параметр должен быть переменной", e.args[0]->pos);
            if (e.args.size() == 2) n->delta = expr(*e.args[1]);
            return n;
        }
        if (!s)
            for (auto w = withs.rbegin(); w != withs.rend(); ++w)
                if (const ClassInfo* c = classOf(w->type)) {
                    Member m = c->findMember(u);
                    if (!std::holds_alternative<std::monostate>(m))
                        return memberNode(withVar(*w), m, callee.name.text, args(e.args), true, e.pos);
                }
        if (s) {
            if (s->kind == Sym::Kind::Func) return scriptCall(s->fn, e.args, callee.pos);
            if (s->kind == Sym::Kind::Type) return cast(s->type, e);
            fail(callee.name.text + " не является процедурой или функцией", callee.pos);
        }
        if (u == "EXCEPTIONMESSAGE" || u == "EXCEPTIONCLASSNAME") return identValue(callee, true);
        Symbol sym = script.find(u);
        if (sym.function) return hostCall(sym.function, e.args, callee.pos);
        if (sym.cls) {
            Type t = Type::of(BaseType::Object, sym.cls->name);
            t.className = sym.cls->upper;
            return cast(t, e);
        }
        if (sym.type) return cast(sym.type->type, e);
        Type builtin;
        if (builtinType(u, builtin)) return cast(builtin, e);
        if (sym.variable || sym.constant) fail(callee.name.text + " не является процедурой или функцией", callee.pos);
        for (auto w = withs.rbegin(); w != withs.rend(); ++w)
            if (!classOf(w->type)) return dynMember(withVar(*w), callee.name, args(e.args), e.pos);
        if (exprMode) {
            auto r = std::make_unique<ResolverCallNode>();
            r->pos = e.pos;
            r->name = callee.name.text;
            r->args = args(e.args);
            r->resolver = resolver;
            return r;
        }
        fail("Неизвестная функция " + callee.name.text, callee.pos);
    }

    ExprP cast(const Type& t, const ast::Expr& e) {
        if (e.args.size() != 1) fail("Приведение типа требует одного значения", e.pos);
        auto c = std::make_unique<CastNode>(expr(*e.args[0]), t);
        c->pos = e.pos;
        return c;
    }

    // An index after a member is looked at before the member is compiled on its own: an indexed
    // property must receive its indexes with the access, and memberNode refuses it without them.
    ExprP index(const ast::Expr& e) {
        const ast::Expr& base = *e.left;
        // A dotted name meant for the resolver is left to the end of the method: DOC.ROWS[2] asks
        // the resolver for DOC.ROWS and then indexes the value.
        if (base.kind == ExprKind::Member && !(exprMode && [&] {
                std::string d;
                return dottedName(base, d);
            }())) {
            // After a class name stands a constructor or another method of the class, so the call
            // is compiled first and its result is indexed.
            bool classRef = base.left->kind == ExprKind::Ident && !lookup(base.left->name.upper) &&
                            script.findClass(base.left->name.upper);
            if (!classRef) {
                ExprP obj = expr(*base.left);
                if (const ClassInfo* cls = classOf(obj->type)) {
                    Member m = cls->findMember(base.name.upper);
                    if (auto* pp = std::get_if<std::shared_ptr<PropertyInfo>>(&m); pp && (*pp)->indexed)
                        return indexedProp(std::move(obj), *pp, e);
                    if (!std::holds_alternative<std::monostate>(m))
                        return indexValue(memberNode(std::move(obj), m, base.name.text, {}, false, base.pos), e);
                }
                auto d = std::make_unique<DynMemberNode>();
                d->pos = base.pos;
                d->staticClass = obj->type.base == BaseType::Object ? obj->type.className : std::string();
                d->obj = std::move(obj);
                d->name = base.name.text;
                d->upper = base.name.upper;
                d->indexes = args(e.args);
                d->hasIndexes = true;
                return d;
            }
        }
        if (base.kind == ExprKind::Ident && !lookup(base.name.upper))
            for (auto w = withs.rbegin(); w != withs.rend(); ++w)
                if (const ClassInfo* c = classOf(w->type)) {
                    Member m = c->findMember(base.name.upper);
                    if (auto* pp = std::get_if<std::shared_ptr<PropertyInfo>>(&m); pp && (*pp)->indexed)
                        return indexedProp(withVar(*w), *pp, e);
                    // A member that takes no index itself is left to identValue, which finds it
                    // again; the search ends so that no outer with object is asked for the name.
                    if (!std::holds_alternative<std::monostate>(m)) break;
                }
        return indexValue(expr(base), e);
    }

    ExprP indexedProp(ExprP obj, const std::shared_ptr<PropertyInfo>& p, const ast::Expr& e) {
        auto n = std::make_unique<IndexedPropNode>();
        n->pos = e.pos;
        n->obj = std::move(obj);
        n->p = p;
        n->idx = args(e.args);
        n->type = p->type;
        return n;
    }

    // Indexing an object of a known class means its default property. For an array the element
    // type is known only when all dimensions are given: with two of them a[1, 2] has the type of
    // the element, while a[1] gets none and the run decides.
    ExprP indexValue(ExprP b, const ast::Expr& e) {
        if (const ClassInfo* cls = classOf(b->type))
            if (auto p = cls->defaultProperty()) return indexedProp(std::move(b), p, e);
        auto n = std::make_unique<IndexNode>();
        n->pos = e.pos;
        if (b->type.base == BaseType::Array && b->type.element) {
            // A dynamic array has no bounds and counts as one dimension.
            std::size_t dims = std::max<std::size_t>(1, b->type.bounds.size());
            if (e.args.size() == dims) n->type = *b->type.element;
        } else if (b->type.base == BaseType::String) {
            n->type = Type::of(BaseType::Char);
        }
        n->base = std::move(b);
        n->idx = args(e.args);
        return n;
    }

    // Compiles what stands on the left of an assignment. It mostly agrees with the compiling of
    // values, except that a function's own name stands for its result variable and that constants
    // are refused with a message of their own.
    ExprP lvalue(const ast::Expr& e) {
        switch (e.kind) {
        case ExprKind::Ident: {
            const std::string& u = e.name.upper;
            const Sym* s = lookup(u);
            if (s && s->kind == Sym::Kind::Func) {
                if (const Function* f = enclosingFunctionNamed(u); f && f->isFunction)
                    return varNode(f->level, f->resultSlot, f->resultType);
                fail("Нельзя присвоить значение процедуре " + e.name.text, e.pos);
            }
            if (s && s->kind == Sym::Kind::Const) fail("Нельзя присвоить значение константе " + e.name.text, e.pos);
            if (!s) {
                Symbol sym = script.find(u);
                if (sym.constant && !sym.variable) {
                    // A registered constant may share its name with a member of a with object;
                    // then the member is meant, and the assignment is allowed.
                    bool withMember = false;
                    for (const WithEntry& w : withs)
                        if (const ClassInfo* c = classOf(w.type); c && !std::holds_alternative<std::monostate>(c->findMember(u)))
                            withMember = true;
                    if (!withMember) fail("Нельзя присвоить значение константе " + e.name.text, e.pos);
                }
            }
            return identValue(e, false);
        }
        case ExprKind::Member: return memberAccess(e, nullptr);
        case ExprKind::Index: return index(e);
        default: fail("Левая часть присваивания не может быть изменена", e.pos);
        }
    }

    // A bare name is compiled first, and the class of the resulting node tells whether it became a
    // call. A variable or constant standing alone as a statement is an error.
    ExprP callStatement(const ast::Expr& e) {
        switch (e.kind) {
        case ExprKind::Ident: {
            ExprP n = identValue(e, true);
            if (dynamic_cast<ScriptCallNode*>(n.get()) || dynamic_cast<HostCallNode*>(n.get()) ||
                dynamic_cast<MethodNode*>(n.get()) || dynamic_cast<DynMemberNode*>(n.get()) ||
                dynamic_cast<ExceptionInfoNode*>(n.get()))
                return n;
            fail("Ожидается вызов процедуры", e.pos);
        }
        case ExprKind::Member: return memberAccess(e, nullptr);
        case ExprKind::Call: return call(e);
        default: fail("Ожидается вызов процедуры или присваивание", e.pos);
        }
    }

    // ---------------------------------------------------------------- expressions

    template <BinOp Op>
    ExprP bin(ExprP a, ExprP b, Pos p) {
        auto n = std::make_unique<BinNode<Op>>(std::move(a), std::move(b));
        n->pos = p;
        return fold(std::move(n), p);
    }

    // Constant operands: the value now, unless computing it raises (that is
    // left to the run, where the error has its position and may be caught).
    ExprP fold(ExprP n, Pos p) {
        // Looks only one level down. Operands were folded when they were made, so constants climb
        // the tree step by step: 2 * 3 + 4 becomes 6 + 4 and then 10. The node comes back
        // unchanged if an operand is not constant or its class is not among those tested.
        bool allConst = true;
        auto check = [&](const Expr* c) {
            if (c && !dynamic_cast<const ConstNode*>(c)) allConst = false;
        };
        if (auto* c = dynamic_cast<CmpNode*>(n.get())) check(c->l.get()), check(c->r.get());
        else if (auto* u = dynamic_cast<NotNode*>(n.get())) check(u->e.get());
        else if (auto* u2 = dynamic_cast<NegNode*>(n.get())) check(u2->e.get());
        else if (auto* b1 = dynamic_cast<BinNode<BinOp::Add>*>(n.get())) check(b1->l.get()), check(b1->r.get());
        else if (auto* b2 = dynamic_cast<BinNode<BinOp::Sub>*>(n.get())) check(b2->l.get()), check(b2->r.get());
        else if (auto* b3 = dynamic_cast<BinNode<BinOp::Mul>*>(n.get())) check(b3->l.get()), check(b3->r.get());
        else if (auto* b4 = dynamic_cast<BinNode<BinOp::Div>*>(n.get())) check(b4->l.get()), check(b4->r.get());
        else if (auto* b5 = dynamic_cast<BinNode<BinOp::IntDiv>*>(n.get())) check(b5->l.get()), check(b5->r.get());
        else if (auto* b6 = dynamic_cast<BinNode<BinOp::Mod>*>(n.get())) check(b6->l.get()), check(b6->r.get());
        else if (auto* b7 = dynamic_cast<BinNode<BinOp::Shl>*>(n.get())) check(b7->l.get()), check(b7->r.get());
        else if (auto* b8 = dynamic_cast<BinNode<BinOp::Shr>*>(n.get())) check(b8->l.get()), check(b8->r.get());
        else if (auto* b9 = dynamic_cast<BinNode<BinOp::Xor>*>(n.get())) check(b9->l.get()), check(b9->r.get());
        else if (auto* ao = dynamic_cast<AndOrNode*>(n.get())) check(ao->l.get()), check(ao->r.get());
        else allConst = false;
        if (!allConst) return n;
        try {
            // Constant operands read no variables and no frame, so an empty Exec is enough.
            Exec dummy;
            Variant v = n->eval(dummy);
            auto c = std::make_unique<ConstNode>(v);
            c->pos = p;
            c->type = typeOfValue(v);
            return c;
        } catch (const std::exception&) {
            return n;
        }
    }

    // Each nested expression passes through here, which is why the depth is counted at this point.
    // Nodes leave with their position and, where it is known, their static type, on which member
    // lookup, indexing and assignment build.
    ExprP expr(const ast::Expr& e) {
        Nesting nesting(*this, e.pos);
        switch (e.kind) {
        case ExprKind::Literal: {
            auto c = std::make_unique<ConstNode>(e.value);
            c->pos = e.pos;
            c->type = typeOfValue(e.value);
            // typeOfValue gives variant for an object, so the bare object type is set here,
            // without a class name.
            if (e.value.kind() == Variant::Kind::Object) c->type = Type::of(BaseType::Object);
            return c;
        }
        case ExprKind::Ident: return identValue(e, false);
        case ExprKind::Bracketed:
            if (!exprMode) fail("Имя в квадратных скобках допустимо только в формулах", e.pos);
            return resolverValue(e.name.text, e.pos);
        case ExprKind::Member: return memberAccess(e, nullptr);
        case ExprKind::Call: return call(e);
        case ExprKind::Index: return index(e);
        case ExprKind::Unary: {
            ExprP v = expr(*e.left);
            ExprP n;
            // Any operator other than not and minus, such as a plus sign, adds no node: the
            // operand itself is the result.
            if (e.op == "NOT") n = std::make_unique<NotNode>(std::move(v));
            else if (e.op == "-") n = std::make_unique<NegNode>(std::move(v));
            else return v;
            n->pos = e.pos;
            return fold(std::move(n), e.pos);
        }
        case ExprKind::Binary: return binary(e);
        case ExprKind::SetCtor: {
            auto n = std::make_unique<SetCtorNode>();
            n->pos = e.pos;
            for (const ExprPtr& a : e.args) n->items.push_back(rangeItem(*a));
            n->type = Type::of(BaseType::Array, "array");
            return n;
        }
        case ExprKind::AddressOf:
            if (e.left && e.left->kind == ExprKind::Ident)
                if (const Sym* s = lookup(e.left->name.upper); s && s->kind == Sym::Kind::Func) {
                    auto r = std::make_unique<RoutineRefNode>(s->fn);
                    r->pos = e.pos;
                    return r;
                }
            fail("Ожидается имя процедуры после @", e.pos);
        case ExprKind::Inherited: fail("inherited в скрипте не поддерживается", e.pos);
        }
        fail("Неизвестное выражение", e.pos);
    }

    // Operators whose right side is not an ordinary value come first: in with a set written out,
    // and is and as, whose right side is a class name. The others are handled by the loop at the
    // end.
    ExprP binary(const ast::Expr& e) {
        const std::string& op = e.op;
        if (op == "..") fail("Диапазон допустим только во множестве и в case", e.pos);
        if (op == "IN") {
            if (e.right->kind == ExprKind::SetCtor) {
                auto n = std::make_unique<InListNode>();
                n->pos = e.pos;
                n->item = expr(*e.left);
                for (const ExprPtr& a : e.right->args) n->items.push_back(rangeItem(*a));
                n->type = Type::of(BaseType::Bool);
                return n;
            }
            auto n = std::make_unique<InNode>(expr(*e.left), expr(*e.right));
            n->pos = e.pos;
            n->type = Type::of(BaseType::Bool);
            return n;
        }
        if (op == "IS" || op == "AS") {
            if (e.right->kind != ExprKind::Ident) fail("Ожидается имя класса", e.right->pos);
            auto n = std::make_unique<IsNode>();
            n->pos = e.pos;
            n->obj = expr(*e.left);
            // The name is not checked against the registry, so the test also works for a class
            // that is known only by the name its objects report.
            n->cls = e.right->name.upper;
            n->isAs = op == "AS";
            if (n->isAs) {
                n->type = Type::of(BaseType::Object, e.right->name.text);
                n->type.className = n->cls;
            } else {
                n->type = Type::of(BaseType::Bool);
            }
            return n;
        }
        // The left operand is a run of binary operators as long as the script
        // writes it (a + b + c + ...): walked in a loop, never recursively.
        std::vector<const ast::Expr*> spine;
        const ast::Expr* leftmost = &e;
        // Collects the operators from the outermost inwards, which is from the last in the text to
        // the first: for a - b + c the spine holds + and then -, and a is left over. It is read
        // backwards below to get back to source order.
        while (leftmost->kind == ExprKind::Binary && chainOp(leftmost->op)) {
            spine.push_back(leftmost);
            leftmost = leftmost->left.get();
        }
        ExprP acc = expr(*leftmost);
        // Shorter runs keep one node per operator, which can be folded piece by piece and has the
        // integer shortcut. From 32 operators on the depth of such a tree matters more.
        if (spine.size() >= kChainFrom) return chain(std::move(acc), spine);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it)
            acc = combine((*it)->op, std::move(acc), expr(*(*it)->right), (*it)->pos);
        return acc;
    }

    // Also decides what belongs to a spine: in, is, as and the range operator are not listed, so
    // they end it.
    static std::optional<ChainOp> chainOp(const std::string& op) {
        static const std::pair<const char*, ChainOp> ops[] = {
            {"+", ChainOp::Add}, {"-", ChainOp::Sub}, {"*", ChainOp::Mul}, {"/", ChainOp::Div},
            {"DIV", ChainOp::IntDiv}, {"MOD", ChainOp::Mod}, {"SHL", ChainOp::Shl}, {"SHR", ChainOp::Shr},
            {"XOR", ChainOp::Xor}, {"AND", ChainOp::And}, {"OR", ChainOp::Or}, {"=", ChainOp::Eq},
            {"<>", ChainOp::Ne}, {"<", ChainOp::Lt}, {">", ChainOp::Gt}, {"<=", ChainOp::Le}, {">=", ChainOp::Ge},
        };
        for (const auto& [name, c] : ops)
            if (op == name) return c;
        return std::nullopt;
    }

    // Folding is all or nothing here: if one operand is not constant, the whole chain is left to
    // the run, even when its first steps could be computed.
    ExprP chain(ExprP first, const std::vector<const ast::Expr*>& spine) {
        auto n = std::make_unique<ChainNode>();
        n->pos = spine.front()->pos;
        bool allConst = dynamic_cast<const ConstNode*>(first.get()) != nullptr;
        n->first = std::move(first);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            ExprP operand = expr(*(*it)->right);
            if (!dynamic_cast<const ConstNode*>(operand.get())) allConst = false;
            n->steps.push_back({*chainOp((*it)->op), std::move(operand)});
        }
        // This relies on the enum listing the comparisons last, from Eq on; an operator added
        // after them would be taken for one. A chain that ends in a comparison gives a bool
        // whatever came before.
        ChainOp last = n->steps.back().op;
        if (last >= ChainOp::Eq) n->type = Type::of(BaseType::Bool);
        if (!allConst) return n;
        try {
            Exec dummy;
            Variant v = n->eval(dummy);
            auto c = std::make_unique<ConstNode>(v);
            c->pos = n->pos;
            c->type = typeOfValue(v);
            return c;
        } catch (const std::exception&) {
            return n;
        }
    }

    ExprP combine(const std::string& op, ExprP a, ExprP b, Pos p) {
        if (op == "+") return bin<BinOp::Add>(std::move(a), std::move(b), p);
        if (op == "-") return bin<BinOp::Sub>(std::move(a), std::move(b), p);
        if (op == "*") return bin<BinOp::Mul>(std::move(a), std::move(b), p);
        if (op == "/") return bin<BinOp::Div>(std::move(a), std::move(b), p);
        if (op == "DIV") return bin<BinOp::IntDiv>(std::move(a), std::move(b), p);
        if (op == "MOD") return bin<BinOp::Mod>(std::move(a), std::move(b), p);
        if (op == "SHL") return bin<BinOp::Shl>(std::move(a), std::move(b), p);
        if (op == "SHR") return bin<BinOp::Shr>(std::move(a), std::move(b), p);
        if (op == "XOR") return bin<BinOp::Xor>(std::move(a), std::move(b), p);
        if (op == "AND" || op == "OR") {
            // No static type is set, because with operands other than bools the result is up to
            // opAnd and opOr.
            auto n = std::make_unique<AndOrNode>(op == "AND", std::move(a), std::move(b));
            n->pos = p;
            return fold(std::move(n), p);
        }
        CmpOp c;
        if (op == "=") c = CmpOp::Eq;
        else if (op == "<>") c = CmpOp::Ne;
        else if (op == "<") c = CmpOp::Lt;
        else if (op == ">") c = CmpOp::Gt;
        else if (op == "<=") c = CmpOp::Le;
        else if (op == ">=") c = CmpOp::Ge;
        else fail("Неизвестная операция " + op, p);
        auto n = std::make_unique<CmpNode>(c, std::move(a), std::move(b));
        n->pos = p;
        n->type = Type::of(BaseType::Bool);
        return fold(std::move(n), p);
    }

    // ---------------------------------------------------------------- units

    struct UnitState {
        std::unique_ptr<ast::Program> ast;
        Scope* scope = nullptr;
        bool compiled = false;
        bool compiling = false;
    };
    std::vector<UnitState> units;

    // Starts at 1, because index 0 is the main text, which no unit can use by name.
    int unitIndex(const std::string& upper) const {
        for (std::size_t i = 1; i < prog.unitNames.size(); ++i)
            if (foldName(prog.unitNames[i]) == upper) return static_cast<int>(i);
        return -1;
    }

    // Goes depth first: the used units are compiled before the unit itself, so their scopes are
    // ready to be imported and their initialisation blocks stand earlier in prog.inits. fn and
    // scope are set only for the unit's own declarations.
    void compileUnit(int idx, Syntax syntax, std::vector<std::string>& texts, bool haveUnits) {
        (void)texts;
        units[idx].compiling = true;
        std::vector<Scope*> imports;
        const std::vector<Name> uses = units[idx].ast->uses;
        for (const Name& u : uses) {
            int dep = unitIndex(u.upper);
            if (dep < 0) {
                std::string text;
                // The host is asked for a unit only when compiling from source; a saved form must
                // bring all of them. An empty text counts as not found.
                bool ok = !haveUnits && script.onGetUnit && script.onGetUnit(script, u.text, text);
                if (!ok || text.empty()) fail("Модуль " + u.text + " не найден", u.pos);
                // The names, texts, line sets and unit states grow together, so that one index
                // serves for all of them.
                dep = static_cast<int>(prog.unitNames.size());
                prog.unitNames.push_back(u.text);
                prog.texts.push_back(text);
                prog.executableLines.emplace_back();
                // This may move the whole vector, so units is indexed afresh each time, and the
                // reference s2 is taken only after the loop.
                units.emplace_back();
                units[dep].ast = parseProgram(syntax, text, dep);
            }
            // The first flag stays set after a unit is done, so both are needed to tell a circle
            // from shared use: A using B while B uses A fails, but A and B may both use C.
            if (units[dep].compiling && !units[dep].compiled) fail("Циклическая ссылка модулей: " + u.text, u.pos);
            if (!units[dep].compiled) compileUnit(dep, syntax, texts, haveUnits);
            imports.push_back(units[dep].scope);
        }
        UnitState& s2 = units[idx];
        s2.scope = newScope(nullptr, nullptr, 0, idx);
        s2.scope->imports = std::move(imports);
        // Set only now, because compiling a used unit moves scope and leaves it null.
        scope = s2.scope;
        fn = nullptr;
        auto block = node<BlockStmt>(Pos{1, 1, idx});
        declareBlock(s2.ast->decls, block->body);
        if (s2.ast->main) block->body.push_back(stmt(*s2.ast->main));
        // Unit 0 is the main program. The blocks of the other units, initialisers of their
        // variables included, are collected apart in prog.inits.
        if (idx == 0) {
            prog.main = std::move(block);
            prog.mainScope = s2.scope;
        } else {
            prog.inits.push_back(std::move(block));
        }
        units[idx].compiled = true;
        scope = nullptr;
    }
};

} // namespace

// Parses the texts at hand and compiles from unit 0, which draws in the units it uses. The full
// lists of names and texts go back through the parameters, units fetched on the way included, so a
// caller can keep them and compile again later with haveUnits set.
std::shared_ptr<Program> compileProgram(Script& script, Syntax syntax, std::vector<std::string>& unitNames,
                                        std::vector<std::string>& texts, bool haveUnits) {
    auto prog = std::make_shared<Program>();
    prog->generation = Unit::generation();
    Compiler c(script, *prog);
    prog->unitNames.push_back(unitNames.empty() ? std::string() : unitNames[0]);
    prog->texts.push_back(texts.empty() ? std::string() : texts[0]);
    prog->executableLines.emplace_back();
    if (haveUnits) {
        // A saved form carries every unit's text: no unit is asked for.
        for (std::size_t i = 1; i < texts.size() && i < unitNames.size(); ++i) {
            prog->unitNames.push_back(unitNames[i]);
            prog->texts.push_back(texts[i]);
            prog->executableLines.emplace_back();
        }
    }
    c.units.resize(prog->unitNames.size());
    c.units[0].ast = parseProgram(syntax, prog->texts[0], 0);
    // All saved units are parsed, but only those that are reached through uses get compiled.
    for (std::size_t i = 1; i < prog->unitNames.size(); ++i)
        c.units[i].ast = parseProgram(syntax, prog->texts[i], static_cast<int>(i));
    c.compileUnit(0, syntax, texts, haveUnits);
    unitNames = prog->unitNames;
    texts = prog->texts;
    return prog;
}

// A formula gets an empty scope of its own at level 0, so its names can come only from registered
// entries or from the resolver. The node is left in prog.expression and is not evaluated here,
// apart from the folding of constants.
std::shared_ptr<Program> compileExpression(Script& script, std::string_view text,
                                           std::shared_ptr<const Resolver> resolver, bool bracketed) {
    auto prog = std::make_shared<Program>();
    prog->generation = Unit::generation();
    prog->unitNames.push_back({});
    prog->texts.push_back(std::string(text));
    prog->executableLines.emplace_back();
    Compiler c(script, *prog);
    c.exprMode = true;
    c.resolver = std::move(resolver);
    c.scope = c.newScope(nullptr, nullptr, 0, 0);
    prog->mainScope = c.scope;
    ExprPtr ast = parseExpression(text, bracketed, 0);
    prog->expression = c.expr(*ast);
    return prog;
}

namespace {
// Puts a fresh compiler at a place inside a finished program: in the scope of fn, or in that of
// the main unit when fn is null. The cast is needed because fn is also the field through which
// slots are added; noNewSlots is what keeps the function unchanged.
void enterScope(Compiler& c, Program& program, const Function* fn) {
    c.fn = const_cast<Function*>(fn);
    c.scope = fn ? fn->scope : program.mainScope;
    c.noNewSlots = true;
}
} // namespace

// The resulting node names variables by level and slot number, so it has to be evaluated while the
// frame of fn is the current one; with a null fn it refers to globals only.
ExprP compileInScope(Script& script, Program& program, const Function* fn, std::string_view text) {
    Compiler c(script, program);
    enterScope(c, program, fn);
    ExprPtr ast = parseExpression(text, false, fn ? fn->unit : 0);
    return c.expr(*ast);
}

// Statements that need a slot of their own, with and an on-handler that names its exception, are
// refused here with a compile error. break and continue work only inside a loop that the text
// itself contains.
StmtP compileStatementsInScope(Script& script, Program& program, const Function* fn, std::string_view text) {
    Compiler c(script, program);
    enterScope(c, program, fn);
    c.loops = 0;
    StmtPtr ast = parseStatements(text, fn ? fn->unit : 0);
    return c.stmt(*ast);
}

} // namespace qx::script::rt

namespace qx::script::rt {

// The entry for calls from outside the script, with the checks that the compiler makes for calls
// inside it. A nested routine needs the frame of the routine around it, which is missing here, so
// only level 1 is allowed, and hops has no effect. What the body writes to by-reference parameters
// is left in args.
Variant runRoutine(Exec& x, const Function& f, std::vector<Variant>& args) {
    if (f.level > 1) raiseError("Вложенную процедуру " + f.name + " нельзя вызвать извне");
    if (args.size() > f.params.size()) raiseError("Слишком много параметров при вызове " + f.name);
    if (args.size() < f.required()) raiseError("Недостаточно параметров при вызове " + f.name);
    return invokeRoutine(x, f, 0, ArgSource{nullptr, &args});
}

} // namespace qx::script::rt
