#include "platform/db/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace qx::db {

namespace {

int64_t pow10(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

} // namespace

Currency moneyOfScaled(int64_t unscaled, int scale) {
    if (scale == 4) return Currency::fromRaw(unscaled);
    if (scale < 4) {
        int64_t r = 0;
        if (scale < -14 || __builtin_mul_overflow(unscaled, pow10(4 - scale), &r))
            throw std::out_of_range("number out of range for four decimals");
        return Currency::fromRaw(r);
    }
    // The engine keeps at most 18 decimals.
    const int64_t p = pow10(std::min(scale, 18) - 4);
    int64_t q = unscaled / p;
    const int64_t r = unscaled % p;
    if (2 * (r < 0 ? -r : r) >= p) q += unscaled < 0 ? -1 : 1;
    return Currency::fromRaw(q);
}

Value storedValue(Value v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned: return Value::null();
    case Value::Kind::Date: {
        const TDateTime d = *v.asDate();
        switch (v.datePart()) {
        case DatePart::Date:
            if (d.timePart() != 0) return Value::date(d.datePart(), DatePart::Date);
            break;
        case DatePart::Time:
            if (d.Value != d.timePart()) return Value::date(TDateTime(d.timePart()), DatePart::Time);
            break;
        case DatePart::DateTime: break;
        }
        return v;
    }
    case Value::Kind::Object:
    case Value::Kind::Array: return Value(v.toString());
    default: return v;
    }
}

} // namespace qx::db
