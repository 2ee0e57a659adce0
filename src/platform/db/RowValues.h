#pragma once

#include "platform/db/Field.h"
#include "platform/db/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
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

    using Types = std::vector<FieldType>;
    size_t fieldCount() const { return types_.size(); }
    const Types& types() const { return types_; }
    uint32_t number() const { return number_; }
    uint32_t offset(size_t i) const { return offset_[i]; }
    // Bytes of the fixed part of the first `count` fields.
    uint32_t fixedBytes(size_t count) const { return offset_[count < types_.size() ? count : types_.size()]; }

private:
    friend class RowValues;
    friend class RowView;
    friend struct RowBlock;
    static const RowLayout* interned(const std::vector<FieldType>& types);
    // The layout a row's block names by its number.
    static const RowLayout* numbered(uint32_t number);
    uint32_t number_ = 0;
    std::vector<FieldType> types_;
    std::vector<uint32_t> offset_;   // one more than the fields: the end of the fixed part
    std::vector<int32_t> prevText_;  // the text field before each field, or -1
};

// Memory for many rows (and the records that hold them) that go together: a
// dataset's rows come from here rather than a heap block each, and are given
// back all at once (clear()). A block once handed out stays until then, so
// what is freed before leaves a hole the next clear() takes back.
class RowArena {
public:
    RowArena() = default;
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;
    ~RowArena() { clear(); }

    // `bytes` at an address aligned to `align` (a power of two up to 16).
    void* allocate(size_t bytes, size_t align);
    void clear();
    // Trades blocks with another arena.
    void swap(RowArena& other) noexcept {
        chunks_.swap(other.chunks_);
        std::swap(at_, other.at_);
        std::swap(left_, other.left_);
    }

private:
    std::vector<std::byte*> chunks_;
    std::byte* at_ = nullptr;
    size_t left_ = 0;
};

// A row's values read where they lie, in a block (of a row, or the one a
// dataset's record keeps inside itself), without owning them.
class RowView {
public:
    RowView() = default;
    explicit RowView(const std::byte* block) : data_(block) {}

    size_t size() const;
    bool empty() const { return size() == 0; }
    // The value at i (null past the end).
    Value operator[](size_t i) const;
    // The text at i where it lies, when it is a text field's own text (not
    // null, not kept aside): the bytes operator[] would copy out.
    bool textAt(size_t i, std::string_view& text) const;
    // Every value, in order.
    std::vector<Value> toVector() const;

private:
    friend class RowValues;
    friend struct RowBlock;
    const RowLayout* layout() const;
    Value aside(size_t i) const;
    const std::byte* data_ = nullptr;
};

// The block a row's values take, for holders that place it themselves (a
// dataset's record keeps its row inside its own memory). A block written
// here belongs to its holder: it is never freed by a row, only released.
struct RowBlock {
    // The bytes the block of these values takes.
    static size_t bytes(const RowLayout* layout, const std::vector<Value>& values);
    // Writes the block into `at` (bytes(layout, values) of them).
    static void write(std::byte* at, const RowLayout* layout, const std::vector<Value>& values);
    // The bytes a written block takes.
    static size_t bytesOf(const std::byte* block);
    // Frees what the block holds apart (the values kept aside), not the block.
    static void release(std::byte* block) noexcept;
};

// The values of one record, kept in one block of memory (that names the
// row's layout, so the row itself is one pointer): two bits per
// value (of its field's kind, null, unassigned, or kept aside), the
// numbers, dates and flags in the slots of the row's layout, texts and bytes
// as their bytes after them. A value of another kind than its field's (an
// object, a text in a number's field, a number wider than its field, a time
// stamp in a date's field, a text of 64 KB or more) is kept aside as it is. A row costs about
// what its values cost in plain types, where a vector of values costs the
// value type's full size for each of them, and a heap block for every text
// longer than a few characters.
//
// The block may come from a RowArena; the row then only borrows it: copies,
// moves and rows written again take a heap block of their own, so no row
// outlives the arena's memory but the ones placed there.
//
// Values read by position come back as values (a copy); rows are written
// whole from a vector of values.
class RowValues {
public:
    using Kind = Value::Kind;

    RowValues() = default;
    RowValues(const RowLayout* layout, const std::vector<Value>& values) { assign(layout, values); }
    RowValues(const RowValues& other);
    RowValues(RowValues&& other);
    RowValues& operator=(const RowValues& other);
    RowValues& operator=(RowValues&& other);
    // Rewrites the row, keeping its layout (or the values' own when it has none).
    RowValues& operator=(const std::vector<Value>& values);
    ~RowValues();

    // Writes the row; its block comes from the arena when one is given.
    void assign(const RowLayout* layout, const std::vector<Value>& values, RowArena* arena = nullptr);
    void swap(RowValues& other);

    size_t size() const { return view().size(); }
    bool empty() const { return size() == 0; }
    // The value at i (null past the end).
    Value operator[](size_t i) const { return view()[i]; }
    // Every value, in order.
    std::vector<Value> toVector() const { return view().toVector(); }
    RowView view() const { return RowView(data_); }

private:
    bool borrowed() const;
    const RowLayout* layout() const { return view().layout(); }
    void release();
    void exchange(RowValues& other) noexcept;

    // The layout's number and flags, the count (when it is not the layout's),
    // values kept aside, states, fixed part, tail.
    std::byte* data_ = nullptr;
};

} // namespace qx::db
