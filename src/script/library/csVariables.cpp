/*
 * Keeps name and value pairs in one vector in the order they were first set; Get, Set, Has and
 * Delete go through find, a linear search, so names differing only in case share one entry.
 */
#include "script/library/csVariables.h"

#include "core/data/StrProc.h"

int TcsVariables::find(std::string_view Name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (CompareTextAnsi(items_[i].first, Name) == 0) return static_cast<int>(i);
    return -1;
}

Variant TcsVariables::Get(std::string_view Name) const {
    int i = find(Name);
    return i < 0 ? Variant() : items_[static_cast<std::size_t>(i)].second;
}

// Overwriting keeps the place and spelling of the first Set; a new name goes to the end.
void TcsVariables::Set(std::string_view Name, const Variant& Value) {
    int i = find(Name);
    if (i < 0) items_.emplace_back(std::string(Name), Value);
    else items_[static_cast<std::size_t>(i)].second = Value;
}

bool TcsVariables::Has(std::string_view Name) const { return find(Name) >= 0; }

void TcsVariables::Delete(std::string_view Name) {
    int i = find(Name);
    if (i >= 0) items_.erase(items_.begin() + i);
}

TcsVariables& csVariables() {
    static TcsVariables list;
    return list;
}

TcsVariables& frVariables() {
    static TcsVariables list;
    return list;
}

TcsVariables& ImportValues() {
    static TcsVariables list;
    return list;
}
