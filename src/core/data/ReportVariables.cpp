/*
 * Keeps named report values in lists searched by upper-cased name, and turns a report argument
 * into a report id. Two separate program-wide lists are created at first use; neither look-up
 * falls back to the other. The argument is either a file name, looked up in the database, or the
 * number itself.
 */
#include "core/data/ReportVariables.h"
#include "core/data/MainConnectionName.h"

#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"

#include <algorithm>
#include <exception>

namespace {

// A name of Latin capitals, digits and signs only is its own key: the
// formulas look their variables up by such names again and again, and
// upper-casing each of them would cost more than the look-up.
bool isOwnKey(std::string_view Name) {
    return std::none_of(Name.begin(), Name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (u >= 'a' && u <= 'z');
    });
}

} // namespace

const TReportVariables::Item* TReportVariables::find(std::string_view Name) const {
    std::string folded;
    // The key may be a view into folded, which is therefore declared outside this expression and
    // must outlive the loop.
    const std::string_view key = isOwnKey(Name) ? Name : std::string_view(folded = UpperCaseAnsi(Name));
    for (const Item& i : items_)
        if (i.key == key) return &i;
    return nullptr;
}

void TReportVariables::Set(std::string_view Name, const Variant& Value) {
    if (const Item* i = find(Name)) {
        // The cast is sound because Set itself is not const. Only the value changes: the item
        // keeps its place and the spelling of its first Set.
        const_cast<Item*>(i)->value = Value;
        return;
    }
    items_.push_back({std::string(Name), UpperCaseAnsi(Name), Value});
}

Variant TReportVariables::Get(std::string_view Name) const {
    const Item* i = find(Name);
    // A missing name and a stored empty Variant look alike here; Exists tells them apart.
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
    // Names come in the order they were first set, in their original spelling.
    for (const Item& i : items_) names.push_back(i.name);
    return names;
}

TReportVariables& GlobalVariables() {
    static TReportVariables v;
    return v;
}

TReportVariables& ReportVariables() {
    static TReportVariables list;
    return list;
}

int ResolveReportArg(std::string_view Text, bool UpperSearch) {
    const std::string u = UpperCaseRus(Text);
    // The prefix matches in any case but only at the very start; with a blank before it the text
    // falls through to the number branch and gives 0. The name is then cut from Text, not from the
    // upper-cased copy, after the prefix's 15 characters.
    if (u.rfind("REPORTFILENAME=", 0) == 0) {
        // The name keeps its case unless the search is upper-cased on both sides.
        const std::string name = std::string(Text.substr(15));
        const qx::db::Value id =
            UpperSearch ? SelectOneValue(MainConnectionName, "SELECT Id FROM ListReports WHERE Upper(FileName) = Upper(:Name)",
                                         {{"Name", qx::db::Value(name)}})
                        : SelectOneValue(MainConnectionName, "SELECT Id FROM ListReports WHERE FileName = :Name",
                                         {{"Name", qx::db::Value(name)}});
        // 0 means no such report, the same answer as for an unreadable number.
        return id.isNull() ? 0 : static_cast<int>(id.asInt64());
    }
    try {
        size_t used = 0;
        const int v = std::stoi(Trim(u), &used);
        // The whole trimmed text must be a number: " 12 " gives 12, while "12a" stops after 2 of 3
        // characters and gives 0. Empty or out-of-range text makes stoi throw, which also ends in
        // 0.
        return used == Trim(u).size() ? v : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
