#pragma once

#include "core/data/Schema.h"

namespace schema {

// Accounts and groups with their rights, the connection and action logs, and
// the rights tree.
Unit userSchema();

} // namespace schema
