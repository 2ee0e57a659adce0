/*
 * Turns parsed script text into nodes that can be executed. A whole program starts at unit 0: the
 * units it uses are compiled first, depth first, then its declarations are entered into a scope,
 * routine bodies are compiled, and the main block is read and compiled statement by statement.
 * Names are resolved through a chain of scopes and then through the host's script object, and
 * variables become numbered slots of a routine or of the program. The compiler object carries the
 * current scope, routine, with objects and loop count, so the order of calls matters. Separate
 * entries compile a lone formula, or a piece of text against a program that is already compiled. A
 * problem in the script ends the compile with a CompileError that carries its position.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "core/script/Events.h"
#include "core/script/Expression.h"
#include "core/script/Lexer.h"
#include "core/script/RuntimeNodes.h"
#include "core/script/Reflection.h"
#include "core/script/Script.h"
#include "core/script/StackUse.h"
#include "core/script/ScriptObjects.h"

// Turns the syntax tree of a script into the executable tree of RuntimeNodes.h.

namespace qx::script::rt {

namespace {

// Statements and expressions share this one count: an assignment inside a begin block, with a call
// on its right side, already stands four deep (block, assignment, call, argument).
constexpr int kMaxCompileDepth = 1000;
// Native stack one compile may take. The level count alone does not bound it:
// frames differ between builds (several times larger under sanitizers).
constexpr std::size_t kMaxCompileStackBytes = 2 * 1024 * 1024;
// Longer runs of binary operators become one chain node.
constexpr std::size_t kChainFrom = 32;

using namespace qx::script::ast;

// Null, unassigned and object values fall to the default and are typed as Variant. The literal
// case of expr therefore checks for objects itself before it calls this.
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

// One object of an open with statement. The object is evaluated into a hidden slot, and names in
// the body are tried as its members. The slot itself is declared Variant, while type keeps the
// static type of the object expression, which is what member lookup needs.
struct WithEntry {
    int level;
    int slot;
    Type type;
};

// One instance serves one compile. It writes into prog as it goes, so after a CompileError the
// program is left half filled and the instance is not used again. It holds references only: script
// and program must outlive it.
class Compiler {
public:
    // A compiler is a local of the call that compiles: its own address marks
    // the stack where the compile began (a local of this constructor would be
    // gone once it returns).
    Compiler(Script& s, Program& p) : script(s), prog(p), stackBase(this) {}

    // The host side of name lookup: classes, functions, constants and variables. It is asked when
    // the scopes of the script do not know the name.
    Script& script;
    Program& prog;
    // The innermost scope, where declarations go and where lookup starts. It is null between
    // units, and level() then answers 0.
    Scope* scope = nullptr;
    // The routine being compiled, null in a main block. It decides whether a new variable takes a
    // slot of the routine or of the program.
    Function* fn = nullptr;
    // Open with objects, the outermost first. Lookups that must prefer the innermost one walk it
    // from the end.
    std::vector<WithEntry> withs;
    // Loops open around the current statement within the current routine. At zero, break and
    // continue are refused.
    int loops = 0;
    // Set for formulas: a name nobody knows becomes a question to the resolver at run time, where
    // a script would fail to compile.
    bool exprMode = false;
    // Set when text is compiled against a finished program. Its slot counts are settled by then,
    // so newSlot refuses, and markLine leaves the program's line table alone.
    bool noNewSlots = false;
    std::shared_ptr<const Resolver> resolver;

    // ---------------------------------------------------------------- helpers

    [[noreturn]] void fail(const std::string& msg, Pos p) const {
        // A position whose unit number is out of range gives an empty unit name, so that reporting
        // an error does not itself read outside the list.
        std::string unit = p.unit >= 0 && p.unit < static_cast<int>(prog.unitNames.size()) ? prog.unitNames[p.unit] : "";
        throw CompileError(msg, p, unit);
    }

    int level() const { return scope ? scope->level : 0; }

    // The program owns the scope through a pointer of its own, so the address returned stays valid
    // when the list of scopes grows. Functions, symbols and import lists rely on that.
    Scope* newScope(Scope* outer, Function* f, int lvl, int unit) {
        auto s = std::make_unique<Scope>();
        s->outer = outer;
        s->fn = f;
        s->level = lvl;
        s->unit = unit;
        prog.scopes.push_back(std::move(s));
        return prog.scopes.back().get();
    }

    // Takes the next slot number. Program slots are all recorded with their type; of a routine's
    // slots only the typed ones are, and compileBody later puts the Variant ones among the resets.
    // Parameters and the result do not come through here: declareFunction numbers them first, so
    // the locals of a routine follow them.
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

    // A variable is read through one node wherever the program names it
    // (a slot of the main block, of the running routine or of the one so
    // many levels out, of one type): the pool owns it, the places that
    // name it only point at it. Outside a pool each place has its own.
    struct LeafKey {
        int hops;  // -1: the main block
        int slot;
        // The type takes part by its address. Equal types at two addresses would simply get a node
        // each, which costs memory but changes no meaning.
        const Type* type;
        bool operator==(const LeafKey&) const = default;
    };
    // One is added to hops so that the main block, -1, counts as 0. Keys that collide are still
    // told apart by the comparison of the whole key.
    struct LeafKeyHash {
        std::size_t operator()(const LeafKey& k) const {
            return std::hash<const void*>()(k.type) ^ (static_cast<std::size_t>(k.slot) * 1000003u + static_cast<std::size_t>(k.hops + 1));
        }
    };
    // Points at nodes without owning them. It is mutable because the node makers are const. An
    // entry may exist with a null pointer: that means no node has been made for the key yet.
    mutable std::unordered_map<LeafKey, Expr*, LeafKeyHash> sharedLeaves;

    // Constants of the same value and type (numbers, flags, texts) are one
    // node in a pool, as variables are.
    struct ConstKey {
        const Type* type;
        // The integer itself, the raw bytes of a float, or 0 and 1 for a flag. By raw bytes 0.0
        // and -0.0 are different constants and are not merged.
        std::uint64_t bits;
        // Needed beside the bits: the integer 1 and the flag True both have bits 1.
        Variant::Kind kind;
        bool operator==(const ConstKey&) const = default;
    };
    struct ConstKeyHash {
        std::size_t operator()(const ConstKey& k) const {
            return std::hash<std::uint64_t>()(k.bits) * 31 + std::hash<const void*>()(k.type) + static_cast<std::size_t>(k.kind);
        }
    };
    mutable std::unordered_map<ConstKey, Expr*, ConstKeyHash> sharedNumbers;
    mutable std::unordered_map<std::string, Expr*> sharedTexts;  // the type's address, then the text

    // Makes the node of a constant, or hands out the one made earlier for the same value and type.
    // Sharing happens only while a node pool is active on this thread; otherwise shared stays null
    // and each call makes its own node. Texts over 256 bytes and kinds other than integers,
    // floats, flags and texts also get a node each.
    ExprP constNode(Variant v, const Type& t) const {
        NodePool* pool = tNodePool;
        const NodeType type = t;
        Expr** shared = nullptr;
        if (pool) {
            const Type* tp = &type.get();
            std::uint64_t bits = 0;
            if (const std::int64_t* i = v.asInt()) bits = static_cast<std::uint64_t>(*i);
            else if (const double* d = v.asFloat()) std::memcpy(&bits, d, sizeof bits);
            else if (v.kind() == Variant::Kind::Bool) bits = v.toBool() ? 1 : 0;
            if (v.asInt() || v.asFloat() || v.kind() == Variant::Kind::Bool) {
                // Indexing the map inserts a null entry for a new key; it is filled in at the end,
                // when the node exists. References to map values stay valid when the map grows, so
                // keeping this address is allowed.
                shared = &sharedNumbers[ConstKey{tp, bits, v.kind()}];
            } else if (const std::string* text = v.asText(); text && text->size() <= 256) {
                // The bytes of the type's address come first and have a fixed length, so the same
                // text under two types gives two keys, and no text can be mistaken for part of the
                // address.
                std::string key(reinterpret_cast<const char*>(&tp), sizeof tp);
                key += *text;
                shared = &sharedTexts[key];
            }  // other kinds are rare: a node each
        }
        if (shared && *shared) return ExprP(*shared);
        // The value is moved only here, after the key has been built from it.
        auto c = std::make_unique<ConstNode>(std::move(v));
        c->type = type;
        if (shared) {
            // From now on several ExprP may point at this node, so it is marked before its address
            // goes into the map.
            c->owner = NodeOwner::Shared;
            // Numbers and flags hold nothing to give back: their node goes
            // with the pool's memory without being ended.
            if (c->value.asText()) pool->keepShared(c.get());
            *shared = c.get();
        }
        return c;
    }

    // Makes the node that reads a variable, chosen by the distance between the running routine and
    // the one that declares it. In a routine of level 2, a variable of level 0 gives hops -1 and a
    // GlobalNode, one of its own gives 0 and a LocalNode, and one of the enclosing routine of
    // level 1 gives 1 and an OuterNode.
    ExprP varNode(int symLevel, int slot, const Type& t) const {
        const int hops = symLevel == 0 ? -1 : level() - symLevel;
        NodePool* pool = tNodePool;
        const NodeType type = t;
        // The key names no routine, so two routines that each have an Integer in slot 0 read it
        // through the same LocalNode. For the same reason no position is set on the node: it
        // stands for many places in the text.
        Expr** shared = pool ? &sharedLeaves[LeafKey{hops, slot, &type.get()}] : nullptr;
        if (shared && *shared) return ExprP(*shared);
        ExprP e;
        if (hops < 0) e = std::make_unique<GlobalNode>(slot);
        else if (hops == 0) e = std::make_unique<LocalNode>(slot);
        else e = std::make_unique<OuterNode>(hops, slot);
        e->type = type;
        if (shared) {
            e->owner = NodeOwner::Shared;  // a slot and a type's address: nothing to end
            *shared = e.get();
        }
        return e;
    }

    // By-reference parameters are numbered apart from the slots, so index is not a slot number and
    // must not be given to varNode. The first argument of the node is again the number of levels
    // to step out, 0 for a parameter of the current routine.
    ExprP refNode(int symLevel, int index, const Type& t) const {
        auto e = std::make_unique<RefNode>(level() - symLevel, index);
        e->type = t;
        return e;
    }

    // Searches from the innermost scope outwards. In each scope its own names come before those of
    // the units it imports, and the imports are tried in the order of the uses list: with uses A,
    // B and X in both, the X of A is found. Units imported by an imported unit are not searched.
    // Null means the script itself has no such name; callers then turn to with objects and the
    // host.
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

    // Only the current scope is checked for a duplicate, so a local may hide a name of an outer
    // routine, of an imported unit or of the host.
    void declare(const Name& n, Sym sym) {
        auto it = scope->names.find(n.upper);
        if (it != scope->names.end()) fail("Повторное объявление идентификатора " + n.text, n.pos);
        scope->names.emplace(n.upper, std::move(sym));
    }

    void markLine(const Pos& p) {
        // Text compiled into a finished program has line numbers of its own, which would otherwise
        // be marked as lines of the unit it borrows.
        if (noNewSlots) return;
        if (p.unit >= 0 && p.unit < static_cast<int>(prog.executableLines.size()) && p.line >= 0) {
            std::vector<bool>& lines = prog.executableLines[p.unit];
            if (static_cast<std::size_t>(p.line) >= lines.size()) lines.resize(static_cast<std::size_t>(p.line) + 1);
            lines[static_cast<std::size_t>(p.line)] = true;
        }
    }

    template <class T>
    std::unique_ptr<T> node(Pos p) {
        auto n = std::make_unique<T>();
        n->pos = p;
        return n;
    }

    // ---------------------------------------------------------------- types

    Type resolveType(const TypeSpec* t) {
        // A declaration without a type is a Variant.
        if (!t) return Type::variant();
        switch (t->form) {
        case TypeSpec::Form::Named: {
            // Types declared in the script are found before the host's, so a script may reuse the
            // name of a host type.
            if (const Sym* s = lookup(t->name.upper); s && s->kind == Sym::Kind::Type) return s->type;
            Type out;
            if (script.resolveType(t->name.upper, out)) return out;
            fail("Неизвестный тип " + t->name.text, t->name.pos);
        }
        case TypeSpec::Form::StaticArray: {
            Type a = Type::of(BaseType::Array, "array");
            for (const auto& r : t->ranges) a.bounds.push_back({r.low, r.high});
            // Multiplies the lengths of the dimensions and stops as soon as the product passes ten
            // million elements. For array[1..100, 1..200] the product goes 100, then 20000, and
            // the type is accepted.
            std::int64_t total = 1;
            for (const auto& b : a.bounds) {
                total *= (b.high - b.low + 1);
                if (total > 10000000) fail("Слишком большой массив", t->pos);
            }
            a.element = std::make_shared<Type>(resolveType(t->element.get()));
            return a;
        }
        case TypeSpec::Form::DynamicArray:
        // These two forms have no bounds; the flag tells an open array parameter from a dynamic
        // array. The element is resolved by a further call, so arrays of arrays come out nested.
        case TypeSpec::Form::OpenArray: {
            Type a = Type::of(BaseType::Array, "array");
            a.openArray = t->form == TypeSpec::Form::OpenArray;
            a.element = std::make_shared<Type>(resolveType(t->element.get()));
            return a;
        }
        }
        return Type::variant();
    }

    // Gives the class only when it is known at compile time. Null, for a Variant, an object
    // without a class name or a name the script does not find, sends callers to the lookup by name
    // at run time.
    const ClassInfo* classOf(const Type& t) const {
        if (t.base != BaseType::Object || t.className.empty()) return nullptr;
        return script.findClass(t.className);
    }

    // ---------------------------------------------------------------- constants

    Variant constValue(const ast::Expr& e) {
        // There is no separate evaluator for constants: the expression is compiled as usual, and
        // fold has already reduced it to one ConstNode if it could. So 2 * 3 + 1 becomes 6 + 1 and
        // then 7. An expression whose evaluation raises an error stays unfolded and is refused
        // here.
        ExprP n = expr(e);
        if (auto* c = dynamic_cast<ConstNode*>(n.get())) return c->value;
        fail("Ожидается константное выражение", e.pos);
    }

    // ---------------------------------------------------------------- declarations

    struct Pending {
        const FuncDecl* decl;
        Function* fn;
    };

    // Enters the declarations of a block in the order they are written, since a constant or type
    // may use only what stands before it. Initial values of variables become assignments in inits,
    // which the caller runs ahead of the statements. Bodies of routines are compiled after the
    // loop, so routines of one block can call each other, and use variables declared below them.
    void declareBlock(const Block& b, std::vector<StmtP>& inits) {
        std::vector<Pending> pending;
        for (auto [kind, i] : b.order) {
            switch (kind) {
            case 'c': {
                const ConstDecl& c = b.consts[i];
                Variant v = constValue(*c.value);
                Type t = c.type ? resolveType(c.type.get()) : typeOfValue(v);
                try {
                    // Converts the value to the declared type now. A value that does not fit
                    // raises a runtime error, which is turned into a compile error at the
                    // constant.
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
                // An enumeration is an Integer type whose literals are constants numbered from 0:
                // (a, b, c) gives 0, 1 and 2. The literals are entered in the same scope as the
                // type, so they must not repeat a name already there.
                if (!td.enumLiterals.empty()) {
                    s.type = Type::of(BaseType::Integer, td.name.text);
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
                // The name is entered after its type has been resolved, so a type that mentions
                // its own name means an outer type of that name, or fails.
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
                    // The slot is taken and the name entered before the initial value is compiled,
                    // so the expression already sees the variable itself.
                    s.index = newSlot(t, n.pos);
                    declare(n, s);
                    // With several names in one declaration the expression is compiled, and at run
                    // time evaluated, once for each name.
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
                // Only the heading is handled now. A forward heading and its later body each leave
                // an entry here that points to the same Function, and the loop below skips the
                // forward one.
                pending.push_back({&d, declareFunction(d)});
                break;
            }
            }
        }
        for (const Pending& p : pending)
            if (!p.decl->forward) compileBody(*p.decl, p.fn);
    }

    // Creates the Function with its scope, parameter slots and result, and enters its name in the
    // enclosing scope, without touching the body. A body whose heading was given earlier with
    // forward gets the Function made then, and the parameters and result of that first heading
    // stay in force.
    Function* declareFunction(const FuncDecl& d) {
        auto it = scope->names.find(d.name.upper);
        if (it != scope->names.end()) {
            if (it->second.kind == Sym::Kind::Func && !it->second.fn->defined && !d.forward) return it->second.fn;
            fail("Повторное объявление идентификатора " + d.name.text, d.name.pos);
        }
        auto f = std::make_unique<Function>();
        // The raw pointer outlives the move into the program's list, because the list holds the
        // Function by pointer. Symbols, call nodes and the pending list keep it.
        Function* fp = f.get();
        prog.functions.push_back(std::move(f));
        fp->name = d.name.text;
        fp->upper = d.name.upper;
        // The main block is level 0, a routine declared there is 1, a routine inside that one is
        // 2. varNode and scriptCall count their steps from these numbers.
        fp->level = level() + 1;
        fp->unit = d.pos.unit;
        fp->pos = d.pos;
        fp->isFunction = d.isFunction;
        fp->scope = newScope(scope, fp, fp->level, d.pos.unit);
        for (const ParamDecl& pd : d.params) {
            // The current scope is still the enclosing one here, so the types and default values
            // of parameters cannot refer to other parameters.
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
                // Two counters run side by side. For p(a: Integer; var b: Integer; c: Integer) a
                // gets slot 0, b gets reference 0 and c gets slot 1.
                if (ps.byRef()) {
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
        // The result is an ordinary variable in the slot after the value parameters, reachable by
        // the name Result. Assigning to the name of the function reaches the same slot through
        // lvalue.
        if (fp->isFunction) {
            fp->resultType = resolveType(d.result.get());
            fp->resultSlot = fp->slotCount++;
            if (!fp->resultType.isVariant()) fp->inits.push_back({fp->resultSlot, fp->resultType});
            Sym r;
            r.kind = Sym::Kind::Var;
            r.level = fp->level;
            r.index = fp->resultSlot;
            r.type = fp->resultType;
            fp->scope->names.emplace("RESULT", r);
        }
        // The name goes into the enclosing scope, with the level of that scope. Since this happens
        // before any body is compiled, the routine can call itself.
        Sym s;
        s.kind = Sym::Kind::Func;
        s.fn = fp;
        s.level = level();
        scope->names.emplace(d.name.upper, s);
        return fp;
    }

    // Compiles the locals and statements of a routine in its own scope. The state of the
    // surrounding compile is put aside and brought back at the end. A CompileError passes by that
    // last part, which is acceptable because the compiler is given up after one.
    void compileBody(const FuncDecl& d, Function* f) {
        Scope* savedScope = scope;
        Function* savedFn = fn;
        std::vector<WithEntry> savedWiths = std::move(withs);
        int savedLoops = loops;
        // The body starts with no with objects and no open loops, so a break in it cannot refer to
        // a loop outside the routine.
        withs.clear();
        loops = 0;
        scope = f->scope;
        fn = f;
        auto block = node<BlockStmt>(d.pos);
        // Initial values of locals go into the same block ahead of the statements, so they are
        // assigned anew on each call.
        declareBlock(d.locals, block->body);
        StmtP body = stmt(*d.body);
        block->body.push_back(std::move(body));
        // A block of one statement only passes its flow on: the statement runs alone.
        if (block->body.size() == 1) f->body = std::move(block->body.front());
        else f->body = std::move(block);
        // The tables below are built only now because the statements may still have added slots:
        // with objects and named exception handlers take them while the body is compiled.
        f->defined = true;
        // Sorts the slots by how they must be prepared at a call. Take f(a): Integer with x:
        // Variant and y: Integer. Slot 0 is a, filled by the caller; 1 is the result and 3 is y,
        // both in intInits; 2 is x, which nothing sets and which goes to resets.
        std::vector<bool> assigned(static_cast<std::size_t>(f->slotCount), false);
        for (const ParamSlot& p : f->params)
            if (!p.byRef()) assigned[p.index] = true;
        for (std::size_t i = 0; i < f->inits.size(); ++i) {
            const auto& [slot, t] = f->inits[i];
            assigned[slot] = true;
            // intInits and floatInits hold slot numbers, but typedInits holds positions in inits,
            // because those entries still need their type.
            if (t.base == BaseType::Integer) f->intInits.push_back(slot);
            else if (t.base == BaseType::Float) f->floatInits.push_back(slot);
            else f->typedInits.push_back(i);
        }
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
    const void* stackBase = nullptr;
    // Measures from the address of the compiler object, which is why it has to be a local of the
    // call that compiles.
    bool stackTooDeep() const { return stackUsedSince(stackBase) > kMaxCompileStackBytes; }
    // Counts one level for as long as it lives. The constructor throws when a limit is passed, and
    // since a destructor does not run for an object whose constructor threw, the count is taken
    // back by hand before that.
    struct Nesting {
        Compiler& c;
        Nesting(Compiler& comp, Pos p) : c(comp) {
            if (++c.depth > kMaxCompileDepth || c.stackTooDeep()) {
                --c.depth;
                c.fail("Слишком глубокая вложенность", p);
            }
        }
        ~Nesting() { --c.depth; }
    };

    // Compiles one statement. Lines are marked here and in assignment; empty and compound
    // statements mark none of their own. Bodies that may be absent in the tree stay null in the
    // nodes.
    StmtP stmt(const ast::Stmt& s) {
        Nesting nesting(*this, s.pos);
        switch (s.kind) {
        case StmtKind::Empty: return node<EmptyStmt>(s.pos);
        case StmtKind::Compound: {
            auto b = node<BlockStmt>(s.pos);
            for (const StmtPtr& c : s.body) b->body.push_back(stmt(*c));
            // A block of one statement is replaced by that statement. An empty block remains a
            // block, so the caller does not get null.
            if (b->body.size() == 1) return std::move(b->body.front());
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
            // A plain if, or one whose else part is some other statement, gets the simple node. An
            // else that begins with another if goes to the chain below.
            if (!s.otherwise || s.otherwise->kind != StmtKind::If) {
                auto n = node<IfStmt>(s.pos);
                n->cond = expr(*s.target);
                // Remembered now, so that the run need not ask again what kind of node the
                // condition is.
                n->isCmp = dynamic_cast<const CmpNode*>(n->cond.get()) != nullptr;
                if (s.then) n->then = stmt(*s.then);
                if (s.otherwise) n->otherwise = stmt(*s.otherwise);
                return n;
            }
            auto n = node<IfChainStmt>(s.pos);
            const ast::Stmt* at = &s;
            // A chain of else if is walked in a loop, so its length adds neither levels to the
            // nesting count nor native stack. For if a, else if b, else c, this gives two
            // branches, and at ends on c. Without a last else it ends as null.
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
            n->isCmp = dynamic_cast<const CmpNode*>(n->cond.get()) != nullptr;
            ++loops;
            if (s.then) n->body = stmt(*s.then);
            --loops;
            return n;
        }
        // The line marked is that of the condition after until, not that of the word repeat, and
        // condPos keeps the same place. The condition is compiled after the body and outside the
        // loop count.
        case StmtKind::Repeat: {
            auto n = node<RepeatStmt>(s.pos);
            auto b = node<BlockStmt>(s.pos);
            ++loops;
            for (const StmtPtr& c : s.body) b->body.push_back(stmt(*c));
            --loops;
            n->body = std::move(b);
            n->cond = expr(*s.target);
            n->condPos = s.target->pos;
            markLine(s.target->pos);
            return n;
        }
        case StmtKind::For: {
            markLine(s.pos);
            auto n = node<ForStmt>(s.pos);
            n->var = lvalue(*s.target);
            // lvalue also accepts properties and array elements, but a loop variable must be a
            // plain variable: of the routine, the main block, an outer routine, a by-reference
            // parameter or the host.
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
                // Labels go through the same step as the items of a set, so 1, 3..5 gives one
                // single value and one range. They need not be constants.
                for (const ExprPtr& l : br.labels) r.labels.push_back(rangeItem(*l));
                if (br.body) r.body = stmt(*br.body);
                n->branches.push_back(std::move(r));
            }
            if (s.otherwise) n->otherwise = stmt(*s.otherwise);
            return n;
        }
        // Evaluates each object once into a hidden slot and compiles the body with those slots
        // open for member lookup. An object is opened only after its own expression is compiled,
        // so in with a, b the expression b may already be a member of a. In the body b is tried
        // before a.
        case StmtKind::With: {
            markLine(s.pos);
            auto n = node<WithStmt>(s.pos);
            std::size_t pushed = 0;
            for (const ExprPtr& o : s.withObjects) {
                ExprP obj = expr(*o);
                Type t = obj->type;
                int slot = newSlot(Type::variant(), o->pos);
                ExprP temp = varNode(fn ? fn->level : 0, slot, Type::variant());
                n->temps.push_back({std::move(temp), std::move(obj)});
                withs.push_back({fn ? fn->level : 0, slot, t});
                ++pushed;
            }
            if (s.then) n->body = stmt(*s.then);
            // Closes exactly the objects this statement opened; those of an enclosing with stay
            // open.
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
                // In on E: SomeClass do, the name gets a slot of its own. The slot is declared
                // Variant but is read with the type of the class, so members of E are resolved at
                // compile time.
                if (!h.var.upper.empty()) {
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
                    std::optional<Sym> saved;
                    // The handler has no scope of its own: its name is put into the scope of the
                    // routine for the length of its body. A variable of the same name is taken out
                    // first and put back afterwards, otherwise it would be lost for the rest of
                    // the routine.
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
            // With on-handlers and no else part, otherwise stays null. An except part without
            // handlers gives a block even when it has no statements, so the two cases remain
            // distinct in the tree.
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
            // A raise without an object leaves value null.
            if (s.value) n->value = expr(*s.value);
            return n;
        }
        case StmtKind::Exit: {
            markLine(s.pos);
            if (!s.value) return flow(Flow::Exit, s.pos);
            // Exit(v) is built as two statements, an assignment to the result slot and a plain
            // exit, so it makes sense only inside a function.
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

    // A single value leaves high null; that is how the nodes tell it from a range. Ranges in sets
    // and case labels have to come through here, because binary refuses the operator.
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

    // Picks the most specific node for an assignment, in this order: event or run-time member,
    // text appended in place, counter or sum, number from a computed value, plain variable, and
    // last a target that is no plain variable, such as a property or an array element. The order
    // matters, since later forms would also accept what earlier ones take.
    StmtP assignment(const ast::Stmt& s) {
        markLine(s.pos);
        ExprP target = lvalue(*s.target);
        // Variables of the routine or the main block (most targets) are known by their leaf.
        const bool leafVar = target->leaf == Expr::Leaf::Local || target->leaf == Expr::Leaf::Global;
        // On the right of an event a bare routine name must mean the routine itself, not a call of
        // it. A member known only at run time may turn out to be an event, so it is treated the
        // same way.
        bool eventTarget =
            !leafVar && (dynamic_cast<EventNode*>(target.get()) || dynamic_cast<DynMemberNode*>(target.get()));
        if (eventTarget) {
            auto n = node<EventAssignStmt>(s.pos);
            n->value = eventValue(*s.value);
            n->target = std::move(target);
            return n;
        }
        if (!target->assignable()) fail("Левая часть присваивания не может быть изменена", s.target->pos);
        // True for a variable the script owns, including by-reference parameters. Host variables
        // are not among them and take the general path at the end.
        bool direct = leafVar || dynamic_cast<LocalNode*>(target.get()) || dynamic_cast<GlobalNode*>(target.get()) ||
                      dynamic_cast<OuterNode*>(target.get()) || dynamic_cast<RefNode*>(target.get());
        if (direct && s.target->kind == ExprKind::Ident &&
            (target->type->base == BaseType::String || target->type->base == BaseType::Variant)) {
            // s := s + a + b: appended in place.
            std::vector<const ast::Expr*> spine;
            const ast::Expr* leftmost = s.value.get();
            // Walks down the left side of the sum. For s := s + a + b the spine holds the outer
            // plus (right side b), then the inner one (right side a), and leftmost is s. A sum of
            // more than 32 operators stops the walk while leftmost is still a plus, so the test
            // below fails and the sum is compiled as a chain instead.
            while (leftmost->kind == ExprKind::Binary && leftmost->op == "+" && spine.size() < kChainFrom) {
                spine.push_back(leftmost);
                leftmost = leftmost->left.get();
            }
            if (!spine.empty() && leftmost->kind == ExprKind::Ident && leftmost->name.upper == s.target->name.upper) {
                auto n = node<AppendStmt>(s.pos);
                n->target = std::move(target);
                std::vector<ExprP> parts;
                // The spine runs from the last operator to the first, so it is read backwards to
                // append a before b.
                for (auto it = spine.rbegin(); it != spine.rend(); ++it) parts.push_back(expr(*(*it)->right));
                n->parts = ExprList(std::move(parts));
                return n;
            }
        }
        if (direct) {
            auto n = node<AssignVarStmt>(s.pos);
            n->target = std::move(target);
            n->value = expr(*s.value);
            // Marks n when its value has the form variable op something, with the variable itself
            // on the left.
            accumulate(*n);
            if (n->accum != AssignVarStmt::Accum::None) {
                // A counter or a sum: the node that does only that step.
                std::unique_ptr<AssignVarStmt> a;
                // accumulate marks only local and global leaves, so whatever is not local here is
                // global.
                if (n->target->leaf == Expr::Leaf::Local) a = node<AccumStmt<Expr::Leaf::Local>>(s.pos);
                else a = node<AccumStmt<Expr::Leaf::Global>>(s.pos);
                // accumRight points into the tree of value. Moving value hands over the same
                // nodes, so the pointer stays good, but only as long as value is kept beside it.
                a->target = std::move(n->target);
                a->value = std::move(n->value);
                a->accum = n->accum;
                a->accumRight = n->accumRight;
                a->targetBase = a->target->type->base;
                const Expr* right = a->accumRight;
                // A right side that is itself one operation on two leaves is noted as well. In s
                // := s + a * b accum is Add and rightOp is Mul, so the node knows both steps
                // beforehand.
                const bool leaves = dynamic_cast<const BinBase*>(right) &&
                                    static_cast<const BinBase*>(right)->l->leaf != Expr::Leaf::None &&
                                    static_cast<const BinBase*>(right)->r->leaf != Expr::Leaf::None;
                if (leaves && dynamic_cast<const BinNode<BinOp::Add>*>(right)) a->rightOp = AssignVarStmt::Accum::Add;
                else if (leaves && dynamic_cast<const BinNode<BinOp::Sub>*>(right)) a->rightOp = AssignVarStmt::Accum::Sub;
                else if (leaves && dynamic_cast<const BinNode<BinOp::Mul>*>(right)) a->rightOp = AssignVarStmt::Accum::Mul;
                return a;
            }
            const BaseType tb = n->target->type->base;
            // A value that is not pure, assigned to an Integer, Float or Variant variable, gets
            // the numeric form; pure values keep the plain node.
            if (!n->value->pure && (tb == BaseType::Integer || tb == BaseType::Float || tb == BaseType::Variant)) {
                auto a = node<NumAssignStmt>(s.pos);
                a->target = std::move(n->target);
                a->value = std::move(n->value);
                return a;
            }
            return n;
        }
        auto n = node<AssignStmt>(s.pos);
        n->target = std::move(target);
        n->value = expr(*s.value);
        return n;
    }

    // s := s + e, s - e or s * e on a variable read in place: marked for the
    // run's accumulating path.
    static void accumulate(AssignVarStmt& a) {
        const Expr& t = *a.target;
        if (t.leaf != Expr::Leaf::Local && t.leaf != Expr::Leaf::Global) return;
        // Compares where the variable lives and its slot. Only the left operand is looked at: s :=
        // s - a is marked, s := a + s is not.
        auto sameVar = [&](const ExprP& l) { return l->leaf == t.leaf && l->leafSlot == t.leafSlot; };
        if (auto* b = dynamic_cast<BinNode<BinOp::Add>*>(a.value.get()); b && b->pure && sameVar(b->l)) {
            a.accum = AssignVarStmt::Accum::Add;
            a.accumRight = b->r.get();
        } else if (auto* b2 = dynamic_cast<BinNode<BinOp::Sub>*>(a.value.get()); b2 && b2->pure && sameVar(b2->l)) {
            a.accum = AssignVarStmt::Accum::Sub;
            a.accumRight = b2->r.get();
        } else if (auto* b3 = dynamic_cast<BinNode<BinOp::Mul>*>(a.value.get()); b3 && b3->pure && sameVar(b3->l)) {
            a.accum = AssignVarStmt::Accum::Mul;
            a.accumRight = b3->r.get();
        }
    }

    // The value of an event assignment: a procedure of the script by its bare
    // name or @name stays a reference to the procedure.
    ExprP eventValue(const ast::Expr& e) {
        // Looks through an @ to the name behind it. What is not the name of a script routine is
        // compiled as an ordinary expression.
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
        // These words are not reserved: identValue asks here only after lookup has failed, so a
        // script may declare a name of its own that hides one of them.
        return u == "TRUE" || u == "FALSE" || u == "NULL" || u == "UNASSIGNED";
    }

    ExprP special(const std::string& u, Pos p) {
        Variant v = u == "TRUE" ? Variant(true) : u == "FALSE" ? Variant(false) : u == "NULL" ? Variant::null() : Variant();
        (void)p;
        return constNode(v, typeOfValue(v));
    }

    // Finds the routine of this name among those around the current place, starting with the
    // current one. The way out leads through the scope a routine was declared in to the routine
    // that owns that scope; a main block has none and ends the walk.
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
        // With objects count only when their class is known at compile time. One without a known
        // class could have any member, and would make every name look known.
        if (isSpecial(u) || lookup(u)) return true;
        for (const WithEntry& w : withs)
            if (const ClassInfo* c = classOf(w.type); c && !std::holds_alternative<std::monostate>(c->findMember(u)))
                return true;
        return static_cast<bool>(script.find(u));
    }

    ExprP withVar(const WithEntry& w) const { return varNode(w.level, w.slot, w.type); }

    // Builds the node for a member of a known class, according to its kind. hasArgs says that
    // parentheses were written, even empty ones, so a property called like a method is refused. An
    // indexed property is refused as well, because index handles the form with brackets before it
    // comes here.
    ExprP memberNode(ExprP obj, const Member& m, const std::string& name, std::vector<ExprP> args, bool hasArgs,
                     Pos p) {
        if (auto* mp = std::get_if<std::shared_ptr<MethodInfo>>(&m)) {
            const Signature& sig = (*mp)->sig;
            checkCount(sig, args.size(), name, p);
            auto n = std::make_unique<MethodNode>();
            n->pos = p;
            n->obj = std::move(obj);
            n->m = *mp;
            n->isFree = sig.upper == "FREE";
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
        // A routine whose only parameter is an open array takes its values written out one by one,
        // so the upper limit does not apply to it.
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
        // The class name has to be read before obj is moved into the node on the next line.
        d->staticClass = obj->type->base == BaseType::Object ? obj->type->className : std::string();
        d->obj = std::move(obj);
        d->name = n.text;
        d->upper = n.upper;
        d->args = std::move(a);
        return d;
    }

    ExprP scriptCall(const Function* f, const std::vector<ExprPtr>& as, Pos p) {
        if (as.size() > f->params.size()) fail("Слишком много параметров при вызове " + f->name, p);
        if (as.size() < f->required()) fail("Недостаточно параметров при вызове " + f->name, p);
        // The second argument is the number of levels from the caller out to the place where f was
        // declared. The main block calling a routine of level 1 gives 0 - 1 + 1 = 0, that routine
        // calling itself gives 1, and a routine of level 2 calling it gives 2.
        auto c = std::make_unique<ScriptCallNode>(f, level() - f->level + 1);
        c->pos = p;
        c->args = args(as);
        // An argument for a var or out parameter must be something that can be assigned to. This
        // is checked after the arguments are compiled, because only the finished node can tell.
        for (std::size_t i = 0; i < c->args.size(); ++i)
            if (f->params[i].byRef() && !c->args[i]->assignable())
                fail("Параметр " + f->params[i].name + " должен быть переменной", as[i]->pos);
        c->type = f->isFunction ? f->resultType : Type::variant();
        c->settlePlain();
        return c;
    }

    ExprP hostCall(const std::shared_ptr<FunctionInfo>& f, const std::vector<ExprPtr>& as, Pos p) {
        checkCount(f->sig, as.size(), f->sig.name, p);
        // The parameter count has been checked by now, for both forms of the call.
        if (ExprP n = textRoutine(f, as, p)) return n;
        return plainHostCall(f, as, p);
    }

    // Length(s), Copy(s, i, n), Pos(t, s) of the library with the texts in
    // variables (or constants) and pure indexes: the texts are not copied.
    ExprP textRoutine(const std::shared_ptr<FunctionInfo>& f, const std::vector<ExprPtr>& as, Pos p) {
        // The number of arguments the short form needs: 1 for Length, 3 for Copy, 2 for Pos. Zero
        // means a function without a short form, and a call with another number of arguments is
        // left to the ordinary node.
        std::size_t want = f->textRoutine == TextRoutine::Length ? 1 : f->textRoutine == TextRoutine::Copy ? 3
                           : f->textRoutine == TextRoutine::Pos  ? 2
                                                                 : 0;
        if (want == 0 || as.size() != want) return nullptr;
        auto n = std::make_unique<TextRoutineNode>();
        n->pos = p;
        n->routine = f->textRoutine;
        n->args = args(as);
        // One argument that is not pure rejects the short form. The arguments compiled so far are
        // dropped, and plainHostCall compiles them again from the tree.
        for (const ExprP& a : n->args)
            if (!a->pure) return nullptr;
        // The ordinary call is kept beside the short form, with arguments compiled a second time
        // for its own use.
        n->general = plainHostCall(f, as, p);
        n->type = f->sig.result;
        return n;
    }

    ExprP plainHostCall(const std::shared_ptr<FunctionInfo>& f, const std::vector<ExprPtr>& as, Pos p) {
        auto c = std::make_unique<HostCallNode>();
        c->pos = p;
        c->f = f;
        c->args = args(as);
        c->type = f->sig.result;
        c->settle();
        return c;
    }

    // Handles a member written after the name of a class. Parentheses left out, as null, count the
    // same as an empty argument list.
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
            // A constructor found in an ancestor still makes an object of the class that was
            // named, so the type comes from cls and not from the declaration of the method.
            Type t = Type::of(BaseType::Object, cls->name);
            t.className = cls->upper;
            c->type = t;
        } else {
            c->type = (*mp)->sig.result;
        }
        return c;
    }

    // Ident in value position; `wantCall`: a statement naming a procedure.
    ExprP identValue(const ast::Expr& e, bool wantCall) {
        // Order of meaning for a bare name: True, False and the like unless redeclared, members of
        // with objects, names of the script, exception information, then host variables, constants
        // and functions. So inside with obj do a member x of obj hides a local variable x.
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
                return constNode(s->value, s->type);
            }
            case Sym::Kind::Func:
                // A procedure has no value, so in an expression its bare name means a reference to
                // it. A function name is a call, with the check for missing parameters that
                // scriptCall makes.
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
            return constNode(sym.constant->value, sym.constant->type);
        }
        if (sym.function) return hostCall(sym.function, {}, e.pos);
        if (sym.cls) fail("Класс " + e.name.text + " нельзя использовать как значение", e.pos);
        if (sym.type) fail("Тип " + e.name.text + " нельзя использовать как значение", e.pos);
        // A with object of unknown class might have any member, so it is tried only when nothing
        // else knows the name. The innermost such object gets it, and the answer comes at run
        // time.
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
        // The root decides for the whole name: if anything knows it, the name is not for the
        // resolver. When the answer is false, out holds nothing of use.
        if (e.kind == ExprKind::Ident) {
            if (knownName(e.name.upper)) return false;
            out = e.name.text;
            return true;
        }
        // The left part is written first, then the dot and this name, so FR.DATE1 is put together
        // from the root outwards.
        if (e.kind == ExprKind::Member && e.left && dottedName(*e.left, out)) {
            out += "." + e.name.text;
            return true;
        }
        return false;
    }

    // Compiles left.name, with arguments when as is given. A formula first checks whether the
    // whole dotted name belongs to the resolver; then left may be the name of a class; otherwise
    // it is an object.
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
        // A class name is considered only if neither the script nor an open with object has that
        // name, so a variable or a member may share its name with a host class.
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
        // A member the class does not know is no compile error: like a member of a value of
        // unknown class, it is looked up by name at run time.
        if (const ClassInfo* cls = classOf(obj->type)) {
            Member m = cls->findMember(e.name.upper);
            if (!std::holds_alternative<std::monostate>(m))
                return memberNode(std::move(obj), m, e.name.text, std::move(a), as != nullptr, e.pos);
        }
        return dynMember(std::move(obj), e.name, std::move(a), e.pos);
    }

    // Compiles a call written with parentheses. The same form also stands for a type cast, so
    // names of types and classes are accepted here as well.
    ExprP call(const ast::Expr& e) {
        const ast::Expr& callee = *e.left;
        if (callee.kind == ExprKind::Member) return memberAccess(callee, &e.args);
        if (callee.kind != ExprKind::Ident) fail("Ожидается имя процедуры или функции", e.pos);
        const std::string& u = callee.name.upper;
        // A name the resolver claims goes to it before anything else, even before a routine of the
        // same name. The resolver and its claims function may both be absent.
        if (exprMode && resolver && resolver->claims && resolver->claims(u)) {
            auto r = std::make_unique<ResolverCallNode>();
            r->pos = e.pos;
            r->name = callee.name.text;
            r->args = args(e.args);
            r->resolver = resolver;
            return r;
        }
        const Sym* s = lookup(u);
        // Inc and Dec are built in because their first argument is a variable to change, not a
        // value. A routine of the script with that name takes precedence.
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
        // For a call, a name of the script comes before the members of with objects; identValue
        // tries the two the other way round.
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
        // The name of a class called with one value is a cast to it. The static type gained this
        // way lets later member access be resolved at compile time.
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

    // Compiles base[args]. A member before the bracket needs care: an indexed property must
    // receive its indexes together with the object, and evaluating the property first, as for
    // other values, would be refused by memberNode.
    ExprP index(const ast::Expr& e) {
        const ast::Expr& base = *e.left;
        if (base.kind == ExprKind::Member && !(exprMode && [&] {
                std::string d;
                return dottedName(base, d);
            }())) {
            // A class name on the left is no object to take a property from. Such a base is
            // compiled as a whole at the end and its result is indexed.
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
                // Whether the member takes the indexes itself or gives a value to be indexed is
                // not known yet, so the indexes travel with the node and hasIndexes says that they
                // were written.
                auto d = std::make_unique<DynMemberNode>();
                d->pos = base.pos;
                d->staticClass = obj->type->base == BaseType::Object ? obj->type->className : std::string();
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
                    // The innermost object that has this member decides. If the member is no
                    // indexed property, the search stops, and the base compiled below resolves to
                    // that same member.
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

    ExprP indexValue(ExprP b, const ast::Expr& e) {
        // An object of a class with a default property is indexed through it, so list[i] needs no
        // property name.
        if (const ClassInfo* cls = classOf(b->type))
            if (auto p = cls->defaultProperty()) return indexedProp(std::move(b), p, e);
        auto n = std::make_unique<IndexNode>();
        n->pos = e.pos;
        if (b->type->base == BaseType::Array && b->type->element) {
            // The element type is known only when all dimensions are given: for array[1..3, 1..4]
            // that takes two indexes, and with one the type is left open. A dynamic array has no
            // bounds and counts as one dimension.
            std::size_t dims = std::max<std::size_t>(1, b->type->bounds.size());
            if (e.args.size() == dims) n->type = *b->type->element;
        } else if (b->type->base == BaseType::String) {
            n->type = Type::of(BaseType::Char);
        }
        n->base = std::move(b);
        n->idx = args(e.args);
        n->settle();
        return n;
    }

    // Compiles the target of an assignment, of Inc or Dec, or of a for loop. It gives better
    // messages for constants and procedures, but does not promise that the result can be assigned:
    // callers check that.
    ExprP lvalue(const ast::Expr& e) {
        switch (e.kind) {
        case ExprKind::Ident: {
            const std::string& u = e.name.upper;
            const Sym* s = lookup(u);
            if (s && s->kind == Sym::Kind::Func) {
                // Assigning to the name of a function sets its result. This also works from a
                // routine nested inside the function, where varNode steps out to the right level.
                if (const Function* f = enclosingFunctionNamed(u); f && f->isFunction)
                    return varNode(f->level, f->resultSlot, f->resultType);
                fail("Нельзя присвоить значение процедуре " + e.name.text, e.pos);
            }
            if (s && s->kind == Sym::Kind::Const) fail("Нельзя присвоить значение константе " + e.name.text, e.pos);
            if (!s) {
                Symbol sym = script.find(u);
                if (sym.constant && !sym.variable) {
                    // A member of a with object hides the host constant in identValue, so the
                    // constant must not be refused here while such a member exists.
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

    ExprP callStatement(const ast::Expr& e) {
        switch (e.kind) {
        case ExprKind::Ident: {
            // A bare name is a statement only if it turned out to be a call of some kind. A
            // variable or constant standing alone is refused.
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
    ExprP fold(ExprP n, Pos) {
        // For 2 + 3 this evaluates the node once with an empty Exec and puts a constant 5 in its
        // place. Folding happens from the inside out, because operands are compiled, and folded,
        // before the node around them.
        if (!n->constOperands()) return n;
        try {
            Exec dummy;
            Variant v = n->eval(dummy);
            return constNode(v, typeOfValue(v));
        } catch (const std::exception&) {
            return n;
        }
    }

    // Compiles an expression for its value. It counts toward the same nesting limit as statements.
    ExprP expr(const ast::Expr& e) {
        Nesting nesting(*this, e.pos);
        switch (e.kind) {
        case ExprKind::Literal: {
            // typeOfValue would call an object a Variant, so that type is given here directly.
            return constNode(e.value, e.value.kind() == Variant::Kind::Object ? Type::of(BaseType::Object)
                                                                             : typeOfValue(e.value));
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
            // A unary plus adds no node: its operand is returned as it is.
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

    ExprP binary(const ast::Expr& e) {
        const std::string_view op = e.op;
        if (op == "..") fail("Диапазон допустим только во множестве и в case", e.pos);
        if (op == "IN") {
            // With the set written out, as in x in [1, 3..5], the items are kept in the node and
            // no set value has to be built. A set held in a variable takes the other node.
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
            // The class name is only kept folded here and not looked up, so an unknown class is no
            // compile error.
            n->cls = e.right->name.upper;
            n->isAs = op == "AS";
            // After as, the value has the class as its static type, so its members can be resolved
            // at compile time.
            if (n->isAs) {
                Type t = Type::of(BaseType::Object, e.right->name.text);
                t.className = n->cls;
                n->type = t;
            } else {
                n->type = Type::of(BaseType::Bool);
            }
            return n;
        }
        // The left operand is a run of binary operators as long as the script
        // writes it (a + b + c + ...): walked in a loop, never recursively.
        std::vector<const ast::Expr*> spine;
        const ast::Expr* leftmost = &e;
        // For a + b - c the spine holds the minus first, then the plus, and leftmost is a.
        // Operators without a chain form, such as in and is, end the walk and are compiled as the
        // leftmost operand. Right operands do go through expr, so parentheses on the right still
        // count as nesting.
        while (leftmost->kind == ExprKind::Binary && chainOp(leftmost->op)) {
            spine.push_back(leftmost);
            leftmost = leftmost->left.get();
        }
        ExprP acc = expr(*leftmost);
        if (spine.size() >= kChainFrom) return chain(std::move(acc), spine);
        // Read backwards, the spine gives the operators in the order they apply: first a + b, then
        // that result minus c. Each step is folded, so a constant start such as 1 + 2 + x is
        // reduced before x joins.
        for (auto it = spine.rbegin(); it != spine.rend(); ++it)
            acc = combine((*it)->op, std::move(acc), expr(*(*it)->right), (*it)->pos);
        return acc;
    }

    static std::optional<ChainOp> chainOp(std::string_view op) {
        static constexpr std::pair<std::string_view, ChainOp> ops[] = {
            {"+", ChainOp::Add}, {"-", ChainOp::Sub}, {"*", ChainOp::Mul}, {"/", ChainOp::Div},
            {"DIV", ChainOp::IntDiv}, {"MOD", ChainOp::Mod}, {"SHL", ChainOp::Shl}, {"SHR", ChainOp::Shr},
            {"XOR", ChainOp::Xor}, {"AND", ChainOp::And}, {"OR", ChainOp::Or}, {"=", ChainOp::Eq},
            {"<>", ChainOp::Ne}, {"<", ChainOp::Lt}, {">", ChainOp::Gt}, {"<=", ChainOp::Le}, {">=", ChainOp::Ge},
        };
        // No result means the operator cannot be part of a chain; the loop in binary uses that as
        // its end.
        for (const auto& [name, c] : ops)
            if (sameOp(op, name)) return c;
        return std::nullopt;
    }

    // Puts a long run of operators into one node with a list of steps, instead of a tree as deep
    // as the run is long. The spine comes with the last operator first and is turned round here. A
    // run of constants is evaluated at once, on the same terms as in fold.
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
        ChainOp last = n->steps.back().op;
        // Relies on the comparisons standing at the end of ChainOp, from Eq on. The last step
        // alone decides: a + b = c is a Bool, whatever came before.
        if (last >= ChainOp::Eq) n->type = Type::of(BaseType::Bool);
        if (!allConst) return n;
        try {
            Exec dummy;
            Variant v = n->eval(dummy);
            return constNode(v, typeOfValue(v));
        } catch (const std::exception&) {
            return n;
        }
    }

    // Operators are short: most differ in their length or first character.
    static bool sameOp(std::string_view a, std::string_view b) {
        // For operators of one character the first comparison has already settled it; the full
        // comparison is left for longer ones such as <= and <>.
        return a.size() == b.size() && !a.empty() && a[0] == b[0] && (a.size() == 1 || a == b);
    }

    // Builds the node for one operator on two finished operands and folds it when they are
    // constant. And and or share one node, told apart by its first argument.
    ExprP combine(std::string_view op, ExprP a, ExprP b, Pos p) {
        if (sameOp(op, "+")) return bin<BinOp::Add>(std::move(a), std::move(b), p);
        if (sameOp(op, "-")) return bin<BinOp::Sub>(std::move(a), std::move(b), p);
        if (sameOp(op, "*")) return bin<BinOp::Mul>(std::move(a), std::move(b), p);
        if (sameOp(op, "/")) return bin<BinOp::Div>(std::move(a), std::move(b), p);
        if (sameOp(op, "DIV")) return bin<BinOp::IntDiv>(std::move(a), std::move(b), p);
        if (sameOp(op, "MOD")) return bin<BinOp::Mod>(std::move(a), std::move(b), p);
        if (sameOp(op, "SHL")) return bin<BinOp::Shl>(std::move(a), std::move(b), p);
        if (sameOp(op, "SHR")) return bin<BinOp::Shr>(std::move(a), std::move(b), p);
        if (sameOp(op, "XOR")) return bin<BinOp::Xor>(std::move(a), std::move(b), p);
        if (sameOp(op, "AND") || sameOp(op, "OR")) {
            auto n = std::make_unique<AndOrNode>(sameOp(op, "AND"), std::move(a), std::move(b));
            n->pos = p;
            return fold(std::move(n), p);
        }
        CmpOp c;
        if (sameOp(op, "=")) c = CmpOp::Eq;
        else if (sameOp(op, "<>")) c = CmpOp::Ne;
        else if (sameOp(op, "<")) c = CmpOp::Lt;
        else if (sameOp(op, ">")) c = CmpOp::Gt;
        else if (sameOp(op, "<=")) c = CmpOp::Le;
        else if (sameOp(op, ">=")) c = CmpOp::Ge;
        else fail("Неизвестная операция " + std::string(op), p);
        auto n = std::make_unique<CmpNode>(c, std::move(a), std::move(b));
        n->pos = p;
        n->type = Type::of(BaseType::Bool);
        return fold(std::move(n), p);
    }

    // ---------------------------------------------------------------- units

    // The main block of a unit, compiled statement by statement as it is
    // read (as a compound statement of the tree would be).
    StmtP mainBlock(ProgramReader& reader) {
        // Each parsed statement is dropped before the next one is read, so the syntax tree of a
        // long main block is not in memory as a whole.
        const Pos pos = reader.mainPos();
        Nesting nesting(*this, pos);
        auto b = node<BlockStmt>(pos);
        while (StmtPtr s = reader.nextStatement()) b->body.push_back(stmt(*s));
        if (b->body.size() == 1) return std::move(b->body.front());
        b->body.shrink_to_fit();  // a long main block keeps no room for more
        return b;
    }

    // compiling is set when work on a unit starts and is not cleared, so a unit in progress is one
    // that is compiling and not yet compiled. The scope is null until the units it uses are done.
    struct UnitState {
        std::unique_ptr<ProgramReader> reader;
        ast::Program* ast = nullptr;  // the head, held by the reader
        Scope* scope = nullptr;
        bool compiled = false;
        bool compiling = false;
    };
    // Has the same indexes as the unit names, texts and line tables of the program. It grows while
    // compileUnit is running, so a reference to an element must not be kept across the loop over
    // the uses.
    std::vector<UnitState> units;

    // Starts at 1: number 0 is the main script, which cannot be named in a uses list. The answer
    // -1 means the unit is not loaded yet.
    int unitIndex(const std::string& upper) const {
        for (std::size_t i = 1; i < prog.unitNames.size(); ++i)
            if (foldName(prog.unitNames[i]) == upper) return static_cast<int>(i);
        return -1;
    }

    // Compiles a unit after the units it uses. Their blocks are therefore appended to prog.inits
    // before its own, which makes that list run from the units needed first to those that need
    // them. A unit used twice is compiled once and its scope imported in both places.
    void compileUnit(int idx, Syntax syntax, std::vector<std::string>& texts, bool haveUnits) {
        (void)texts;
        units[idx].compiling = true;
        std::vector<Scope*> imports;
        const std::vector<Name> uses = units[idx].ast->uses;
        for (const Name& u : uses) {
            int dep = unitIndex(u.upper);
            if (dep < 0) {
                std::string text;
                bool ok = false;
                // The host is asked only when the caller did not supply the units. No handler, a
                // refusal and an empty text are treated alike: the unit is not found.
                if (!haveUnits && script.onGetUnit) {
                    NodePoolScope heap(nullptr);  // whatever the host makes is none of this program's
                    ok = script.onGetUnit(script, u.text, text);
                }
                if (!ok || text.empty()) fail("Модуль " + u.text + " не найден", u.pos);
                // The new index is the size of the list before the name is added; the three lists
                // of the program and units then grow by one each, so that the index fits all four.
                dep = static_cast<int>(prog.unitNames.size());
                prog.unitNames.push_back(u.text);
                prog.texts.push_back(text);
                prog.executableLines.emplace_back();
                units.emplace_back();
                units[dep].reader = std::make_unique<ProgramReader>(syntax, text, dep);
                units[dep].ast = &units[dep].reader->head();
            }
            // Meeting a unit that has started and not finished means the uses lead back to it:
            // with A using B and B using A, this stops at A inside B.
            if (units[dep].compiling && !units[dep].compiled) fail("Циклическая ссылка модулей: " + u.text, u.pos);
            if (!units[dep].compiled) compileUnit(dep, syntax, texts, haveUnits);
            imports.push_back(units[dep].scope);
        }
        // Taken only after the loop, since loading a unit may have moved the elements of units.
        UnitState& s2 = units[idx];
        // A unit has level 0 and no enclosing scope, like the main script. Variables of the units
        // and of the main script are numbered together in the program's slots.
        s2.scope = newScope(nullptr, nullptr, 0, idx);
        s2.scope->imports = std::move(imports);
        scope = s2.scope;
        fn = nullptr;
        auto block = node<BlockStmt>(Pos{1, 1, idx});
        declareBlock(s2.ast->decls, block->body);
        // The statements follow the initial values in the same block, so they find the variables
        // already set.
        if (s2.reader->hasMain()) block->body.push_back(mainBlock(*s2.reader));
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

// Compiles a script with its units. Entry 0 of both lists is the main script, and empty lists mean
// an empty script. The texts are moved out of the caller's list; unitNames is written back, so the
// caller learns which units were loaded on the way.
std::shared_ptr<Program> compileProgram(Script& script, Syntax syntax, std::vector<std::string>& unitNames,
                                        std::vector<std::string>& texts, bool haveUnits) {
    auto prog = std::make_shared<Program>();
    // While this lives, new nodes of the thread come from the program's pool, which is also what
    // turns on the sharing in constNode and varNode.
    NodePoolScope pool(prog->pool.get());
    prog->generation = Unit::generation();
    Compiler c(script, *prog);
    prog->unitNames.push_back(unitNames.empty() ? std::string() : unitNames[0]);
    prog->texts.push_back(texts.empty() ? std::string() : std::move(texts[0]));
    prog->executableLines.emplace_back();
    if (haveUnits) {
        // A saved form carries every unit's text: no unit is asked for.
        for (std::size_t i = 1; i < texts.size() && i < unitNames.size(); ++i) {
            prog->unitNames.push_back(unitNames[i]);
            prog->texts.push_back(std::move(texts[i]));
            prog->executableLines.emplace_back();
        }
    }
    c.units.resize(prog->unitNames.size());
    for (std::size_t i = 0; i < c.units.size(); ++i)
        c.units[i].reader = std::make_unique<ProgramReader>(syntax, prog->texts[i], static_cast<int>(i));
    try {
        // The heads are read for the supplied units before any of them is compiled, because
        // compileUnit needs the uses list and the declarations from there.
        for (auto& u : c.units) u.ast = &u.reader->head();
        c.compileUnit(0, syntax, texts, haveUnits);
    } catch (const CompileError&) {
        // The texts are compiled as they are read: a syntax error in what
        // was not read yet still comes first, the first one in the order
        // of the texts, as if each had been read whole before compiling.
        for (std::size_t i = 0; i < c.units.size(); ++i)
            if (c.units[i].reader) c.units[i].reader->checkRest();
        throw;
    }
    unitNames = prog->unitNames;
    return prog;
}

// Compiles one formula into a program of its own. An empty scope of level 0 serves as the main
// scope, so names come from the host or go to the resolver; the resolver may be null.
std::shared_ptr<Program> compileExpression(Script& script, std::string_view text,
                                           std::shared_ptr<const Resolver> resolver, bool bracketed) {
    auto prog = std::make_shared<Program>();
    NodePoolScope pool(prog->pool.get());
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
    prog->expressionPos = ast->pos;
    return prog;
}

namespace {
// Places a new compiler inside a finished program, in the given routine, or in the main block when
// fn is null. The const is cast away only to fit the field: with noNewSlots set, newSlot refuses
// before it would write to the Function.
void enterScope(Compiler& c, Program& program, const Function* fn) {
    c.fn = const_cast<Function*>(fn);
    c.scope = fn ? fn->scope : program.mainScope;
    c.noNewSlots = true;
}
} // namespace

// Compiles an expression as if it stood in the given routine, so its locals, outer variables and
// unit names are visible. With objects open at some place in the routine are not known here.
// Positions carry the unit of the routine.
ExprP compileInScope(Script& script, Program& program, const Function* fn, std::string_view text) {
    NodePoolScope heap(nullptr);  // the caller owns the nodes, not the program
    Compiler c(script, program);
    enterScope(c, program, fn);
    ExprPtr ast = parseExpression(text, false, fn ? fn->unit : 0);
    return c.expr(*ast);
}

// Does the same for statements. Those that need a slot of their own, with and a named exception
// handler, are refused, and break or continue must belong to a loop within this text.
StmtP compileStatementsInScope(Script& script, Program& program, const Function* fn, std::string_view text) {
    NodePoolScope heap(nullptr);  // the caller owns the nodes, not the program
    Compiler c(script, program);
    enterScope(c, program, fn);
    c.loops = 0;
    StmtPtr ast = parseStatements(text, fn ? fn->unit : 0);
    return c.stmt(*ast);
}

} // namespace qx::script::rt
