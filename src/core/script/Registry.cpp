#include "core/script/Registry.h"

#include <algorithm>
#include <atomic>

#include "core/data/StrProc.h"
#include "core/script/Lexer.h"
#include "core/script/Parser.h"

namespace qx::script {

namespace {

std::atomic<std::uint64_t> g_generation{1};

std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string& piece : SplitText(text, ',')) {
        std::string t = Trim(piece);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

template <class T>
bool live(const std::shared_ptr<T>& p) {
    return p && !p->removed;
}

bool liveSymbol(const Symbol& s) {
    return live(s.cls) || live(s.function) || live(s.constant) || live(s.variable) || live(s.type);
}

Variant constantOf(const ast::Expr& e, const Unit& unit) {
    using ast::ExprKind;
    switch (e.kind) {
    case ExprKind::Literal:
        return e.value;
    case ExprKind::Unary:
        if (e.op == "-" && e.left) {
            Variant v = constantOf(*e.left, unit);
            if (auto* i = v.asInt()) return Variant(-*i);
            if (auto* f = v.asFloat()) return Variant(-*f);
        }
        if (e.op == "+" && e.left) return constantOf(*e.left, unit);
        break;
    case ExprKind::Ident: {
        if (e.name.upper == "TRUE") return Variant(true);
        if (e.name.upper == "FALSE") return Variant(false);
        if (e.name.upper == "NULL") return Variant::null();
        if (e.name.upper == "UNASSIGNED") return Variant();
        Symbol s = unit.find(e.name.upper);
        if (s.constant) return s.constant->value;
        break;
    }
    default:
        break;
    }
    return Variant();
}

} // namespace

const Variant& MethodCall::param(std::size_t i) const {
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
}

void MethodCall::setParam(std::size_t i, Variant v) {
    if (i >= args.size()) args.resize(i + 1);
    args[i] = std::move(v);
}

CallHandler helperCall(std::function<Variant(MethodCall&)> fn) {
    return [fn = std::move(fn)](const Variant& instance, const ClassInfo* cls, const std::string& name,
                                std::vector<Variant>& args) {
        MethodCall call{instance, cls, name, args};
        return fn(call);
    };
}

std::size_t Signature::required() const {
    std::size_t n = params.size();
    while (n > 0 && params[n - 1].hasDefault) --n;
    return n;
}

// ---------------------------------------------------------------- ClassInfo

const ClassInfo* ClassInfo::ancestor() const {
    if (ancestorName.empty() || !home || ancestorName == upper) return nullptr;
    return home->findClass(ancestorName);
}

Member ClassInfo::findMember(const std::string& name) const {
    const ClassInfo* c = this;
    for (int depth = 0; c && depth < 64; ++depth, c = c->ancestor()) {
        auto it = c->members_.find(name);
        if (it == c->members_.end()) continue;
        const Member& m = it->second;
        if (auto* p = std::get_if<std::shared_ptr<MethodInfo>>(&m); p && live(*p)) return m;
        if (auto* p = std::get_if<std::shared_ptr<PropertyInfo>>(&m); p && live(*p)) return m;
        if (auto* p = std::get_if<std::shared_ptr<EventInfo>>(&m); p && live(*p)) return m;
    }
    return {};
}

std::shared_ptr<PropertyInfo> ClassInfo::defaultProperty() const {
    const ClassInfo* c = this;
    for (int depth = 0; c && depth < 64; ++depth, c = c->ancestor())
        if (live(c->default_)) return c->default_;
    return nullptr;
}

bool ClassInfo::inheritsFrom(const std::string& name) const {
    const ClassInfo* c = this;
    for (int depth = 0; c && depth < 64; ++depth, c = c->ancestor())
        if (c->upper == name) return true;
    return false;
}

std::vector<std::shared_ptr<MethodInfo>> ClassInfo::constructors() const {
    std::vector<std::shared_ptr<MethodInfo>> out;
    for (const auto& [k, m] : members_)
        if (auto* p = std::get_if<std::shared_ptr<MethodInfo>>(&m); p && live(*p) &&
                                                                    (*p)->sig.kind == Signature::Kind::Constructor)
            out.push_back(*p);
    return out;
}

// ---------------------------------------------------------------- Unit

Unit::Unit(Unit* parent) : parent_(parent) {}

Unit::~Unit() {
    // Modules go first: they may take their entries back from this unit.
    while (!modules_.empty()) modules_.pop_back();
}

Symbol* Unit::localSlot(const std::string& upper) {
    auto it = symbols_.find(upper);
    if (it == symbols_.end()) return nullptr;
    for (auto s = it->second.stack.rbegin(); s != it->second.stack.rend(); ++s)
        if (liveSymbol(*s)) return &*s;
    return nullptr;
}

void Unit::addSymbol(const std::string& upper, Symbol s) {
    symbols_[upper].stack.push_back(s);
    order_.push_back(std::move(s));
}

Symbol Unit::findLocal(std::string_view name) const {
    auto it = symbols_.find(foldName(name));
    if (it == symbols_.end()) return {};
    for (auto s = it->second.stack.rbegin(); s != it->second.stack.rend(); ++s)
        if (liveSymbol(*s)) return *s;
    return {};
}

Symbol Unit::find(std::string_view name) const {
    std::string upper = foldName(name);
    for (const Unit* u = this; u; u = u->parent_) {
        auto it = u->symbols_.find(upper);
        if (it == u->symbols_.end()) continue;
        for (auto s = it->second.stack.rbegin(); s != it->second.stack.rend(); ++s)
            if (liveSymbol(*s)) return *s;
    }
    return {};
}

ClassInfo* Unit::findClass(std::string_view name) const {
    Symbol s = find(name);
    return live(s.cls) ? s.cls.get() : nullptr;
}

bool Unit::resolveType(std::string_view name, Type& out) const {
    std::string upper = foldName(name);
    if (builtinType(upper, out)) {
        out.name = std::string(name);
        return true;
    }
    Symbol s = find(upper);
    if (live(s.type)) {
        out = s.type->type;
        return true;
    }
    if (live(s.cls)) {
        out = Type::of(BaseType::Object, std::string(name));
        out.className = s.cls->upper;
        return true;
    }
    return false;
}

Type Unit::typeOf(std::string_view name) const {
    if (name.empty()) return Type::variant();
    Type t;
    if (resolveType(name, t)) return t;
    // A type the engine does not know (TStream before its class is
    // registered, a record type): values pass as they are.
    t = Type::variant();
    t.name = std::string(name);
    return t;
}

Signature Unit::makeSignature(std::string_view declaration) const {
    Declaration d = parseDeclaration(declaration);
    Signature sig;
    sig.kind = d.kind == Declaration::Kind::Function    ? Signature::Kind::Function
               : d.kind == Declaration::Kind::Constructor ? Signature::Kind::Constructor
                                                          : Signature::Kind::Procedure;
    // "procedure X: Boolean" and a function without a result type are taken
    // as the registration meant them: a result when one is named.
    if (sig.kind == Signature::Kind::Procedure && d.hasResult) sig.kind = Signature::Kind::Function;
    sig.name = d.name.text;
    sig.upper = d.name.upper;
    sig.text = Trim(declaration);
    for (const ast::ParamDecl& p : d.params) {
        for (const ast::Name& n : p.names) {
            Param par;
            par.name = n.text;
            par.mode = p.mode == ast::ParamMode::Var     ? Param::Mode::Var
                       : p.mode == ast::ParamMode::Out   ? Param::Mode::Out
                       : p.mode == ast::ParamMode::Const ? Param::Mode::Const
                                                         : Param::Mode::Value;
            if (p.type) {
                if (p.type->form == ast::TypeSpec::Form::Named) {
                    par.type = typeOf(p.type->name.text);
                } else {
                    par.type = Type::of(BaseType::Array, "array");
                    par.type.openArray = true;
                }
            }
            if (p.defaultValue) {
                par.hasDefault = true;
                par.defaultValue = constantOf(*p.defaultValue, *this);
            }
            sig.params.push_back(std::move(par));
        }
    }
    if (d.result) {
        if (d.result->form == ast::TypeSpec::Form::Named) sig.result = typeOf(d.result->name.text);
        else sig.result = Type::of(BaseType::Array, "array");
    }
    return sig;
}

void Unit::addType(std::string_view name, std::string_view baseTypeName) {
    std::string upper = foldName(name);
    if (find(upper)) return;
    auto t = std::make_shared<TypeInfo>();
    t->owner = owner_;
    t->name = std::string(name);
    t->type = typeOf(baseTypeName);
    t->type.name = std::string(name);
    Symbol s;
    s.type = t;
    addSymbol(upper, s);
}

void Unit::addEnum(std::string_view typeName, std::string_view literals) {
    auto t = std::make_shared<TypeInfo>();
    t->owner = owner_;
    t->name = std::string(typeName);
    t->type = Type::of(BaseType::Integer, std::string(typeName));
    t->form = TypeInfo::Form::Enumeration;
    t->literals = splitList(literals);
    std::string upper = foldName(typeName);
    if (!find(upper)) {
        Symbol s;
        s.type = t;
        addSymbol(upper, s);
    }
    std::int64_t v = 0;
    for (const std::string& lit : t->literals) addConst(lit, typeName, Variant(v++));
}

void Unit::addSet(std::string_view typeName, std::string_view literals) {
    auto t = std::make_shared<TypeInfo>();
    t->owner = owner_;
    t->name = std::string(typeName);
    t->type = Type::of(BaseType::Integer, std::string(typeName));
    t->form = TypeInfo::Form::Set;
    t->literals = splitList(literals);
    std::string upper = foldName(typeName);
    if (!find(upper)) {
        Symbol s;
        s.type = t;
        addSymbol(upper, s);
    }
    std::int64_t v = 1;
    for (const std::string& lit : t->literals) {
        addConst(lit, typeName, Variant(v));
        v <<= 1;
    }
}

void Unit::addConst(std::string_view name, std::string_view typeName, const Variant& value) {
    std::string upper = foldName(name);
    if (find(upper)) return;
    auto c = std::make_shared<ConstInfo>();
    c->owner = owner_;
    c->name = std::string(name);
    c->type = typeOf(typeName);
    c->value = value;
    Symbol s;
    s.constant = c;
    addSymbol(upper, s);
}

std::shared_ptr<VarInfo> Unit::addVariable(std::string_view name, std::string_view typeName, const Variant& value) {
    std::string upper = foldName(name);
    if (Symbol* existing = localSlot(upper); existing && existing->variable) {
        *existing->variable->cell = value;
        return existing->variable;
    }
    auto v = std::make_shared<VarInfo>();
    v->owner = owner_;
    v->name = std::string(name);
    v->type = typeOf(typeName);
    v->cell = std::make_shared<Variant>(value);
    Symbol s;
    s.variable = v;
    addSymbol(upper, s);
    return v;
}

std::shared_ptr<VarInfo> Unit::addObject(std::string_view name, const Variant& object) {
    std::string typeName;
    if (auto* o = object.liveObject()) typeName = o->className();
    auto v = addVariable(name, typeName, object);
    if (v->type.base != BaseType::Object) {
        v->type = Type::of(BaseType::Object, typeName);
        v->type.className = foldName(typeName);
    }
    return v;
}

ClassInfo* Unit::addClass(std::string_view name, std::string_view ancestorName) {
    std::string upper = foldName(name);
    if (find(upper).cls && findClass(upper)) return nullptr;
    auto c = std::make_shared<ClassInfo>();
    c->owner = owner_;
    c->name = std::string(name);
    c->upper = upper;
    c->ancestorName = foldName(ancestorName);
    c->home = this;
    Symbol s;
    s.cls = c;
    addSymbol(upper, s);
    return c.get();
}

namespace {
void noteTouched(std::vector<std::shared_ptr<ClassInfo>>& touched, ClassInfo* cls, const Unit* self) {
    if (cls->home == self) return;
    for (auto& t : touched)
        if (t.get() == cls) return;
    // The class belongs to another unit; keep it known here so removal by
    // owner finds the members this unit's modules added.
    Symbol s = cls->home->find(cls->upper);
    if (s.cls.get() == cls) touched.push_back(s.cls);
}
} // namespace

std::shared_ptr<MethodInfo> Unit::addMethod(ClassInfo* cls, std::string_view declaration, CallHandler handler) {
    if (!cls) return nullptr;
    auto m = std::make_shared<MethodInfo>();
    m->owner = owner_;
    m->sig = makeSignature(declaration);
    m->handler = std::move(handler);
    m->cls = cls;
    if (m->sig.kind == Signature::Kind::Constructor) m->sig.result = typeOf(cls->name);
    cls->members_[m->sig.upper] = m;
    noteTouched(touchedClasses_, cls, this);
    return m;
}

std::shared_ptr<MethodInfo> Unit::addConstructor(ClassInfo* cls, std::string_view declaration, CallHandler handler) {
    return addMethod(cls, declaration, std::move(handler));
}

std::shared_ptr<PropertyInfo> Unit::addProperty(ClassInfo* cls, std::string_view name, std::string_view typeName,
                                                GetHandler get, SetHandler set) {
    if (!cls) return nullptr;
    auto p = std::make_shared<PropertyInfo>();
    p->owner = owner_;
    p->name = std::string(name);
    p->upper = foldName(name);
    p->type = typeOf(typeName);
    p->get = std::move(get);
    p->set = std::move(set);
    p->cls = cls;
    cls->members_[p->upper] = p;
    noteTouched(touchedClasses_, cls, this);
    return p;
}

std::shared_ptr<PropertyInfo> Unit::addIndexProperty(ClassInfo* cls, std::string_view name,
                                                     std::string_view indexTypes, std::string_view typeName,
                                                     CallHandler handler, bool readOnly) {
    if (!cls) return nullptr;
    auto p = std::make_shared<PropertyInfo>();
    p->owner = owner_;
    p->name = std::string(name);
    p->upper = foldName(name);
    p->type = typeOf(typeName);
    p->indexed = true;
    p->getName = p->upper + ".GET";
    p->setName = p->upper + ".SET";
    for (const std::string& t : splitList(indexTypes)) p->indexTypes.push_back(typeOf(t));
    if (p->indexTypes.empty()) p->indexTypes.push_back(Type::variant());
    p->handler = std::move(handler);
    p->readOnly = readOnly;
    p->cls = cls;
    cls->members_[p->upper] = p;
    noteTouched(touchedClasses_, cls, this);
    return p;
}

std::shared_ptr<PropertyInfo> Unit::addDefaultProperty(ClassInfo* cls, std::string_view name,
                                                       std::string_view indexTypes, std::string_view typeName,
                                                       CallHandler handler, bool readOnly) {
    auto p = addIndexProperty(cls, name, indexTypes, typeName, std::move(handler), readOnly);
    if (p) cls->default_ = p;
    return p;
}

std::shared_ptr<EventInfo> Unit::addEvent(ClassInfo* cls, std::string_view name,
                                          std::shared_ptr<const EventAdapterClass> adapter) {
    if (!cls) return nullptr;
    auto e = std::make_shared<EventInfo>();
    e->owner = owner_;
    e->name = std::string(name);
    e->upper = foldName(name);
    e->adapter = std::move(adapter);
    e->cls = cls;
    cls->members_[e->upper] = e;
    noteTouched(touchedClasses_, cls, this);
    return e;
}

std::shared_ptr<FunctionInfo> Unit::addFunction(std::string_view declaration, CallHandler handler,
                                                std::string_view category, std::string_view description) {
    auto f = std::make_shared<FunctionInfo>();
    f->owner = owner_;
    f->sig = makeSignature(declaration);
    f->handler = std::move(handler);
    f->category = std::string(category);
    f->description = std::string(description);
    f->engine = addingEngine_;
    Symbol s;
    s.function = f;
    addSymbol(f->sig.upper, s);
    return f;
}

void Unit::removeByOwner(const void* owner) {
    bool any = false;
    auto dropMembers = [&](ClassInfo& c) {
        for (auto it = c.members_.begin(); it != c.members_.end();) {
            const Entry* e = nullptr;
            std::visit(
                [&](const auto& p) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, std::monostate>) e = p.get();
                },
                it->second);
            if (e && e->owner == owner) {
                std::visit(
                    [&](const auto& p) {
                        if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, std::monostate>) p->removed = true;
                    },
                    it->second);
                it = c.members_.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        if (c.default_ && c.default_->removed) c.default_.reset();
    };
    for (auto& [name, slot] : symbols_) {
        for (Symbol& s : slot.stack) {
            if (s.cls) dropMembers(*s.cls);
            auto drop = [&](auto& p) {
                if (p && p->owner == owner && !p->removed) {
                    p->removed = true;
                    any = true;
                }
            };
            drop(s.cls);
            drop(s.function);
            drop(s.constant);
            drop(s.variable);
            drop(s.type);
        }
        std::erase_if(slot.stack, [](const Symbol& s) { return !liveSymbol(s); });
    }
    std::erase_if(symbols_, [](const auto& kv) { return kv.second.stack.empty(); });
    std::erase_if(order_, [](const Symbol& s) { return !liveSymbol(s); });
    for (auto& c : touchedClasses_) dropMembers(*c);
    if (any) ++g_generation;
}

