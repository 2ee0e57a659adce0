#pragma once

#include "platform/db/Field.h"
#include "platform/db/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qx::db {

// Where each field of a row sits in the row's fixed part: a slot as wide as
// the field's type needs (two bytes for a small integer, four for an
// integer, eight for the 64-bit kinds and dates, one for a flag, two for
// the length of a text field's bytes in the row's tail). Layouts are shared
// by every row of the same field types and live as long as the program.
class RowLayout {
public:
    // The layout of rows of these field types (in field order).
    static const RowLayout* of(const std::vector<FieldType>& types);
    // The layout of fields of these values' own kinds (rows made by code
    // without a dataset's fields).
    static const RowLayout* fitting(const std::vector<Value>& values);

    size_t fieldCount() const { return types_.size(); }
    // Bytes of the fixed part of the first `count` fields.
    uint32_t fixedBytes(size_t count) const { return offset_[count < types_.size() ? count : types_.size()]; }

private:
    friend class RowValues;
    static const RowLayout* interned(const std::vector<FieldType>& types);
    std::vector<FieldType> types_;
    std::vector<uint32_t> offset_;   // one more than the fields: the end of the fixed part
    std::vector<int32_t> prevText_;  // the text field before each field, or -1
};

// The values of one record, kept in one block of memory: two bits per
// value (of its field's kind, null, unassigned, or kept aside), the
// numbers, dates and flags in the slots of the row's layout, texts and bytes
// as their bytes after them. A value of another kind than its field's (an
// object, a text in a number's field, a number wider than its field, a time
// stamp in a date's field, a text of 64 KB or more) is kept aside as it is. A row costs about
// what its values cost in plain types, where a vector of values costs the
// value type's full size for each of them, and a heap block for every text
// longer than a few characters.
//
// Values read by position come back as values (a copy); rows are written
// whole from a vector of values.
class RowValues {
public:
    using Kind = Value::Kind;

    RowValues() = default;
    RowValues(const RowLayout* layout, const std::vector<Value>& values) { assign(layout, values); }
    RowValues(const RowValues& other);
    RowValues(RowValues&& other) noexcept { swap(other); }
    RowValues& operator=(const RowValues& other);
    RowValues& operator=(RowValues&& other) noexcept {
        RowValues(std::move(other)).swap(*this);
        return *this;
    }
    // Rewrites the row, keeping its layout (or the values' own when it has none).
    RowValues& operator=(const std::vector<Value>& values);
    ~RowValues();

    void assign(const RowLayout* layout, const std::vector<Value>& values);
    void swap(RowValues& other) noexcept;

    size_t size() const;
    bool empty() const { return size() == 0; }
    // The value at i (null past the end).
    Value operator[](size_t i) const;
    // Every value, in order.
    std::vector<Value> toVector() const;

private:
    Value aside(size_t i) const;

    const RowLayout* layout_ = nullptr;
    std::byte* data_ = nullptr;  // count, states, fixed part, tail
    std::unique_ptr<std::vector<std::pair<uint32_t, Value>>> aside_;
};

} // namespace qx::db
