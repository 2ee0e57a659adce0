#pragma once

// The script host's tables: the administrator's stored scripts.

#include "core/data/Schema.h"

namespace schema {

Unit scriptSchema();

} // namespace schema
