#pragma once

// Operators and conversions of script values, in the manner of the desktop
// variants the stored scripts were written against: integers stay exact,
// money stays exact, a text takes part in arithmetic when it reads as a
// number, Null spreads through arithmetic and equals only Null, Unassigned
// acts as 0 / '' / False.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/Variant.h"
#include "core/script/ScriptError.h"
#include "core/script/Types.h"

namespace qx::script {

// Integer add, subtract or multiply for any of the engine's operator
// enumerations (each names them Add, Sub and Mul; any other member takes
// the multiply): `r` gets the result, true when it does not fit 64 bits and
// the caller goes over to floats. With a constant operator only the one step
// is compiled.
template <class Op>
[[gnu::always_inline]] inline bool intStepOverflows(Op op, std::int64_t a, std::int64_t b, std::int64_t& r) {
    return op == Op::Add   ? __builtin_add_overflow(a, b, &r)
           : op == Op::Sub ? __builtin_sub_overflow(a, b, &r)
                           : __builtin_mul_overflow(a, b, &r);
}

Variant opAdd(const Variant& a, const Variant& b);
Variant opSub(const Variant& a, const Variant& b);
Variant opMul(const Variant& a, const Variant& b);
Variant opDiv(const Variant& a, const Variant& b);   // "/": always a float
Variant opIntDiv(const Variant& a, const Variant& b);
Variant opMod(const Variant& a, const Variant& b);
Variant opShl(const Variant& a, const Variant& b);
Variant opShr(const Variant& a, const Variant& b);
Variant opAnd(const Variant& a, const Variant& b);   // Booleans: logical; else bitwise
Variant opOr(const Variant& a, const Variant& b);
Variant opXor(const Variant& a, const Variant& b);
Variant opNeg(const Variant& a);
Variant opNot(const Variant& a);

// <0, 0, >0; `ordered` false when Null takes part (then only equality holds,
// and only between Nulls).
int compareValues(const Variant& a, const Variant& b, bool& ordered);
bool valuesEqual(const Variant& a, const Variant& b);
// "x in s": membership in an array, or a bit of an integer set.
bool opIn(const Variant& item, const Variant& set);

// The value converted to the declared type (see Types.h); raises a
// RuntimeError of class EConvertError when it cannot be.
void coerce(Variant& v, const Type& type);
Variant coerced(Variant v, const Type& type);

// Conversions as the language applies them (Null and Unassigned give 0, '', False).
std::int64_t toInt(const Variant& v);
double toFloat(const Variant& v);
std::string toText(const Variant& v);
bool toBool(const Variant& v);   // conditions
Currency toMoney(const Variant& v);
TDateTime toDate(const Variant& v);

// Characters of a text (UTF-8): count, the i-th from 1, a piece.
std::int64_t charCount(std::string_view s);
// Copy(s, index, count) in characters, as bytes of `s` (empty past the end).
std::string_view charSlice(std::string_view s, std::int64_t index, std::int64_t count);
// Pos(sub, s): the character index from 1 of the first occurrence, 0 when none.
std::int64_t charPos(std::string_view sub, std::string_view s);
std::string charAt(const std::string& s, std::int64_t index);  // "" when out of range
// Byte offset of character `index` (from 1), or s.size() past the end.
std::size_t byteOffset(const std::string& s, std::int64_t index);

[[noreturn]] void raiseError(const std::string& message, const char* className = "Exception");

} // namespace qx::script
