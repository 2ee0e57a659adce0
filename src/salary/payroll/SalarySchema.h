#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of the salary section: pay periods, staff, personnel orders,
// employees, accruals and taxes, the period data with their archive twins.
Unit salarySchema();

} // namespace schema
