#pragma once

// What the host tells the script engine: types, enumerations, sets, constants,
// objects, classes with their members, and global functions, each made from
// its declaration text as a script author writes it. A Unit holds such
// entries; look-ups that fail in a unit continue in its parent. Every entry
// carries the owner mark that was set when it was made, so a module can take
// back exactly its own entries.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Types.h"

namespace qx::script {

class ClassInfo;
class Unit;

// The call handler: the object (Unassigned for a global function or a
// constructor), the class under which the member was registered, the member
// name in capitals ("NAME.GET"/"NAME.SET" for indexed access) and the
// arguments in the order of the declaration. Arguments declared var or out
// are written back from the array after the call.
using CallHandler =
    std::function<Variant(const Variant& instance, const ClassInfo* cls, const std::string& name, std::vector<Variant>& args)>;
using GetHandler = std::function<Variant(const Variant& instance, const ClassInfo* cls, const std::string& name)>;
using SetHandler =
    std::function<void(const Variant& instance, const ClassInfo* cls, const std::string& name, const Variant& value)>;

// The second call form: one object that carries everything of the call.
struct MethodCall {
    const Variant& instance;
    const ClassInfo* cls;
    const std::string& name;
    std::vector<Variant>& args;
    std::size_t count() const { return args.size(); }
    const Variant& param(std::size_t i) const;  // Unassigned past the end
    void setParam(std::size_t i, Variant v);
};
CallHandler helperCall(std::function<Variant(MethodCall&)> fn);

struct Param {
    std::string name;
    enum class Mode { Value, Const, Var, Out } mode = Mode::Value;
    Type type;
    bool hasDefault = false;
    Variant defaultValue;
    bool byRef() const { return mode == Mode::Var || mode == Mode::Out; }
};

struct Signature {
    enum class Kind { Procedure, Function, Constructor } kind = Kind::Procedure;
    std::string name;   // as declared
    std::string upper;  // folded
    std::vector<Param> params;
    Type result;        // Variant when none was given
    std::string text;   // the declaration as registered
    std::size_t required() const;
};

struct Entry {
    const void* owner = nullptr;
    bool removed = false;
};

struct MethodInfo : Entry {
    Signature sig;
    CallHandler handler;
    ClassInfo* cls = nullptr;
};

struct PropertyInfo : Entry {
    std::string name, upper;
    Type type;
    GetHandler get;
    SetHandler set;
    bool indexed = false;
    std::vector<Type> indexTypes;  // indexed: p0, p1 ...
    CallHandler handler;           // indexed: NAME.GET / NAME.SET
    std::string getName, setName;  // indexed: the names the handler is called with
    bool readOnly = false;
    // The setter takes what the script wrote as it is and converts it
    // itself (hosts that are lenient about written values).
    bool takesAnyValue = false;
    ClassInfo* cls = nullptr;
    bool writable() const { return indexed ? !readOnly : static_cast<bool>(set); }
};

// How a host object's event reaches a script procedure (see Events.h).
class EventAdapterClass;

struct EventInfo : Entry {
    std::string name, upper;
    std::shared_ptr<const EventAdapterClass> adapter;
    ClassInfo* cls = nullptr;
};

using Member = std::variant<std::monostate, std::shared_ptr<MethodInfo>, std::shared_ptr<PropertyInfo>,
                            std::shared_ptr<EventInfo>>;

class ClassInfo : public Entry {
public:
    std::string name, upper;
    std::string ancestorName;  // folded; "" for the root
    Unit* home = nullptr;

    // The class registered under the ancestor's name, looked up from the home unit.
    const ClassInfo* ancestor() const;
    // A member of this class or of an ancestor (nearest first).
    Member findMember(const std::string& upper) const;
    // The member's own class entry: the class in the chain that has it.
    std::shared_ptr<PropertyInfo> defaultProperty() const;
    // True when this class or an ancestor has the folded name.
    bool inheritsFrom(const std::string& upperName) const;

