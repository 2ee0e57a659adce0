// The values of a process's run and the table of the done steps of stepped
// runs.

#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/Module.h"
#include "core/data/StrProc.h"

namespace qx::modules {

namespace {

// Set, Has and Text all fold names here, so " Sum" and "SUM" are one value and a later Set
// replaces the earlier.
std::string key(std::string_view Name) { return UpperCaseRus(Trim(Name)); }

// "TODAY" stands for the day of the run.
TDateTime dateOf(std::string_view Text) {
    const std::string t = Trim(Text);
    // Worked out at each read, not when the value is set, so the stored text stays "TODAY".
    if (UpperCaseRus(t) == "TODAY") return TDateTime::today();
    return StrToDateSafe(t);
}

} // namespace

std::string ProcessOpenerName(std::string_view Process) { return "Process:" + std::string(Process); }

void ProcessValues::Set(std::string_view Name, std::string Value) { values_[key(Name)] = std::move(Value); }

bool ProcessValues::Has(std::string_view Name) const { return values_.count(key(Name)) > 0; }

std::string ProcessValues::Text(std::string_view Name) const {
    auto it = values_.find(key(Name));
    return it == values_.end() ? std::string() : it->second;
}

TDateTime ProcessValues::Date(std::string_view Name) const { return dateOf(Text(Name)); }

TDateTime ProcessValues::Begin(std::string_view Name) const {
    const std::string t = Text(Name);
    // A period is "01.02.2024-29.02.2024", cut at the first dash; without a dash the whole text is
    // the begin. A date written with dashes would be cut too: "2024-02-01" leaves "2024".
    return dateOf(t.substr(0, t.find('-')));
}

TDateTime ProcessValues::End(std::string_view Name) const {
    const std::string t = Text(Name);
    const size_t dash = t.find('-');
    // A single date has no end: Begin returns it, End an empty TDateTime.
    return dash == std::string::npos ? TDateTime() : dateOf(t.substr(dash + 1));
}

bool ProcessValues::Flag(std::string_view Name) const {
    const std::string t = UpperCaseRus(Trim(Text(Name)));
    // Other texts, and a missing value, count as false.
    return t == "1" || t == "TRUE" || t == "ДА";
}

int ProcessValues::Id(std::string_view Name) const { return StrToIntSafe(Trim(Text(Name))); }

std::vector<int> ProcessValues::Ids(std::string_view Name) const {
    std::vector<int> out;
    // Parsed ids are 64-bit and are narrowed here, so they must fit an int.
    for (int64_t id : IdList::Parse(Text(Name))) out.push_back(static_cast<int>(id));
    return out;
}

std::string ProcessValues::Describe() const {
    std::string out;
    // Names appear in their folded form, not as the caller wrote them.
    for (const auto& [name, value] : values_) out += (out.empty() ? "" : "; ") + name + "=" + value;
    return out;
}

} // namespace qx::modules