std::uint64_t Unit::generation() { return g_generation.load(); }

namespace {
template <class T>
std::vector<std::shared_ptr<T>> liveEntries(const std::vector<Symbol>& order, std::shared_ptr<T> Symbol::*member) {
    std::vector<std::shared_ptr<T>> out;
    for (const Symbol& s : order)
        if (live(s.*member)) out.push_back(s.*member);
    return out;
}
} // namespace

std::vector<std::shared_ptr<FunctionInfo>> Unit::functions() const { return liveEntries(order_, &Symbol::function); }
std::vector<std::shared_ptr<ClassInfo>> Unit::classes() const { return liveEntries(order_, &Symbol::cls); }
std::vector<std::shared_ptr<ConstInfo>> Unit::constants() const { return liveEntries(order_, &Symbol::constant); }
std::vector<std::shared_ptr<VarInfo>> Unit::variables() const { return liveEntries(order_, &Symbol::variable); }
std::vector<std::shared_ptr<TypeInfo>> Unit::types() const { return liveEntries(order_, &Symbol::type); }

// ---------------------------------------------------------------- module classes

namespace {

struct ModuleClass {
    std::string name;
    ModuleFactory factory;
};

std::vector<ModuleClass>& moduleClasses() {
    static std::vector<ModuleClass> list;
    return list;
}

std::unique_ptr<Unit>& globalHolder() {
    static std::unique_ptr<Unit> unit;
    return unit;
}

} // namespace

