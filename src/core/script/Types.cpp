/*
 * Gives script variables their starting values and maps folded built-in type names to base types.
 * The two functions share no state: a name lookup fills a Type, and that Type later decides the
 * initial value. Array types are built recursively, one dimension per call.
 */
#include "core/script/Types.h"

#include <unordered_map>

namespace qx::script {

Variant initialValue(const Type& type) {
    switch (type.base) {
    case BaseType::Variant: return Variant();
    case BaseType::Integer: return Variant(std::int64_t{0});
    case BaseType::Float: return Variant(0.0);
    case BaseType::Currency: return Variant(Currency());
    case BaseType::Date: return Variant(TDateTime());
    case BaseType::Bool: return Variant(false);
    case BaseType::Char:
    case BaseType::String: return Variant(std::string());
    case BaseType::Object: return Variant::nil();
    case BaseType::Array: {
        // No declared bounds means a dynamic or open array, which starts with zero elements: low 0
        // and high -1.
        if (type.bounds.empty()) return Variant::array(VariantArray::oneDim(0, -1));
        // array[a..b, c..d] is an array of arrays, so that a[i, j] and a[i][j] agree.
        Type inner;
        // The inner type is the same array type without its first dimension. For array[1..2, 0..3]
        // the outer array gets 2 items, and the recursion then sees 0..3 alone and builds 4
        // elements.
        if (type.bounds.size() > 1) {
            inner = type;
            inner.bounds.erase(inner.bounds.begin());
        }
        auto arr = VariantArray::oneDim(type.bounds[0].low, type.bounds[0].high);
        // The call is repeated per item, so each item gets its own inner array. An array with no
        // element type holds empty variants.
        for (Variant& e : arr->items)
            e = type.bounds.size() > 1 ? initialValue(inner)
                                       : (type.element ? initialValue(*type.element) : Variant());
        return Variant::array(std::move(arr));
    }
    }
    return Variant();
}

// Matches exactly, so the caller must pass the name already in upper case. On false, out keeps its
// old content; on true it is replaced whole, with an empty name. Width is lost here: BYTE and
// INT64 both become Integer.
bool builtinType(const std::string& upper, Type& out) {
    static const std::unordered_map<std::string, BaseType> table = {
        {"INTEGER", BaseType::Integer},   {"LONGINT", BaseType::Integer},   {"CARDINAL", BaseType::Integer},
        {"LONGWORD", BaseType::Integer},  {"DWORD", BaseType::Integer},     {"SMALLINT", BaseType::Integer},
        {"SHORTINT", BaseType::Integer},  {"BYTE", BaseType::Integer},      {"WORD", BaseType::Integer},
        {"INT64", BaseType::Integer},     {"UINT64", BaseType::Integer},    {"NATIVEINT", BaseType::Integer},
        {"REAL", BaseType::Float},        {"DOUBLE", BaseType::Float},      {"EXTENDED", BaseType::Float},
        {"SINGLE", BaseType::Float},      {"COMP", BaseType::Float},        {"REAL48", BaseType::Float},
        {"CURRENCY", BaseType::Currency}, {"TDATETIME", BaseType::Date},    {"TDATE", BaseType::Date},
        {"TTIME", BaseType::Date},        {"BOOLEAN", BaseType::Bool},      {"BOOL", BaseType::Bool},
        {"BYTEBOOL", BaseType::Bool},     {"WORDBOOL", BaseType::Bool},     {"LONGBOOL", BaseType::Bool},
        {"CHAR", BaseType::Char},         {"ANSICHAR", BaseType::Char},     {"WIDECHAR", BaseType::Char},
        {"STRING", BaseType::String},     {"ANSISTRING", BaseType::String}, {"WIDESTRING", BaseType::String},
        {"SHORTSTRING", BaseType::String}, {"UNICODESTRING", BaseType::String}, {"PCHAR", BaseType::String},
        {"VARIANT", BaseType::Variant},   {"OLEVARIANT", BaseType::Variant}, {"POINTER", BaseType::Variant},
        {"TVARREC", BaseType::Variant},   {"CONST", BaseType::Variant},
    };
    auto it = table.find(upper);
    if (it == table.end()) return false;
    out = Type::of(it->second);
    return true;
}

} // namespace qx::script
