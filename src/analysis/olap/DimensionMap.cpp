/*
 * Keeps the entries of the dimension map, finds them by field name, index or address, and picks
 * out the dimensions of a group or the totals. Entries are held by pointer, so an entry's address
 * survives additions and the removal of others, while its index may shift. Group() and Summaries()
 * return pointers the map still owns.
 */
#include "analysis/olap/DimensionMap.h"

#include "platform/os/TextCase.h"

#include <algorithm>

namespace qx::olap {

void TDimSum::Undefine() {
    // Copied out first, since assigning a fresh entry resets everything, the caption and
    // GroupOrder included.
    const std::string field = FieldName;
    const db::FieldType type = FieldType;
    *this = TDimSum();
    FieldName = field;
    FieldType = type;
}

TDimSum& TDimSums::Items(int i) {
    if (i < 0 || i >= Count()) throw CubeError("Нет элемента карты измерений с номером " + std::to_string(i));
    return *items_[static_cast<size_t>(i)];
}

const TDimSum& TDimSums::Items(int i) const { return const_cast<TDimSums*>(this)->Items(i); }

TDimSum* TDimSums::FindField(std::string_view fieldName) {
    // A composite's FieldName is a display name and may equal that of a real field, so composites
    // are passed over.
    for (auto& e : items_)
        if (e->Kind != DimensionKind::Composite && os::sameTextRus(e->FieldName, fieldName)) return e.get();
    return nullptr;
}

const TDimSum* TDimSums::FindField(std::string_view fieldName) const {
    return const_cast<TDimSums*>(this)->FindField(fieldName);
}

TDimSum& TDimSums::Add() {
    items_.push_back(std::make_unique<TDimSum>());
    return *items_.back();
}

void TDimSums::Remove(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
}

std::vector<const TDimSum*> TDimSums::Group(TDimGroup group) const {
    std::vector<const TDimSum*> out;
    for (const auto& e : items_)
        if (e->IsDimension() && e->DimGroup == group) out.push_back(e.get());
    // Entries with equal GroupOrder keep their map order.
    std::stable_sort(out.begin(), out.end(), [](const TDimSum* a, const TDimSum* b) { return a->GroupOrder < b->GroupOrder; });
    return out;
}

std::vector<const TDimSum*> TDimSums::Summaries() const {
    std::vector<const TDimSum*> out;
    for (const auto& e : items_)
        if (e->IsSummary()) out.push_back(e.get());
    return out;
}

int TDimSums::IndexOf(const TDimSum* entry) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == entry) return static_cast<int>(i);
    return -1;
}

} // namespace qx::olap
