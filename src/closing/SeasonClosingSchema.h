#pragma once

#include "core/data/Schema.h"

namespace schema {

// The record of the period closings: one row per run.
Unit seasonClosingSchema();

} // namespace schema
