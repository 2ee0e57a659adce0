/*
 * Collects report function descriptions in one program-wide list, created at first use, and splits
 * each into syntax and sentence on demand. Readers get a reference to the live list, so a later
 * registration shows in it but may invalidate iterators and element references they hold.
 */
#include "core/data/ReportFunctionDescriptions.h"

#include <algorithm>

namespace {

std::vector<TfrFunctionDescription>& descriptions() {
    static std::vector<TfrFunctionDescription> list;
    return list;
}

} // namespace

std::string TfrFunctionDescription::Syntax() const {
    const size_t slash = Description.find('/');
    return slash == std::string::npos ? Description : Description.substr(0, slash);
}

std::string TfrFunctionDescription::Text() const {
    const size_t slash = Description.find('/');
    // Only the first slash divides: "F(<A>)/x/y" gives the sentence "x/y".
    return slash == std::string::npos ? std::string() : Description.substr(slash + 1);
}

void frAddFunctionDesc(std::string_view Name, std::string_view Category, std::string_view Description) {
    auto& list = descriptions();
    // The comparison is exact, so a difference in case makes a second entry.
    const bool known = std::any_of(list.begin(), list.end(), [&](const TfrFunctionDescription& d) {
        return d.Name == Name && d.Category == Category && d.Description == Description;
    });
    if (!known) list.push_back({std::string(Name), std::string(Category), std::string(Description)});
}

const std::vector<TfrFunctionDescription>& frFunctionDescriptions() { return descriptions(); }
