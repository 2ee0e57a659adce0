#pragma once

// Columns and tables of the settings windows of the objects of accounting,
// the kinds of movement and the additional registers that the trade core's
// first schema unit does not make.

#include "core/data/Schema.h"

namespace schema {
Unit accountingSettingsSchema();
}
