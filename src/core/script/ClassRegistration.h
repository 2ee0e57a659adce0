#pragma once

// What registering a library of host classes takes: the registrar that
// wraps handlers of one shape (the object first, then the arguments), the
// typed object of a call, and the file and list errors the classes raise
// as the engine's own do. The engine's standard classes use it, and so do
// the form model's, which its own layer adds.

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdLibrary.h"

namespace qx::script::host {

using Self = const Variant&;
using Fn = std::function<Variant(Self self, std::vector<Variant>& a)>;
using Get = std::function<Variant(Self self)>;
using Set = std::function<void(Self self, const Variant& v)>;

struct Reg {
    Unit& u;
    ClassInfo* cls(const char* name, const char* ancestor) {
        ClassInfo* c = u.addClass(name, ancestor);
        return c ? c : u.findClass(name);
    }
    void method(ClassInfo* c, const char* decl, Fn f) {
        u.addMethod(c, decl, [f = std::move(f)](const Variant& self, const ClassInfo*, const std::string&, std::vector<Variant>& a) {
            return f(self, a);
        });
    }
    void ctor(ClassInfo* c, const char* decl, std::function<Variant(const ClassInfo* cls, std::vector<Variant>& a)> f) {
        u.addConstructor(c, decl, [f = std::move(f)](const Variant&, const ClassInfo* cls, const std::string&, std::vector<Variant>& a) {
            return f(cls, a);
        });
    }
    void prop(ClassInfo* c, const char* name, const char* type, Get g, Set s = {}) {
        SetHandler sh;
        if (s)
            sh = [s = std::move(s)](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) { s(self, v); };
        u.addProperty(c, name, type, [g = std::move(g)](const Variant& self, const ClassInfo*, const std::string&) { return g(self); },
                      std::move(sh));
    }
    // get: indexes; set: indexes then the value last.
    void indexed(ClassInfo* c, const char* name, const char* idx, const char* type, Fn get, Fn set = {}, bool isDefault = false) {
        bool readOnly = !set;
        CallHandler h = [get = std::move(get), set = std::move(set)](const Variant& self, const ClassInfo*, const std::string& n,
                                                                       std::vector<Variant>& a) {
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".SET") == 0) {
                if (set) set(self, a);
                return Variant();
            }
            return get(self, a);
        };
        if (isDefault) u.addDefaultProperty(c, name, idx, type, std::move(h), readOnly);
        else u.addIndexProperty(c, name, idx, type, std::move(h), readOnly);
    }
    void fn(const char* decl, const char* category, SimpleFunction f, const char* description = "") {
        addSimpleFunction(u, decl, category, std::move(f), description);
    }
};

template <class T>
T& self(const Variant& v, const char* what) {
    VariantObject* live = v.liveObject();
    // Most calls are on the class itself: no walk through the class tree.
    if (live && typeid(*live) == typeid(T)) return *static_cast<T*>(live);
    auto* o = dynamic_cast<T*>(live);
    if (!o) raiseError(std::string("Объект ") + what + " не существует", "EAccessViolation");
    return *o;
}

// The whole file, and the file made anew with the bytes (EFOpenError,
// EFCreateError when it cannot be).
std::string readFile(const std::string& name);
void writeFile(const std::string& name, const std::string& bytes);
// EListError for an index outside a list.
[[noreturn]] void listIndexError(std::int64_t i);

} // namespace qx::script::host
