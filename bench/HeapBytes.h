#pragma once

// The bytes a dataset's values take in their plain C++ types, to set beside
// the heap its rows hold (HeapInUse).

#include "Interleaved.h"
#include "platform/db/DataSet.h"

#include <cstddef>
#include <cstdint>

namespace qx::bench {

// The bytes of one value in its plain type: an int16, int32 or int64, a
// double, money as int64, a date as a double, a flag as a bool; a text or
// bytes as its bytes (nothing when null).
inline size_t PlainBytes(db::FieldType type, const db::Value& v) {
    switch (type) {
    case db::FieldType::SmallInt: return sizeof(int16_t);
    case db::FieldType::Integer: return sizeof(int32_t);
    case db::FieldType::Boolean: return sizeof(bool);
    case db::FieldType::LargeInt:
    case db::FieldType::Currency: return sizeof(int64_t);
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime: return sizeof(double);
    default:
        if (const std::string* t = v.asText()) return t->size();
        if (const std::string* b = v.asBlob()) return b->size();
        return v.isEmpty() ? 0 : sizeof(int64_t);
    }
}

// The plain bytes of every record the dataset holds.
inline size_t PlainBytes(const db::DataSet& ds) {
    size_t bytes = 0;
    for (int r = 0; r < ds.storedRecordCount(); ++r)
        for (int f = 0; f < ds.fieldCount(); ++f) bytes += PlainBytes(ds.field(f).type(), ds.storedValue(r, f));
    return bytes;
}

} // namespace qx::bench
