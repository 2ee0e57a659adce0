#include "analysis/xls/XLSWorkbook.h"

#include "platform/os/TextCase.h"
#include "platform/os/Utf16.h"
#include "platform/os/Utf8.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace qx::xls {

std::string XLSLimitText(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; end < text.size() && n < count; ++n) {
        char32_t cp = 0;
        std::size_t len = 1;
        qx::os::decodeUtf8(text, end, cp, len);
        end += len;
    }
    std::string_view kept = text.substr(0, end);
    while (!kept.empty() && static_cast<unsigned char>(kept.front()) <= 32) kept.remove_prefix(1);
    while (!kept.empty() && static_cast<unsigned char>(kept.back()) <= 32) kept.remove_suffix(1);
    return std::string(kept);
}

std::uint16_t XLSPasswordHash(std::string_view password) {
    if (password.empty()) return 0;
    std::uint32_t hash = 0;
    std::size_t n = 0;
    for (unsigned char c : password) {
        ++n;
        // Each character rotated left by its place within 15 bits.
        std::uint32_t v = c;
        for (std::size_t k = 0; k < n; ++k) v = ((v << 1) & 0x7FFF) | (v >> 14);
        hash ^= v;
    }
    hash ^= static_cast<std::uint32_t>(n);
    hash ^= 0xCE4B;
    return static_cast<std::uint16_t>(hash);
}

std::int32_t XLSPatternValue(int pattern) {
    static constexpr std::int32_t kPatterns[20] = {0,     -4105, 9,     16,    -4121, 18,    17,
                                                   -4124, -4125, -4126, 15,    -4128, 13,    11,
                                                   14,    12,    10,    1,     -4162, -4166};
    return pattern >= 0 && pattern < 20 ? kPatterns[pattern] : 0;
}

// ------------------------------------------------------------------ looks

std::size_t TXLSLookHash::operator()(const TXLSLook& l) const noexcept {
    std::size_t h = std::hash<std::string>()(l.Font.Name) ^ (std::hash<std::string>()(l.NumberFormat) << 1);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<double>()(l.Font.Size));
    mix(static_cast<std::uint64_t>(l.Font.Color) << 32 | static_cast<std::uint64_t>(l.Font.Bold) |
        static_cast<std::uint64_t>(l.Font.Italic) << 1 | static_cast<std::uint64_t>(l.Font.Underline) << 2 |
        static_cast<std::uint64_t>(l.Font.StrikeOut) << 3 | static_cast<std::uint64_t>(l.Font.Charset) << 8 |
        static_cast<std::uint64_t>(l.Font.Pitch) << 16);
    for (int i = 0; i < 6; ++i) {
        const TXLSBorder& b = l.Borders.Items(i);
        mix(static_cast<std::uint64_t>(b.Color) << 16 | static_cast<std::uint64_t>(b.LineStyle) << 8 | b.Weight);
    }
    mix(static_cast<std::uint64_t>(l.HAlign) | static_cast<std::uint64_t>(l.VAlign) << 8 |
        static_cast<std::uint64_t>(l.WrapText) << 16 | static_cast<std::uint64_t>(l.Rotation) << 24 |
        static_cast<std::uint64_t>(l.Pattern) << 32);
    mix(static_cast<std::uint64_t>(l.PatternColor) << 32 | static_cast<std::uint32_t>(l.FillPatternValue));
    return h;
}

std::uint32_t TXLSWorksheet::InternLook(const TXLSLook& look) {
    auto [it, added] = lookIndex_.emplace(look, static_cast<std::uint32_t>(looks_.size()));
    if (added) looks_.push_back(&it->first);
    return it->second;
}

// ------------------------------------------------------------------ ranges

const TXLSLook& TXLSRange::Look() const {
    static const TXLSLook kDefault;
    return Sheet ? Sheet->Looks(look_) : kDefault;
}

void TXLSRange::SetLook(const TXLSLook& look) {
    if (Sheet) look_ = Sheet->InternLook(look);
}

void TXLSRange::SetLookIndex(std::uint32_t index) {
    if (Sheet && index < Sheet->LookCount()) look_ = index;
}

void TXLSRange::storeText(std::string_view text) {
    std::string& store = Sheet->texts_;
    const std::size_t at = store.size();
    bits_ = at;
    if (text.find('\r') == std::string_view::npos) {
        store.append(text);
    } else {
        store.reserve(store.size() + text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            store.push_back(text[i]);
        }
    }
    textLength_ = static_cast<std::uint32_t>(store.size() - at);
}

