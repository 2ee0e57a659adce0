#include "platform/db/RowValues.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>

namespace qx::db {
namespace {

// A tag byte: the value's kind, a date's part, and whether the value is kept aside.
constexpr uint8_t kKindMask = 0x0F;
constexpr int kPartShift = 4;
constexpr uint8_t kAside = 0x80;

// A text field's slot: four bytes, where the field's text ends in the tail
// (it starts where the text of the text field before it ends). Any other
// slot of eight bytes holds a text as its start and its length.
constexpr uint8_t kTextSlot = 0x84;
constexpr uint8_t kSizeMask = 0x0F;

// The block: the count of values, the block's size, then the tags, the fixed part and the tail.
constexpr size_t kHeader = 2 * sizeof(uint32_t);

uint8_t widthOf(FieldType type) {
    switch (type) {
    case FieldType::SmallInt: return 2;
    case FieldType::Integer: return 4;
    case FieldType::Boolean: return 1;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: return kTextSlot;
    default: return 8;  // 64-bit numbers, dates, anything else
    }
}

uint8_t widthOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
    case Value::Kind::Bool: return 1;
    default: return 8;
    }
}

bool intFits(int64_t v, uint8_t width) {
    switch (width) {
    case 1: return v >= std::numeric_limits<int8_t>::min() && v <= std::numeric_limits<int8_t>::max();
    case 2: return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
    case 4: return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    default: return true;
    }
}

// Whether a value fits a slot of `width` bytes (a slot past the layout's fields has none).
bool fitsSlot(const Value& v, uint8_t width) {
    if (width == kTextSlot) {
        const Value::Kind k = v.kind();
        return k == Value::Kind::Unassigned || k == Value::Kind::Null || k == Value::Kind::Text ||
               k == Value::Kind::Blob;
    }
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return width >= 1;
    case Value::Kind::Int: return width > 0 && intFits(*v.asInt(), width);
    case Value::Kind::Float:
    case Value::Kind::Money:
    case Value::Kind::Date: return width == 8;
    case Value::Kind::Text: return width == 8 && v.asText()->size() <= std::numeric_limits<uint32_t>::max();
    case Value::Kind::Blob: return width == 8 && v.asBlob()->size() <= std::numeric_limits<uint32_t>::max();
    default: return false;  // objects and arrays keep their own storage
    }
}