    const std::map<std::string, Member>& members() const { return members_; }
    std::vector<std::shared_ptr<MethodInfo>> constructors() const;

private:
    friend class Unit;
    std::map<std::string, Member> members_;
    std::shared_ptr<PropertyInfo> default_;
};

// Routines of the engine's own library that the compiler runs on a text
// where the script holds it instead of copying it for a call.
enum class TextRoutine : std::uint8_t { None, Length, Copy, Pos };

// A second handler a global function of numbers may have: the arguments as
// numbers in the order of the declaration (an Integer parameter's holds an
// integer), the result a number. The engine calls it, with no value made for
// any argument, when the declaration has only Integer and floating
// parameters (none var or out, none left to its default) and a floating
// result, and each argument of the call is a number of its parameter's kind
// (an integer for Integer); the CallHandler takes every other call, and
// both give the same result.
using NumberHandler = double (*)(const double* args);

struct FunctionInfo : Entry {
    Signature sig;
    CallHandler handler;
    NumberHandler numbers = nullptr;
    std::string category;
    std::string description;
    TextRoutine textRoutine = TextRoutine::None;
    // The engine's own (Copy, FormatDateTime ...), not one the program's
    // modules added.
    bool engine = false;
};

struct ConstInfo : Entry {
    std::string name;
    Type type;
    Variant value;
};

// A variable the host put into a unit: an object of the program ("frmMain"),
// or a value the host hands in and reads back.
struct VarInfo : Entry {
    std::string name;
    Type type;
    std::shared_ptr<Variant> cell;
};

struct TypeInfo : Entry {
    std::string name;
    Type type;
    enum class Form { Alias, Enumeration, Set } form = Form::Alias;
    std::vector<std::string> literals;
};

struct Symbol {
    std::shared_ptr<ClassInfo> cls;
    std::shared_ptr<FunctionInfo> function;
    std::shared_ptr<ConstInfo> constant;
    std::shared_ptr<VarInfo> variable;
    std::shared_ptr<TypeInfo> type;
    explicit operator bool() const { return cls || function || constant || variable || type; }
};

// A module of the host: it registers into a unit when it is made (marking its
// entries with itself) and may take them back when it is freed.
class Module {
public:
    virtual ~Module() = default;
};

class Unit {
public:
    explicit Unit(Unit* parent = nullptr);
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    Unit* parent() const { return parent_; }
    void setParent(Unit* parent) { parent_ = parent; }

    // The mark that entries made from now on carry; nullptr is "no owner".
    void setOwnerMark(const void* owner) { owner_ = owner; }
    const void* ownerMark() const { return owner_; }