void TXLSRange::SetValue(const Variant& value) {
    kind_ = static_cast<std::uint8_t>(value.kind());
    bits_ = 0;
    part_ = DatePart::DateTime;
    textLength_ = 0;
    switch (value.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null: break;
    case Variant::Kind::Bool: bits_ = *value.asBool() ? 1 : 0; break;
    case Variant::Kind::Int: bits_ = std::bit_cast<std::uint64_t>(*value.asInt()); break;
    case Variant::Kind::Float: bits_ = std::bit_cast<std::uint64_t>(*value.asFloat()); break;
    case Variant::Kind::Money: bits_ = std::bit_cast<std::uint64_t>(value.asMoney()->raw()); break;
    case Variant::Kind::Date:
        bits_ = std::bit_cast<std::uint64_t>(value.asDate()->Value);
        part_ = value.datePart();
        break;
    case Variant::Kind::Text: storeText(*value.asText()); break;
    default:
        bits_ = Sheet->otherValues_.size();
        Sheet->otherValues_.push_back(value);
        break;
    }
}

void TXLSRange::SetValue(Variant&& value) {
    switch (value.kind()) {
    case Variant::Kind::Blob:
    case Variant::Kind::Object:
    case Variant::Kind::Array:
        kind_ = static_cast<std::uint8_t>(value.kind());
        bits_ = Sheet->otherValues_.size();
        textLength_ = 0;
        part_ = DatePart::DateTime;
        Sheet->otherValues_.push_back(std::move(value));
        return;
    default: SetValue(static_cast<const Variant&>(value));
    }
}

void TXLSRange::SetText(std::string_view text) {
    kind_ = static_cast<std::uint8_t>(Variant::Kind::Text);
    part_ = DatePart::DateTime;
    storeText(text);
}

void TXLSRange::SetNumber(double number) {
    kind_ = static_cast<std::uint8_t>(Variant::Kind::Float);
    part_ = DatePart::DateTime;
    bits_ = std::bit_cast<std::uint64_t>(number);
    textLength_ = 0;
}

Variant TXLSRange::Value() const {
    switch (ValueKind()) {
    case Variant::Kind::Unassigned: return Variant();
    case Variant::Kind::Null: return Variant::null();
    case Variant::Kind::Bool: return Variant(bits_ != 0);
    case Variant::Kind::Int: return Variant(std::bit_cast<std::int64_t>(bits_));
    case Variant::Kind::Float: return Variant(std::bit_cast<double>(bits_));
    case Variant::Kind::Money: return Variant(Currency::fromRaw(std::bit_cast<std::int64_t>(bits_)));
    case Variant::Kind::Date: return Variant::date(TDateTime{std::bit_cast<double>(bits_)}, part_);
    case Variant::Kind::Text: return Variant(Text());
    default: return Sheet->otherValues_.at(static_cast<std::size_t>(bits_));
    }
}

std::string_view TXLSRange::Text() const {
    if (ValueKind() != Variant::Kind::Text) return {};
    return std::string_view(Sheet->texts_).substr(static_cast<std::size_t>(bits_), textLength_);
}

double TXLSRange::Number() const {
    switch (ValueKind()) {
    case Variant::Kind::Int: return static_cast<double>(std::bit_cast<std::int64_t>(bits_));
    case Variant::Kind::Float: return std::bit_cast<double>(bits_);
    case Variant::Kind::Money: return Currency::fromRaw(std::bit_cast<std::int64_t>(bits_)).toDouble();
    default: return 0;
    }
}

bool TXLSRange::IsText() const {
    switch (ValueKind()) {
    case Variant::Kind::Int: {
        const std::int64_t i = std::bit_cast<std::int64_t>(bits_);
        return i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max();
    }
    case Variant::Kind::Float:
    case Variant::Kind::Money: return false;
    default: return true;
    }
}

// ------------------------------------------------------------------ sheets

TXLSWorksheet::TXLSWorksheet(TXLSWorkbook* workbook) : Workbook(workbook) {
    InternLook(TXLSLook{});
    int n = 1;
    if (workbook) {
        n = workbook->SheetCount() + 1;
        auto taken = [&](int k) {
            const std::string name = "Sheet" + std::to_string(k);
            return std::any_of(workbook->sheets_.begin(), workbook->sheets_.end(),
                               [&](const auto& s) { return qx::os::sameTextRus(s->Name, name); });
        };
        while (taken(n)) ++n;
    }
    Name = "Sheet" + std::to_string(n);
}