template <class T>
void put(std::byte* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

template <class T>
T take(const std::byte* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

uint32_t countOf(const std::byte* data) { return data ? take<uint32_t>(data) : 0; }
uint32_t bytesOf(const std::byte* data) { return take<uint32_t>(data + sizeof(uint32_t)); }

} // namespace

const RowLayout* RowLayout::interned(std::vector<uint8_t> widths) {
    static std::mutex lock;
    static std::map<std::vector<uint8_t>, std::unique_ptr<RowLayout>> layouts;
    std::lock_guard<std::mutex> hold(lock);
    auto& slot = layouts[widths];
    if (!slot) {
        slot.reset(new RowLayout);
        slot->offset_.reserve(widths.size() + 1);
        uint32_t at = 0;
        for (uint8_t w : widths) {
            slot->offset_.push_back(at);
            at += w & kSizeMask;
        }
        slot->offset_.push_back(at);
        slot->width_ = std::move(widths);
    }
    return slot.get();
}

const RowLayout* RowLayout::of(const std::vector<FieldType>& types) {
    std::vector<uint8_t> widths;
    widths.reserve(types.size());
    for (FieldType t : types) widths.push_back(widthOf(t));
    return interned(std::move(widths));
}

const RowLayout* RowLayout::fitting(const std::vector<Value>& values) {
    std::vector<uint8_t> widths;
    widths.reserve(values.size());
    for (const Value& v : values) widths.push_back(widthOf(v));
    return interned(std::move(widths));
}

RowValues::RowValues(const RowValues& other) : layout_(other.layout_) {
    if (other.data_) {
        const uint32_t bytes = bytesOf(other.data_);
        data_ = static_cast<std::byte*>(std::malloc(bytes));
        if (!data_) throw std::bad_alloc();
        std::memcpy(data_, other.data_, bytes);
    }
    if (other.aside_) aside_ = std::make_unique<std::vector<std::pair<uint32_t, Value>>>(*other.aside_);
}

RowValues& RowValues::operator=(const RowValues& other) {
    if (this != &other) RowValues(other).swap(*this);
    return *this;
}

RowValues& RowValues::operator=(const std::vector<Value>& values) {
    assign(layout_ ? layout_ : RowLayout::fitting(values), values);
    return *this;
}

RowValues::~RowValues() { std::free(data_); }

void RowValues::swap(RowValues& other) noexcept {
    std::swap(layout_, other.layout_);
    std::swap(data_, other.data_);
    std::swap(aside_, other.aside_);
}

void RowValues::assign(const RowLayout* layout, const std::vector<Value>& values) {
    const size_t count = values.size();
    if (count > std::numeric_limits<uint32_t>::max()) throw std::length_error("too many values in a row");
    const size_t fields = layout->fieldCount();
    auto widthAt = [&](size_t i) -> uint8_t { return i < fields ? layout->width(i) : 0; };
    const size_t fixed = layout->fixedBytes(count);
    size_t tail = 0;
    size_t slotTexts = 0;  // the texts of text fields come first in the tail, in field order
    size_t asideCount = 0;
    for (size_t i = 0; i < count; ++i) {
        const Value& v = values[i];
        const std::string* bytes = v.asText() ? v.asText() : v.asBlob();
        if (!fitsSlot(v, widthAt(i))) ++asideCount;
        else if (bytes) (widthAt(i) == kTextSlot ? slotTexts : tail) += bytes->size();
    }
    tail += slotTexts;
    const size_t bytes = kHeader + count + fixed + tail;
    if (bytes > std::numeric_limits<uint32_t>::max()) throw std::length_error("a row too large to keep");
    auto* data = static_cast<std::byte*>(std::malloc(bytes));
    if (!data) throw std::bad_alloc();
    std::unique_ptr<std::vector<std::pair<uint32_t, Value>>> aside;
    if (asideCount) {
        aside = std::make_unique<std::vector<std::pair<uint32_t, Value>>>();
        aside->reserve(asideCount);
    }
    put(data, static_cast<uint32_t>(count));
    put(data + sizeof(uint32_t), static_cast<uint32_t>(bytes));
    auto* tags = reinterpret_cast<uint8_t*>(data + kHeader);
    std::byte* fixedPart = data + kHeader + count;
    std::memset(fixedPart, 0, fixed);
    std::byte* tailAt = fixedPart + fixed;
    const uint32_t tailStart = static_cast<uint32_t>(kHeader + count + fixed);
    uint32_t tailUsed = 0;
    uint32_t otherUsed = static_cast<uint32_t>(slotTexts);
    auto putBytes = [&](std::byte* at, const std::string& s) {
        put(at, tailStart + otherUsed);
        put(at + sizeof(uint32_t), static_cast<uint32_t>(s.size()));
        if (!s.empty()) std::memcpy(tailAt + otherUsed, s.data(), s.size());
        otherUsed += static_cast<uint32_t>(s.size());
    };
    for (size_t i = 0; i < count; ++i) {
        const Value& v = values[i];
        const uint8_t width = widthAt(i);
        uint8_t tag = static_cast<uint8_t>(v.kind());
        std::byte* at = fixedPart + layout->offset(i < fields ? i : fields);
        const bool kept = fitsSlot(v, width);
        if (!kept) {
            tags[i] = tag | kAside;
            aside->emplace_back(static_cast<uint32_t>(i), v);
        } else if (width == kTextSlot) {
            const std::string* bytes = v.asText() ? v.asText() : v.asBlob();
            if (bytes && !bytes->empty()) std::memcpy(tailAt + tailUsed, bytes->data(), bytes->size());
            if (bytes) tailUsed += static_cast<uint32_t>(bytes->size());
            tags[i] = tag;
        }
        // A text field's slot says where its text ends whatever it holds.
        if (width == kTextSlot) {
            put(at, tailStart + tailUsed);
            continue;
        }
        if (!kept) continue;
        switch (v.kind()) {
        case Value::Kind::Bool: put(at, static_cast<uint8_t>(*v.asBool())); break;
        case Value::Kind::Int:
            switch (width) {
            case 1: put(at, static_cast<int8_t>(*v.asInt())); break;
            case 2: put(at, static_cast<int16_t>(*v.asInt())); break;
            case 4: put(at, static_cast<int32_t>(*v.asInt())); break;
            default: put(at, *v.asInt()); break;
            }
            break;
        case Value::Kind::Float: put(at, *v.asFloat()); break;
        case Value::Kind::Money: put(at, v.asMoney()->raw()); break;
        case Value::Kind::Date:
            put(at, v.asDate()->Value);
            tag |= static_cast<uint8_t>(static_cast<int>(v.datePart()) << kPartShift);
            break;
        case Value::Kind::Text: putBytes(at, *v.asText()); break;
        case Value::Kind::Blob: putBytes(at, *v.asBlob()); break;
        default: break;
        }
        tags[i] = tag;
    }
    std::free(data_);
    data_ = data;
    layout_ = layout;
    aside_ = std::move(aside);
}

size_t RowValues::size() const { return countOf(data_); }

Value RowValues::aside(size_t i) const {
    if (aside_)
        for (const auto& [at, v] : *aside_)
            if (at == i) return v;
    return Value::null();
}

Value RowValues::operator[](size_t i) const {
    const size_t count = countOf(data_);
    if (i >= count) return Value::null();
    const uint8_t tag = reinterpret_cast<const uint8_t*>(data_ + kHeader)[i];
    if (tag & kAside) return aside(i);
    const auto kind = static_cast<Value::Kind>(tag & kKindMask);
    if (kind == Value::Kind::Unassigned) return Value();
    // Past the layout's fields only an empty value has no slot.
    if (kind == Value::Kind::Null || i >= layout_->fieldCount()) return Value::null();
    const std::byte* at = data_ + kHeader + count + layout_->offset(i);
    const uint8_t width = layout_->width(i);
    switch (kind) {
    case Value::Kind::Bool: return Value(take<uint8_t>(at) != 0);
    case Value::Kind::Int:
        switch (width) {
        case 1: return Value(take<int8_t>(at));
        case 2: return Value(take<int16_t>(at));
        case 4: return Value(take<int32_t>(at));
        default: return Value(take<int64_t>(at));
        }
    case Value::Kind::Float: return Value(take<double>(at));
    case Value::Kind::Money: return Value(Currency::fromRaw(take<int64_t>(at)));
    case Value::Kind::Date:
        return Value::date(TDateTime(take<double>(at)), static_cast<DatePart>((tag >> kPartShift) & 3));
    case Value::Kind::Text:
    case Value::Kind::Blob: {
        uint32_t start, length;
        if (width == kTextSlot) {
            const uint32_t end = take<uint32_t>(at);
            start = static_cast<uint32_t>(kHeader + count + layout_->fixedBytes(count));
            for (size_t k = i; k-- > 0;)
                if (layout_->width(k) == kTextSlot) {
                    start = take<uint32_t>(data_ + kHeader + count + layout_->offset(k));
                    break;
                }
            length = end - start;
        } else {
            start = take<uint32_t>(at);
            length = take<uint32_t>(at + sizeof(uint32_t));
        }
        std::string bytes(reinterpret_cast<const char*>(data_) + start, length);
        return kind == Value::Kind::Text ? Value(std::move(bytes)) : Value::blob(std::move(bytes));
    }
    default: return aside(i);
    }
}

std::vector<Value> RowValues::toVector() const {
    const size_t n = size();
    std::vector<Value> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back((*this)[i]);
    return out;
}

} // namespace qx::db