    // ---- registration
    // A type under another name ("TCaption" as "String"); ignored when the name exists.
    void addType(std::string_view name, std::string_view baseTypeName);
    // Literal list "a, b, c": enumeration constants 0, 1, 2 ...; set constants 1, 2, 4 ...
    void addEnum(std::string_view typeName, std::string_view literals);
    void addSet(std::string_view typeName, std::string_view literals);
    // Ignored when the name exists.
    void addConst(std::string_view name, std::string_view typeName, const Variant& value);
    // A variable holding a live object (or any value); the returned cell may
    // be changed by the host later.
    std::shared_ptr<VarInfo> addObject(std::string_view name, const Variant& object);
    std::shared_ptr<VarInfo> addVariable(std::string_view name, std::string_view typeName, const Variant& value);
    // A class under an ancestor name; nullptr when a class of that name is
    // registered already (here or in a parent), and the members added to
    // nullptr are dropped.
    ClassInfo* addClass(std::string_view name, std::string_view ancestorName);
    // "procedure/function/constructor ..." declaration texts.
    std::shared_ptr<MethodInfo> addMethod(ClassInfo* cls, std::string_view declaration, CallHandler handler);
    std::shared_ptr<MethodInfo> addConstructor(ClassInfo* cls, std::string_view declaration, CallHandler handler);
    std::shared_ptr<PropertyInfo> addProperty(ClassInfo* cls, std::string_view name, std::string_view typeName,
                                              GetHandler get, SetHandler set = {});
    // Index types as a list ("Integer" or "String, Integer"); the handler gets
    // NAME.GET with the indexes, NAME.SET with the indexes and the value last.
    std::shared_ptr<PropertyInfo> addIndexProperty(ClassInfo* cls, std::string_view name, std::string_view indexTypes,
                                                   std::string_view typeName, CallHandler handler,
                                                   bool readOnly = false);
    std::shared_ptr<PropertyInfo> addDefaultProperty(ClassInfo* cls, std::string_view name,
                                                     std::string_view indexTypes, std::string_view typeName,
                                                     CallHandler handler, bool readOnly = false);
    std::shared_ptr<EventInfo> addEvent(ClassInfo* cls, std::string_view name,
                                        std::shared_ptr<const EventAdapterClass> adapter);
    // A global function; a later registration of the same name hides the
    // earlier one until it is removed.
    std::shared_ptr<FunctionInfo> addFunction(std::string_view declaration, CallHandler handler,
                                              std::string_view category = {}, std::string_view description = {});

    // Takes back every entry (members of other owners' classes included) that
    // carries `owner`.
    void removeByOwner(const void* owner);

    // ---- look-up (names in any case)
    Symbol find(std::string_view name) const;        // here, then the parents
    Symbol findLocal(std::string_view name) const;   // here only
    ClassInfo* findClass(std::string_view name) const;
    // The type of a declared type name: built-in, alias, enumeration, set or class.
    bool resolveType(std::string_view name, Type& out) const;

    // Registered entries of this unit, in registration order (the debugger's
    // function tree and the settings window's listing).
    std::vector<std::shared_ptr<FunctionInfo>> functions() const;
    std::vector<std::shared_ptr<ClassInfo>> classes() const;
    std::vector<std::shared_ptr<ConstInfo>> constants() const;
    std::vector<std::shared_ptr<VarInfo>> variables() const;
    std::vector<std::shared_ptr<TypeInfo>> types() const;

    // Counts every removal; compiled code remembers it to notice stale entries.
    static std::uint64_t generation();

    // Instantiates every module class of the process-wide list into this unit
    // (for a script that takes on the modules itself); they live with the unit.
    void addRegisteredModules();

    Signature makeSignature(std::string_view declaration) const;

private:
    struct Slot {
        std::vector<Symbol> stack;  // functions may hide one another; others have one
    };
    Symbol* localSlot(const std::string& upper);
    void addSymbol(const std::string& upper, Symbol s);
    Type typeOf(std::string_view name) const;

    Unit* parent_ = nullptr;
    const void* owner_ = nullptr;
    bool addingEngine_ = false;
    std::unordered_map<std::string, Slot> symbols_;
    std::vector<Symbol> order_;  // registration order
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::shared_ptr<ClassInfo>> touchedClasses_;  // classes of other units that got members here
};

// ---- the process-wide unit and its module classes

using ModuleFactory = std::function<std::unique_ptr<Module>(Unit&)>;

// Appends a module class to the process-wide list (engine modules come first,
// then the program's in the order they are added). Removing by name.
void registerModuleClass(std::string_view name, ModuleFactory factory);
void unregisterModuleClass(std::string_view name);

// The shared global unit: made on first use, when every listed module class
// is instantiated into it; interpreters take it as their parent.
Unit& globalUnit();
bool globalUnitExists();
// Frees the global unit (the process end, and tests that need a fresh one).
void resetGlobalUnit();
// Whether the global unit's function of that name is the engine's own.
bool isEngineFunction(std::string_view name);

// The category codes of the engine and their captions in the function tree.
std::string categoryCaption(std::string_view category);

} // namespace qx::script
