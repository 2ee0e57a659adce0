#pragma once

// Reading columns of the current row of a read query the way the business
// object reads its settings rows: a missing column or row gives null, a
// Boolean column is a Boolean, the text "T" or "1", or the number 1.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"

namespace shopcolumns {

inline qx::db::Value column(TcsViewQuery& q, std::string_view name) {
    qx::db::Field* f = q.findField(name);
    if (!f || q.eof()) return qx::db::Value::null();
    return f->value();
}

inline int asInt(const qx::db::Value& v) {
    if (v.isNull()) return 0;
    try {
        return static_cast<int>(v.asInt64());
    } catch (...) {
        return 0;
    }
}

inline bool asBool(const qx::db::Value& v) {
    if (v.isNull()) return false;
    if (v.is<bool>()) return v.get<bool>();
    if (v.is<std::string>()) {
        const std::string t = Trim(v.get<std::string>());
        return t == "T" || t == "1";
    }
    try {
        return v.asInt64() == 1;
    } catch (...) {
        return false;
    }
}

inline std::string asText(const qx::db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// Money columns: a null is 0.
inline Currency asMoney(const qx::db::Value& v) { return v.isNull() ? Currency() : Currency::fromRaw(v.asScaled4()); }

inline TDateTime asDateTime(const qx::db::Value& v) {
    return v.isNull() ? TDateTime() : v.asDateTime();
}

// Parameter values.
inline qx::db::Value moneyValue(Currency c) { return qx::db::Value(c); }
inline qx::db::Value timeStampValue(TDateTime t) {
    return qx::db::Value(t);
}

} // namespace shopcolumns
