#include "core/data/ReportVariables.h"

#include "core/data/StrProc.h"

#include <algorithm>

const TReportVariables::Item* TReportVariables::find(std::string_view Name) const {
    const std::string key = UpperCaseAnsi(Name);
    for (const Item& i : items_)
        if (i.key == key) return &i;
    return nullptr;
}

void TReportVariables::Set(std::string_view Name, const Variant& Value) {
    if (const Item* i = find(Name)) {
        const_cast<Item*>(i)->value = Value;
        return;
    }
    items_.push_back({std::string(Name), UpperCaseAnsi(Name), Value});
}

Variant TReportVariables::Get(std::string_view Name) const {
    const Item* i = find(Name);
    return i ? i->value : Variant();
}

bool TReportVariables::Exists(std::string_view Name) const { return find(Name) != nullptr; }

void TReportVariables::Remove(std::string_view Name) {
    const std::string key = UpperCaseAnsi(Name);
    std::erase_if(items_, [&](const Item& i) { return i.key == key; });
}

void TReportVariables::Clear() { items_.clear(); }

std::vector<std::string> TReportVariables::Names() const {
    std::vector<std::string> names;
    for (const Item& i : items_) names.push_back(i.name);
    return names;
}

TReportVariables& ReportVariables() {
    static TReportVariables list;
    return list;
}
