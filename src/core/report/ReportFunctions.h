#pragma once

// The report requests: named services that report formulas, stored scripts
// and card scripts ask for by name with up to three arguments
// (FR_PREVIEWREPORT, FR_SAVEREPORT, IMPORTDOCFROMTXT ...). Each module that
// answers a request registers it here once, so that a script and a report
// formula asking for the same thing get the same behaviour, rights checks
// included.
//
//   qx::report::RegisterReportFunction("FR_SAVEREPORT", [](auto& Args, Variant& Value) { ... });
//   std::vector<Variant> args{Variant(12), Variant("/tmp/sales.pdf")};
//   const Variant done = qx::report::CallReportFunction("fr_SaveReport", args);
//
// Names are compared in capitals. A name registered twice is a programming
// error of the modules and stops the start (std::logic_error).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"

namespace qx::report {

// A request's handler: the arguments as the caller gave them (missing ones
// are not there), the answer into Value.
using ReportFunctionHandler = std::function<void(std::vector<Variant>& Args, Variant& Value)>;

// Throws std::logic_error when the name is registered already.
void RegisterReportFunction(std::string_view Name, ReportFunctionHandler Handler);
// Takes a request back and gives its handler (empty when there was none).
ReportFunctionHandler UnregisterReportFunction(std::string_view Name);
bool HasReportFunction(std::string_view Name);

// The answer of the request; an empty value for a name nobody answers.
Variant CallReportFunction(std::string_view Name, std::vector<Variant>& Args);
// The same for callers that must know whether anybody answered (the report
// engine's chain of function handlers): false for an unknown name.
bool CallReportFunction(std::string_view Name, std::vector<Variant>& Args, Variant& Value);

} // namespace qx::report
