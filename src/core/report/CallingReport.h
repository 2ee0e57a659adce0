#pragma once

// The report whose expression is calling a library function right now, set
// by TfrReport::CallFunction for the time of the call (a function such as
// KKMPRINTREPORT reads that report's objects). Null outside such a call.

namespace qx::report {
class TfrReport;
TfrReport* frCallingReport();
} // namespace qx::report
