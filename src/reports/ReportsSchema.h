#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of reports and print forms: so far the list of reports with
// the status that hides a report (Status < 0), as a tree of folders and
// report files.
Unit reportsSchema();

} // namespace schema
