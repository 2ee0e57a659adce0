/*
 * Holds which totals, aggregate functions and derived values a cube layout shows. TSummarySettings
 * owns the totals and passes each one the function list it was built with, and that list decides
 * how many function positions an ordinary total accepts. A function added to TFunctionDefs
 * therefore becomes addressable in totals that already exist. Positions out of range raise
 * CubeError, while lookups by name or kind return nullptr.
 */
#include "analysis/olap/SummarySettings.h"

#include "platform/os/TextCase.h"

namespace qx::olap {

namespace {

[[noreturn]] void invalidFunction(int index) {
    throw CubeError("Недопустимый номер функции итога: " + std::to_string(index));
}

} // namespace

TSubFunctionInfo& TFunctionInfo::SubFunctions(int index) {
    if (index < 0 || index >= kSubFunctionCount)
        throw CubeError("Недопустимый номер дополнительной функции: " + std::to_string(index));
    return subs_[index];
}

const TSubFunctionInfo& TFunctionInfo::SubFunctions(int index) const {
    // The non-const overload only checks the index and returns a reference, so the cast changes
    // nothing and the range rule stays in one place.
    return const_cast<TFunctionInfo*>(this)->SubFunctions(index);
}

bool TFunctionInfo::AnySubFunctionVisible() const {
    for (const auto& s : subs_)
        if (s.Visible) return true;
    return false;
}

TSummaryInfo::TSummaryInfo(const TFunctionDefs* defs) : defs_(defs) {
    functions_[0].Visible = true;
    functions_[0].SubFunctions(0).Visible = true;
}

void TSummaryInfo::SetFormula(std::string formula) { formula_ = std::move(formula); }

int TSummaryInfo::FunctionCount() const {
    if (IsCalculated()) return 1;
    // With the eleven standard functions, positions 0 to 10 are valid; after one
    // TFunctionDefs::Add, 11 is valid too.
    return defs_ ? defs_->Count() : kStandardFunctionCount;
}

TFunctionInfo& TSummaryInfo::Functions(int index) {
    // Checked against FunctionCount, not the array size, so once a formula is set only position 0
    // is accepted.
    if (index < 0 || index >= FunctionCount()) invalidFunction(index);
    return functions_[index];
}

const TFunctionInfo& TSummaryInfo::Functions(int index) const { return const_cast<TSummaryInfo*>(this)->Functions(index); }

TSummaryInfo& TSummarySettings::Items(int i) {
    if (i < 0 || i >= Count()) throw CubeError("Нет итога с номером " + std::to_string(i));
    return *items_[static_cast<size_t>(i)];
}

const TSummaryInfo& TSummarySettings::Items(int i) const { return const_cast<TSummarySettings*>(this)->Items(i); }

TSummaryInfo& TSummarySettings::Add() {
    // Each total has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    items_.push_back(std::make_unique<TSummaryInfo>(defs_));
    return *items_.back();
}

TSummaryInfo* TSummarySettings::FindFieldName(std::string_view fieldName) {
    for (auto& s : items_)
        if (os::sameTextRus(s->FieldName, fieldName)) return s.get();
    return nullptr;
}

const TSummaryInfo* TSummarySettings::FindFieldName(std::string_view fieldName) const {
    return const_cast<TSummarySettings*>(this)->FindFieldName(fieldName);
}

TSummaryInfo* TSummarySettings::FindDisplayName(std::string_view displayName) {
    for (auto& s : items_)
        if (os::sameTextRus(s->Caption(), displayName)) return s.get();
    return nullptr;
}

TSummaryInfo& TSummarySettings::AddSummary(const std::string& displayName, const std::string& formula) {
    TSummaryInfo& s = Add();
    s.FieldName = displayName;
    s.DisplayName = displayName;
    // An empty formula would make IsCalculated false and turn the total into an ordinary one, so 0
    // stands in for it.
    s.SetFormula(formula.empty() ? "0" : formula);
    return s;
}

void TSummarySettings::RemoveSummary(std::string_view fieldName) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (os::sameTextRus(items_[i]->FieldName, fieldName)) {
            // Only the first match goes; pointers and references to that total are invalid from
            // here on.
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

TFunctionDefs::TFunctionDefs() {
    for (int i = 0; i < kStandardFunctionCount; ++i)
        items_.push_back({static_cast<TFunction>(i), kDefaultFunctionCaptions[static_cast<size_t>(i)], true, {}});
}

TFunctionDef& TFunctionDefs::Items(int i) {
    if (i < 0 || i >= Count()) invalidFunction(i);
    return items_[static_cast<size_t>(i)];
}

const TFunctionDef& TFunctionDefs::Items(int i) const { return const_cast<TFunctionDefs*>(this)->Items(i); }

TFunctionDef& TFunctionDefs::Add() {
    if (Count() >= kFunctionCount) throw CubeError("Все пользовательские функции уже определены");
    // The function's kind equals its position, so the first one added after the standard eleven
    // gets 11.
    const int slot = Count();
    items_.push_back({static_cast<TFunction>(slot), "Пользовательская ф-я", true, {}});
    // The reference points into a vector, so a later Add may invalidate it.
    return items_.back();
}

TFunctionDef* TFunctionDefs::FunctionDef(TFunction type) {
    for (auto& d : items_)
        if (d.FunctionType == type) return &d;
    return nullptr;
}

const TFunctionDef* TFunctionDefs::FunctionDef(TFunction type) const {
    return const_cast<TFunctionDefs*>(this)->FunctionDef(type);
}

} // namespace qx::olap
