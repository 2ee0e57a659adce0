#pragma once

// Reading columns of the current row of a read query the way the business
// object reads its settings rows: a missing column or row gives null, a
// Boolean column is a Boolean, the text "T" or "1", or the number 1.

#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"

namespace shopcolumns {

inline qx::db::Value column(TcsViewQuery& q, std::string_view name) {
    qx::db::Field* f = q.findField(name);
    if (!f || q.eof()) return {};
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

} // namespace shopcolumns
