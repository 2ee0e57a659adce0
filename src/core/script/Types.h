#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"

namespace qx::script {

// What a declared variable, parameter or result holds. Values are variants;
// the type decides the conversion on assignment and the initial value.
enum class BaseType : std::uint8_t {
    Variant, Integer, Float, Currency, Date, Bool, Char, String, Object, Array,
};

struct Type {
    BaseType base = BaseType::Variant;
    std::string name;           // as declared ("Integer", "TStringList", an enumeration's name)
    std::string className;      // Object: the class name folded ("" = any object)
    // Array: static bounds (empty for a dynamic or open array) and the element type.
    struct Bounds { std::int64_t low = 0, high = -1; };
    std::vector<Bounds> bounds;
    std::shared_ptr<const Type> element;
    bool openArray = false;

    static Type variant() { return Type{}; }
    static Type of(BaseType b, std::string name = {}) {
        Type t;
        t.base = b;
        t.name = std::move(name);
        return t;
    }
    bool isVariant() const { return base == BaseType::Variant; }
};

// The value a fresh variable of the type holds: 0, '', False, an empty date,
// nil, an array of the declared bounds (its elements initialised alike).
Variant initialValue(const Type& type);

// The built-in simple type of a folded name ("INTEGER", "DOUBLE", "TDATETIME",
// "STRING", "VARIANT" ...); false when the name is no built-in type.
bool builtinType(const std::string& upperName, Type& out);

} // namespace qx::script