TXLSWorksheet::~TXLSWorksheet() = default;

std::string XLSSheetName(std::string_view text) {
    // The characters a sheet name cannot hold, and an apostrophe at either
    // end, become "_".
    std::string name = XLSLimitText(text, kXLSMaxSheetNameLength);
    for (char& c : name)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
    if (!name.empty() && name.front() == '\'') name.front() = '_';
    if (!name.empty() && name.back() == '\'') name.back() = '_';
    // The length counts UTF-16 units: a character beyond them takes two.
    while (qx::os::utf16Length(name) > kXLSMaxSheetNameLength) {
        std::size_t last = name.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(name[last]) & 0xC0) == 0x80) --last;
        name.resize(last);
    }
    return name;
}

void TXLSWorksheet::SetName(std::string_view text) {
    std::string name = XLSSheetName(text);
    if (name.empty()) return;
    // Names are one sheet's each, letter case aside: a name another sheet
    // has (two long names cut to the same 31 characters) takes a number.
    auto taken = [&](const std::string& n) {
        if (!Workbook) return false;
        return std::any_of(Workbook->sheets_.begin(), Workbook->sheets_.end(),
                           [&](const auto& s) { return s.get() != this && qx::os::sameTextRus(s->Name, n); });
    };
    for (int k = 2; taken(name); ++k) {
        const std::string suffix = " (" + std::to_string(k) + ")";
        name = XLSSheetName(XLSLimitText(text, kXLSMaxSheetNameLength - suffix.size()) + suffix);
    }
    Name = std::move(name);
}

int TXLSWorksheet::Index() const {
    if (!Workbook) return -1;
    for (int i = 0; i < Workbook->SheetCount(); ++i)
        if (Workbook->Sheets(i) == this) return i;
    return -1;
}

TXLSRange* TXLSWorksheet::Range(int left, int top, int right, int bottom) {
    if (TXLSRange* r = FindRange(left, top, right, bottom)) return r;
    return NewRange(left, top, right, bottom);
}

TXLSRange* TXLSWorksheet::FindRange(int left, int top, int right, int bottom) const {
    // Ranges never overlap, so the one that holds the top left cell is the
    // only candidate.
    const std::vector<TXLSRange*>* row = rowList(top);
    if (!row) return nullptr;
    const auto& list = *row;
    if (list.empty() || list.back()->Left < left) return nullptr;  // cells are mostly made left to right
    auto it = std::lower_bound(list.begin(), list.end(), left, [](const TXLSRange* r, int l) { return r->Left < l; });
    if (it == list.end()) return nullptr;
    TXLSRange* r = *it;
    return r->Left == left && r->Top == top && r->Right == right && r->Bottom == bottom ? r : nullptr;
}

TXLSRange* TXLSWorksheet::NewRange(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // The ranges that share a cell with the new rectangle: none when the
    // rectangle is one row right of the row's last range, as when a sheet is
    // filled row by row, left to right.
    std::vector<TXLSRange*> touched;
    const std::vector<TXLSRange*>* first = top == bottom ? rowList(top) : nullptr;
    const bool appended = top == bottom && (!first || first->empty() || first->back()->Right < left);
    for (int r = top; r <= bottom && !appended; ++r) {
        const std::vector<TXLSRange*>* row = rowList(r);
        if (!row) continue;
        const auto& list = *row;
        // The ranges of a row are disjoint and ordered: those meeting
        // [left, right] follow the last one that starts at or before left.
        auto it = std::upper_bound(list.begin(), list.end(), left, [](int l, const TXLSRange* x) { return l < x->Left; });
        if (it != list.begin() && (*(it - 1))->Right >= left) --it;
        for (; it != list.end() && (*it)->Left <= right; ++it)
            if (std::find(touched.begin(), touched.end(), *it) == touched.end()) touched.push_back(*it);
    }
    for (TXLSRange* old : touched) {
        for (int r = old->Top; r <= old->Bottom; ++r) {
            auto& list = rowSlot(r);
            list.erase(std::find(list.begin(), list.end(), old));
        }
        ranges_[old->slot_] = nullptr;
        ++removed_;
    }

    // Chunks stay below the size whose freeing makes the allocator sweep its
    // small free blocks, which a sheet of many texts has plenty of.
    constexpr std::size_t kChunk = 512;
    if (pool_.empty() || pool_.back().size() == kChunk) pool_.emplace_back().reserve(kChunk);
    TXLSRange* range = &pool_.back().emplace_back(this);
    range->Left = left;
    range->Top = top;
    range->Right = right;
    range->Bottom = bottom;
    range->slot_ = static_cast<std::uint32_t>(ranges_.size());
    ranges_.push_back(range);
    for (int r = top; r <= bottom; ++r) {
        auto& list = rowSlot(r);
        if (list.capacity() == 0) list.reserve(16);
        if (list.empty() || list.back()->Left < left) list.push_back(range);
        else
            list.insert(std::lower_bound(list.begin(), list.end(), left, [](const TXLSRange* x, int l) { return x->Left < l; }),
                        range);
    }
    widenRows(top, bottom);
    widenCols(left, right);
    return range;
}

