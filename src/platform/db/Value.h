#pragma once

#include <cstdint>
#include <string>

#include "platform/value/Variant.h"

namespace qx::db {

// Dates, times and time stamps are the program's TDateTime with the part
// that counts (VariantDate): a DATE column reads as a date, a TIME column as a
// time of day (the fraction of a day alone), a TIMESTAMP as both. The part
// decides how the value is bound back.

// An exact numeric of the engine (unscaled * 10^-scale) as money: every digit
// that fits four decimals is kept, a fifth and further ones round half away
// from zero. A value beyond the money range raises std::out_of_range.
Currency moneyOfScaled(int64_t unscaled, int scale);

// A parameter or a column value is the program's one value type. NULL is
// Value::null(); the data layer also binds and keeps an unassigned value as
// NULL, and fetches NULL as Value::null(). Exact numerics come back as money
// (four decimals), dates, times and time stamps as a date-time of that part,
// binary blobs as bytes (text blobs as text).
using Value = ::Variant;
using Blob = ::VariantBlob;

// The value as the data layer binds and keeps it: unassigned as NULL, a date
// without its time of day, a time of day without its date, an object
// reference or an array as its text.
Value storedValue(Value v);

} // namespace qx::db