void engineModules(std::vector<std::pair<std::string, ModuleFactory>>& out);  // StdLibrary.cpp

void registerModuleClass(std::string_view name, ModuleFactory factory) {
    auto& list = moduleClasses();
    std::string upper = foldName(name);
    for (auto& m : list)
        if (m.name == upper) {
            m.factory = std::move(factory);
            return;
        }
    list.push_back({upper, std::move(factory)});
}

void unregisterModuleClass(std::string_view name) {
    std::string upper = foldName(name);
    std::erase_if(moduleClasses(), [&](const ModuleClass& m) { return m.name == upper; });
}

void Unit::addRegisteredModules() {
    std::vector<std::pair<std::string, ModuleFactory>> engine;
    engineModules(engine);
    const void* saved = owner_;
    addingEngine_ = true;
    for (auto& [name, factory] : engine) {
        setOwnerMark(nullptr);
        if (auto m = factory(*this)) modules_.push_back(std::move(m));
    }
    addingEngine_ = false;
    // Copy: a module may register further module classes while it is made.
    std::vector<ModuleClass> list = moduleClasses();
    for (auto& mc : list) {
        setOwnerMark(nullptr);
        if (auto m = mc.factory(*this)) modules_.push_back(std::move(m));
    }
    setOwnerMark(saved);
}

Unit& globalUnit() {
    auto& holder = globalHolder();
    if (!holder) {
        holder = std::make_unique<Unit>();
        holder->addRegisteredModules();
    }
    return *holder;
}

bool globalUnitExists() { return static_cast<bool>(globalHolder()); }

void resetGlobalUnit() {
    globalHolder().reset();
    ++g_generation;
}

bool isEngineFunction(std::string_view name) {
    const Symbol s = globalUnit().find(name);
    return s.function && s.function->engine;
}

std::string categoryCaption(std::string_view category) {
    if (category == "ctConv") return "Преобразование";
    if (category == "ctFormat") return "Форматирование";
    if (category == "ctDate") return "Дата/Время";
    if (category == "ctString") return "Строковые";
    if (category == "ctMath") return "Математические";
    if (category == "ctOther") return "Другое";
    return std::string(category);
}

} // namespace qx::script
