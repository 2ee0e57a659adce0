#pragma once

#include "core/data/Schema.h"

namespace schema {

// The columns the reference designer edits on every definitions table (the
// section, the card layout, the event scripts and the columns of each kind's
// card), and the tables of definitions other subsystems fill.
Unit designerSchema();

} // namespace schema