void TXLSWorksheet::compact() const {
    if (removed_ == 0) return;
    ranges_.erase(std::remove(ranges_.begin(), ranges_.end(), nullptr), ranges_.end());
    for (std::size_t i = 0; i < ranges_.size(); ++i) ranges_[i]->slot_ = static_cast<std::uint32_t>(i);
    removed_ = 0;
}

int TXLSWorksheet::RangeCount() const { return static_cast<int>(ranges_.size() - removed_); }

TXLSRange* TXLSWorksheet::Ranges(int index) const {
    compact();
    return ranges_.at(static_cast<std::size_t>(index));
}

namespace {
constexpr int kDenseRows = 65536;
}

const std::vector<TXLSRange*>* TXLSWorksheet::rowList(int row) const {
    if (row >= 0 && row < kDenseRows) {
        const auto at = static_cast<std::size_t>(row);
        return at < rowRanges_.size() ? &rowRanges_[at] : nullptr;
    }
    auto it = otherRowRanges_.find(row);
    return it == otherRowRanges_.end() ? nullptr : &it->second;
}

std::vector<TXLSRange*>& TXLSWorksheet::rowSlot(int row) {
    if (row < 0 || row >= kDenseRows) return otherRowRanges_[row];
    const auto at = static_cast<std::size_t>(row);
    if (at >= rowRanges_.size())
        rowRanges_.resize(std::min<std::size_t>(kDenseRows, std::max(at + 1, 2 * rowRanges_.size())));
    return rowRanges_[at];
}

const std::vector<TXLSRange*>& TXLSWorksheet::RangesInRow(int row) const {
    static const std::vector<TXLSRange*> none;
    const std::vector<TXLSRange*>* list = rowList(row);
    return list ? *list : none;
}

void TXLSWorksheet::widenRows(int top, int bottom) {
    if (FirstRow < 0 || top < FirstRow) FirstRow = top;
    if (LastRow < 0 || bottom > LastRow) LastRow = bottom;
}

void TXLSWorksheet::widenCols(int left, int right) {
    if (FirstCol < 0 || left < FirstCol) FirstCol = left;
    if (LastCol < 0 || right > LastCol) LastCol = right;
}

TXLSRow* TXLSWorksheet::Row(int index) {
    if (TXLSRow* r = FindRow(index)) return r;
    return NewRow(index);
}

TXLSRow* TXLSWorksheet::FindRow(int index) const {
    auto it = rowByIndex_.find(index);
    return it == rowByIndex_.end() ? nullptr : it->second;
}

TXLSRow* TXLSWorksheet::NewRow(int index) {
    rows_.push_back(std::make_unique<TXLSRow>(TXLSRow{index}));
    rowByIndex_.emplace(index, rows_.back().get());
    widenRows(index, index);
    return rows_.back().get();
}

TXLSCol* TXLSWorksheet::Col(int index) {
    if (TXLSCol* c = FindCol(index)) return c;
    return NewCol(index);
}

TXLSCol* TXLSWorksheet::FindCol(int index) const {
    auto it = colByIndex_.find(index);
    return it == colByIndex_.end() ? nullptr : it->second;
}

TXLSCol* TXLSWorksheet::NewCol(int index) {
    cols_.push_back(std::make_unique<TXLSCol>(TXLSCol{index}));
    colByIndex_.emplace(index, cols_.back().get());
    widenCols(index, index);
    return cols_.back().get();
}

// ------------------------------------------------------------------ workbook

void TXLSWorkbook::SetTitle(std::string_view text) { Title = XLSLimitText(text, 66); }

TXLSWorksheet* TXLSWorkbook::AddSheet() {
    sheets_.push_back(std::make_unique<TXLSWorksheet>(this));
    return sheets_.back().get();
}

} // namespace qx::xls
