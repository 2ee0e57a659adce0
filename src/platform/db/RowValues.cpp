/*
 * Packs a row's values into one block of bytes and reads them back one at a time. Writing takes
 * three steps: planOf() sizes the block, asideFor() copies the values that do not fit their
 * field's slot to the heap, and writeBlock() fills memory that came from malloc, a RowArena or the
 * holder. Reading starts at the block's first word, which leads to the shared RowLayout and so to
 * the slots. The flags in that word also place the parts that follow and tell who frees the
 * memory, so the writing and reading code must agree on the order of the parts.
 */
#include "platform/db/RowValues.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace qx::db {
namespace {

// The state of a value, two bits of the row's block.
enum State : uint8_t { kOwn = 0, kNull = 1, kUnassigned = 2, kAside = 3 };

// The block starts with a word: the number of the row's layout and three
// flags. The count of values follows when it is not the layout's count of
// fields, the values kept aside (a pointer) when there are any, then the
// states, the fixed part and the tail.
constexpr size_t kHeader = sizeof(uint32_t);
// Layout numbers take the low 24 bits, 0 to 16777215, and the flags the bits above, so one 32-bit
// word holds both.
constexpr uint32_t kNumberMask = (uint32_t(1) << 24) - 1;
constexpr uint32_t kHasAside = uint32_t(1) << 24;
// Set when the memory is the arena's or the holder's: the row then frees its values kept aside but
// not the block.
constexpr uint32_t kBorrowed = uint32_t(1) << 25;
constexpr uint32_t kOwnCount = uint32_t(1) << 26;

// Layouts by number, in pages that never move: a row's block is read
// without the lock that hands numbers out.
constexpr size_t kLayoutPage = 4096;
constexpr size_t kLayoutPages = (size_t(kNumberMask) + 1) / kLayoutPage;
const RowLayout** layoutPages[kLayoutPages];
uint32_t layoutCount = 0;
// The longest text a text field's slot holds (its length takes two bytes).
constexpr size_t kSlotText = std::numeric_limits<uint16_t>::max();

// Four values share a byte, rounded up: 5 values need (10 + 7) / 8 = 2 bytes.
size_t stateBytes(size_t count) { return (count * 2 + 7) / 8; }

bool isTextSlot(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo || type == FieldType::Blob;
}

uint32_t widthOf(FieldType type) {
    switch (type) {
    case FieldType::SmallInt: return 2;
    case FieldType::Integer: return 4;
    case FieldType::Date: return 4;  // whole days
    case FieldType::Boolean: return 1;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: return 2;  // the text's length in the tail
    case FieldType::Unknown: return 0;
    default: return 8;  // 64-bit numbers, money, dates
    }
}

// A number too wide for its field is not cut down: 40000 fails for a SmallInt and is kept aside,
// so it reads back as 40000.
bool intFits(int64_t v, FieldType type) {
    switch (type) {
    case FieldType::SmallInt: return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
    case FieldType::Integer: return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    case FieldType::LargeInt: return true;
    default: return false;
    }
}

// A date's slot holds whole days (a date with a time of day is kept aside).
bool isWholeDay(double days) {
    // The range check keeps the cast to int32_t in writeBlock() defined. NaN fails the first
    // comparison, and an infinity fails the range.
    return std::trunc(days) == days && days >= std::numeric_limits<int32_t>::min() &&
           days <= std::numeric_limits<int32_t>::max();
}

// Whether a value is of its field's own kind (and fits its slot).
bool isOwn(const Value& v, FieldType type) {
    switch (v.kind()) {
    case Value::Kind::Bool: return type == FieldType::Boolean;
    case Value::Kind::Int: return intFits(*v.asInt(), type);
    case Value::Kind::Float: return type == FieldType::Float;
    case Value::Kind::Money: return type == FieldType::Currency;
    case Value::Kind::Date:
        switch (v.datePart()) {
        // A DateTime value in a Date field is not the field's own kind even at midnight; it is
        // kept aside so that its date part is not lost.
        case DatePart::Date: return type == FieldType::Date && isWholeDay(v.asDate()->Value);
        case DatePart::Time: return type == FieldType::Time;
        case DatePart::DateTime: return type == FieldType::DateTime;
        }
        return false;
    case Value::Kind::Text:
        return (type == FieldType::String || type == FieldType::Memo) && v.asText()->size() <= kSlotText;
    case Value::Kind::Blob: return type == FieldType::Blob && v.asBlob()->size() <= kSlotText;
    default: return false;  // objects and arrays keep their own storage
    }
}

// Picks the widest type of a kind, so an integer always fits its slot, while a text over 65535
// bytes is still kept aside. Other kinds give Unknown, which has a slot of no width and which
// isOwn() never accepts.
FieldType ownType(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Bool: return FieldType::Boolean;
    case Value::Kind::Int: return FieldType::LargeInt;
    case Value::Kind::Float: return FieldType::Float;
    case Value::Kind::Money: return FieldType::Currency;
    case Value::Kind::Date:
        return v.datePart() == DatePart::Date ? FieldType::Date
               : v.datePart() == DatePart::Time ? FieldType::Time
                                                : FieldType::DateTime;
    case Value::Kind::Text: return FieldType::String;
    case Value::Kind::Blob: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

// Slots are packed without padding, so an Integer after a SmallInt lies at offset 2. Copying the
// bytes works at such addresses, where access through a typed pointer needs alignment.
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

// A null block reads as 0, without flags, so an empty row is neither borrowed nor holding values
// aside. But 0 is also a real layout's number, so layout() and size() test for null themselves.
uint32_t headOf(const std::byte* data) { return data ? take<uint32_t>(data) : 0; }
// Where the pointer to the values kept aside is, and where the states start.
size_t asideAt(const std::byte* data) { return kHeader + (headOf(data) & kOwnCount ? sizeof(uint32_t) : 0); }
size_t statesAt(const std::byte* data) { return asideAt(data) + (headOf(data) & kHasAside ? sizeof(void*) : 0); }

// Value 5 has its bits in byte 1 (5 / 4), shifted by 2 (5 % 4 * 2). The caller must have checked i
// against the row's size.
State stateOf(const std::byte* data, size_t i) {
    const auto bits = static_cast<uint8_t>(data[statesAt(data) + i / 4]);
    return static_cast<State>((bits >> (i % 4 * 2)) & 3);
}

} // namespace

// Gives the one layout of a list of types, making it at the first request. SmallInt, String,
// Integer get the offsets 0, 2, 4 with 8 as the end, and the previous texts -1, -1, 1.
const RowLayout* RowLayout::interned(const std::vector<FieldType>& types) {
    static std::mutex lock;
    static std::map<std::vector<FieldType>, std::unique_ptr<RowLayout>> layouts;
    std::lock_guard<std::mutex> hold(lock);
    auto& slot = layouts[types];
    if (!slot) {
        if (layoutCount > kNumberMask) throw std::length_error("too many row layouts");
        slot.reset(new RowLayout);
        slot->number_ = layoutCount++;
        // Number 5000 is entry 904 of page 1. A page is made when the first number in it is handed
        // out and then stays where it is, so numbered() can read it while further layouts are
        // added.
        const RowLayout**& page = layoutPages[slot->number_ / kLayoutPage];
        if (!page) page = new const RowLayout*[kLayoutPage];
        page[slot->number_ % kLayoutPage] = slot.get();
        slot->types_ = types;
        slot->offset_.reserve(types.size() + 1);
        slot->prevText_.reserve(types.size());
        uint32_t at = 0;
        int32_t lastText = -1;
        for (size_t i = 0; i < types.size(); ++i) {
            slot->offset_.push_back(at);
            slot->prevText_.push_back(lastText);
            at += widthOf(types[i]);
            if (isTextSlot(types[i])) lastText = static_cast<int32_t>(i);
        }
        slot->offset_.push_back(at);
    }
    return slot.get();
}

const RowLayout* RowLayout::numbered(uint32_t number) { return layoutPages[number / kLayoutPage][number % kLayoutPage]; }

const RowLayout* RowLayout::of(const std::vector<FieldType>& types) { return interned(types); }

const RowLayout* RowLayout::fitting(const std::vector<Value>& values) {
    std::vector<FieldType> types;
    types.reserve(values.size());
    for (const Value& v : values) types.push_back(ownType(v));
    return interned(types);
}

void* RowArena::allocate(size_t bytes, size_t align) {
    constexpr size_t kChunk = 64 * 1024;
    // At an address 5 past a multiple of 8, align 8 gives a pad of 3. The outer remainder turns a
    // pad of 8 into 0 when the address is already aligned.
    size_t pad = (align - reinterpret_cast<uintptr_t>(at_) % align) % align;
    if (!at_ || pad + bytes > left_) {
        // A block larger than a quarter chunk gets a chunk of its own; the current one stays.
        const size_t size = bytes > kChunk / 4 ? bytes : kChunk;
        auto* chunk = static_cast<std::byte*>(std::malloc(size));
        if (!chunk) throw std::bad_alloc();
        chunks_.push_back(chunk);
        // The chunk is used up by this one block, so at_ and left_ keep pointing into the current
        // chunk and its free space is not lost. Starting a new ordinary chunk does give up what
        // was left of the old one until clear().
        if (size != kChunk) return chunk;
        at_ = chunk;
        left_ = size;
        pad = 0;
    }
    std::byte* out = at_ + pad;
    at_ = out + bytes;
    left_ -= pad + bytes;
    return out;
}

// Runs no destructors. Values kept aside are on the heap and reachable only through the blocks, so
// rows placed here must be destroyed or released first; doing it later would read freed memory.
void RowArena::clear() {
    for (std::byte* chunk : chunks_) std::free(chunk);
    std::vector<std::byte*>().swap(chunks_);
    at_ = nullptr;
    left_ = 0;
}

namespace {

using Aside = std::vector<std::pair<uint32_t, Value>>;

const Aside* asideOf(const std::byte* data) {
    return headOf(data) & kHasAside ? take<Aside*>(data + asideAt(data)) : nullptr;
}

// Values beyond the layout's fields count as Unknown and so are kept aside unless null or
// unassigned. That is why a row may hold more values than its layout has fields.
FieldType typeAt(const RowLayout::Types& types, size_t i) { return i < types.size() ? types[i] : FieldType::Unknown; }

State stateFor(const RowLayout::Types& types, const Value& v, size_t i) {
    // Tested before null, so that an unassigned value keeps a state of its own and reads back as
    // Value() rather than Value::null().
    if (v.isUnassigned()) return kUnassigned;
    if (v.isNull()) return kNull;
    return isOwn(v, typeAt(types, i)) ? kOwn : kAside;
}

// Where the parts of a block of these values go.
struct Plan {
    // The starts are offsets from the beginning of the block, and bytes is its whole size, without
    // the heap memory of the values kept aside.
    size_t count = 0, asideCount = 0, asideStart = 0, statesStart = 0, bytes = 0;
    bool ownCount = false;
};

} // namespace

const RowLayout* RowView::layout() const { return data_ ? RowLayout::numbered(headOf(data_) & kNumberMask) : nullptr; }

size_t RowView::size() const {
    if (!data_) return 0;
    // The count is stored only when it differs from the layout's, so rows with one value per field
    // do without those four bytes.
    return headOf(data_) & kOwnCount ? take<uint32_t>(data_ + kHeader) : layout()->fieldCount();
}

// Searches the short list by position; its entries are pairs of index and value, in rising order
// of index.
Value RowView::aside(size_t i) const {
    if (const Aside* values = asideOf(data_))
        for (const auto& [at, v] : *values)
            if (at == i) return v;
    return Value::null();
}

Value RowView::operator[](size_t i) const {
    const size_t count = size();
    if (i >= count) return Value::null();
    switch (stateOf(data_, i)) {
    case kNull: return Value::null();
    case kUnassigned: return Value();
    case kAside: return aside(i);
    case kOwn: break;
    }
    // A value in state kOwn has a field in the layout, since stateFor() never gives that state
    // past the last one, so the index into offset_ and types_ is in range.
    const RowLayout* rows = layout();
    const size_t fixedStart = statesAt(data_) + stateBytes(count);
    const std::byte* at = data_ + fixedStart + rows->offset_[i];
    const FieldType type = rows->types_[i];
    switch (type) {
    case FieldType::SmallInt: return Value(take<int16_t>(at));
    case FieldType::Integer: return Value(take<int32_t>(at));
    case FieldType::LargeInt: return Value(take<int64_t>(at));
    case FieldType::Boolean: return Value(take<uint8_t>(at) != 0);
    case FieldType::Float: return Value(take<double>(at));
    case FieldType::Currency: return Value(Currency::fromRaw(take<int64_t>(at)));
    case FieldType::Date: return Value::date(TDateTime(double(take<int32_t>(at))), DatePart::Date);
    case FieldType::Time: return Value::date(TDateTime(take<double>(at)), DatePart::Time);
    case FieldType::DateTime: return Value::date(TDateTime(take<double>(at)), DatePart::DateTime);
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: {
        // The texts lie in field order after the fixed part.
        size_t start = fixedStart + rows->fixedBytes(count);
        // No text stores its start: it is found by adding up the lengths of the texts before it.
        // After texts of 3 and 0 bytes the third starts 3 bytes into the tail. A null text or one
        // kept aside has length 0 in its slot and adds nothing.
        for (int32_t k = rows->prevText_[i]; k >= 0; k = rows->prevText_[size_t(k)])
            start += take<uint16_t>(data_ + fixedStart + rows->offset_[size_t(k)]);
        std::string bytes(reinterpret_cast<const char*>(data_) + start, take<uint16_t>(at));
        return type == FieldType::Blob ? Value::blob(std::move(bytes)) : Value(std::move(bytes));
    }
    default: return aside(i);
    }
}

// The view points into the block, so it lasts only until the row is rewritten, released or its
// arena cleared. When the answer is false, text is left as it was; a blob also answers false.
bool RowView::textAt(size_t i, std::string_view& text) const {
    const size_t count = size();
    if (i >= count || stateOf(data_, i) != kOwn) return false;
    const RowLayout* rows = layout();
    const FieldType type = rows->types_[i];
    if (type != FieldType::String && type != FieldType::Memo) return false;
    const size_t fixedStart = statesAt(data_) + stateBytes(count);
    size_t start = fixedStart + rows->fixedBytes(count);
    for (int32_t k = rows->prevText_[i]; k >= 0; k = rows->prevText_[size_t(k)])
        start += take<uint16_t>(data_ + fixedStart + rows->offset_[size_t(k)]);
    text = std::string_view(reinterpret_cast<const char*>(data_) + start,
                            take<uint16_t>(data_ + fixedStart + rows->offset_[i]));
    return true;
}

std::vector<Value> RowView::toVector() const {
    const size_t n = size();
    std::vector<Value> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back((*this)[i]);
    return out;
}

namespace {

// Sizes the block and throws before any memory is touched. With the layout SmallInt, String,
// Integer, the values 7, "abc", 70000 take 4 bytes of header, 1 of states, 8 of slots and 3 of
// tail: 16 in all.
Plan planOf(const RowLayout* layout, const std::vector<Value>& values) {
    Plan p;
    p.count = values.size();
    if (p.count > std::numeric_limits<uint32_t>::max()) throw std::length_error("too many values in a row");
    const RowLayout::Types& types = layout->types();
    size_t tail = 0;
    for (size_t i = 0; i < p.count; ++i) {
        const Value& v = values[i];
        const State st = stateFor(types, v, i);
        if (st == kAside) ++p.asideCount;
        else if (st == kOwn && v.asText()) tail += v.asText()->size();
        else if (st == kOwn && v.asBlob()) tail += v.asBlob()->size();
    }
    // Holds for rows both shorter and longer than the layout. A shorter row has slots only for the
    // values it holds, as fixedBytes(count) stops there.
    p.ownCount = p.count != types.size();
    p.asideStart = kHeader + (p.ownCount ? sizeof(uint32_t) : 0);
    p.statesStart = p.asideStart + (p.asideCount ? sizeof(void*) : 0);
    p.bytes = p.statesStart + stateBytes(p.count) + layout->fixedBytes(p.count) + tail;
    if (p.bytes > std::numeric_limits<uint32_t>::max()) throw std::length_error("a row too large to keep");
    return p;
}

// The values kept aside, made before the block is written (the only part
// that may fail).
std::unique_ptr<Aside> asideFor(const RowLayout* layout, const std::vector<Value>& values, const Plan& p) {
    if (!p.asideCount) return nullptr;
    auto aside = std::make_unique<Aside>();
    aside->reserve(p.asideCount);
    for (size_t i = 0; i < p.count; ++i)
        if (stateFor(layout->types(), values[i], i) == kAside) aside->emplace_back(static_cast<uint32_t>(i), values[i]);
    return aside;
}

// Fills a block of p.bytes bytes and cannot fail, so ownership of the values kept aside passes to
// the block without a risk of losing them. The plan and aside must come from the same layout and
// values, as the offsets depend on them.
void writeBlock(std::byte* data, const RowLayout* layout, const std::vector<Value>& values, const Plan& p,
                std::unique_ptr<Aside> aside, uint32_t flags) noexcept {
    const RowLayout::Types& types = layout->types();
    const size_t count = p.count;
    const size_t fields = types.size();
    const size_t states = stateBytes(count);
    const size_t fixed = layout->fixedBytes(count);
    put(data, layout->number() | (aside ? kHasAside : 0) | flags | (p.ownCount ? kOwnCount : 0));
    if (p.ownCount) put(data + kHeader, static_cast<uint32_t>(count));
    if (aside) put(data + p.asideStart, aside.release());
    // The states are or-ed in below and need zero bits to start from. It also leaves zeros in the
    // slots of numbers that are null or kept aside.
    std::memset(data + p.statesStart, 0, states + fixed);
    std::byte* fixedPart = data + p.statesStart + states;
    size_t tailEnd = p.statesStart + states + fixed;
    for (size_t i = 0; i < count; ++i) {
        const Value& v = values[i];
        const State st = stateFor(types, v, i);
        data[p.statesStart + i / 4] |= static_cast<std::byte>(st << (i % 4 * 2));
        // Only the state is written for a value past the last field; there is no slot for it.
        if (i >= fields) continue;
        const FieldType type = types[i];
        std::byte* at = fixedPart + layout->offset(i);
        if (isTextSlot(type)) {
            // A text field's slot holds its text's length (none when the field holds no text).
            const std::string* text = st != kOwn ? nullptr : v.asText() ? v.asText() : v.asBlob();
            if (text && !text->empty()) std::memcpy(data + tailEnd, text->data(), text->size());
            if (text) tailEnd += text->size();
            // Written for null texts and those kept aside too, because readers add up these
            // lengths to find the later texts.
            put(at, static_cast<uint16_t>(text ? text->size() : 0));
            continue;
        }
        if (st != kOwn) continue;
        switch (type) {
        case FieldType::SmallInt: put(at, static_cast<int16_t>(*v.asInt())); break;
        case FieldType::Integer: put(at, static_cast<int32_t>(*v.asInt())); break;
        case FieldType::LargeInt: put(at, *v.asInt()); break;
        case FieldType::Boolean: put(at, static_cast<uint8_t>(*v.asBool())); break;
        case FieldType::Float: put(at, *v.asFloat()); break;
        case FieldType::Currency: put(at, v.asMoney()->raw()); break;
        // The casts to narrower types in this switch lose nothing, as isOwn() has checked the
        // ranges.
        case FieldType::Date: put(at, static_cast<int32_t>(v.asDate()->Value)); break;
        case FieldType::Time:
        case FieldType::DateTime: put(at, v.asDate()->Value); break;
        default: break;
        }
    }
}

} // namespace

size_t RowBlock::bytes(const RowLayout* layout, const std::vector<Value>& values) {
    return planOf(layout, values).bytes;
}

// What lies at `at` is overwritten unread, so a block being rewritten must go through release()
// first or its values kept aside leak.
void RowBlock::write(std::byte* at, const RowLayout* layout, const std::vector<Value>& values) {
    const Plan p = planOf(layout, values);
    writeBlock(at, layout, values, p, asideFor(layout, values, p), kBorrowed);
}

// Works the size out from the block alone, giving what planOf() gave when it was written. The
// block must not be null.
size_t RowBlock::bytesOf(const std::byte* block) {
    // Its fixed parts and the lengths of its texts.
    const RowView row(block);
    const RowLayout* layout = row.layout();
    const size_t count = row.size();
    const size_t fixedStart = statesAt(block) + stateBytes(count);
    size_t bytes = fixedStart + layout->fixedBytes(count);
    // Stops at the smaller of the two counts: a short row has no slots for the remaining fields,
    // and a long one has no types for its extra values.
    for (size_t i = 0; i < count && i < layout->fieldCount(); ++i)
        if (isTextSlot(layout->types_[i])) bytes += take<uint16_t>(block + fixedStart + layout->offset_[i]);
    return bytes;
}

void RowBlock::release(std::byte* block) noexcept {
    if (!block) return;
    delete asideOf(block);
    // With the flag cleared, a second release finds nothing to delete. The place of the states
    // depends on that flag too, so a block that held values aside can no longer be read.
    put(block, headOf(block) & ~kHasAside);
}

RowValues::RowValues(const RowValues& other) {
    if (!other.data_) return;
    const size_t bytes = RowBlock::bytesOf(other.data_);
    std::unique_ptr<Aside> aside;
    // The values kept aside are copied before the block is allocated; if malloc fails, the
    // unique_ptr frees them.
    if (const Aside* from = asideOf(other.data_)) aside = std::make_unique<Aside>(*from);
    data_ = static_cast<std::byte*>(std::malloc(bytes));
    if (!data_) throw std::bad_alloc();
    std::memcpy(data_, other.data_, bytes);
    // The copied bytes still carry the other row's flag and pointer. The copy is a heap block of
    // its own, so the borrowed flag goes, and the next line puts its own pointer over the other
    // row's.
    put(data_, headOf(other.data_) & ~kBorrowed);
    if (aside) put(data_ + asideAt(data_), aside.release());
}

// Moving a borrowed row makes a copy, which may throw and leaves the source with its values.
// Otherwise only the pointer moves and the source ends up empty.
RowValues::RowValues(RowValues&& other) {
    if (other.borrowed()) {
        RowValues(other).exchange(*this);
    } else {
        exchange(other);
    }
}

RowValues& RowValues::operator=(const RowValues& other) {
    if (this != &other) {
        // The copy is made before this row changes, so a failed allocation leaves the old values.
        // The old block then goes with the local, whose destructor heeds its borrowed flag.
        RowValues copy(other);
        exchange(copy);
    }
    return *this;
}

RowValues& RowValues::operator=(RowValues&& other) {
    if (this != &other) {
        RowValues moved(std::move(other));
        exchange(moved);
    }
    return *this;
}

RowValues& RowValues::operator=(const std::vector<Value>& values) {
    // An existing layout is kept even when the new values are of other kinds: a text given to an
    // Integer field is then kept aside. The new block comes from the heap, also for a row that was
    // borrowed.
    const RowLayout* own = layout();
    assign(own ? own : RowLayout::fitting(values), values);
    return *this;
}

RowValues::~RowValues() { release(); }

void RowValues::release() {
    if (!data_) return;
    // Comes before the free, since both the pointer and the borrowed flag are read from the block
    // itself.
    delete asideOf(data_);
    if (!borrowed()) std::free(data_);
    data_ = nullptr;
}

bool RowValues::borrowed() const { return (headOf(data_) & kBorrowed) != 0; }

// The borrowed flag lies in the block and travels with the pointer, so callers must first see to
// it that no arena block reaches a row that may outlive the arena.
void RowValues::exchange(RowValues& other) noexcept {
    std::swap(data_, other.data_);
}

void RowValues::swap(RowValues& other) {
    if (!borrowed() && !other.borrowed()) return exchange(other);
    // A borrowed block stays with its row: each side takes a copy of the other.
    RowValues mine(*this), theirs(other);
    exchange(theirs);
    other.exchange(mine);
}

// Everything that can throw is done before the old block is released, so the row keeps its former
// values on failure. An earlier arena block is not reused; its bytes stay taken until the arena is
// cleared.
void RowValues::assign(const RowLayout* layout, const std::vector<Value>& values, RowArena* arena) {
    const Plan p = planOf(layout, values);
    std::unique_ptr<Aside> aside = asideFor(layout, values, p);
    // An alignment of 1 is enough, because put() and take() copy bytes and never rely on aligned
    // addresses.
    auto* data = static_cast<std::byte*>(arena ? arena->allocate(p.bytes, 1) : std::malloc(p.bytes));
    if (!data) throw std::bad_alloc();
    writeBlock(data, layout, values, p, std::move(aside), arena ? kBorrowed : 0);
    release();
    data_ = data;
}

} // namespace qx::db
