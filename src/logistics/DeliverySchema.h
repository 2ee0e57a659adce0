#pragma once

#include "core/data/Schema.h"

namespace schema {

// Route sheets with their waybills, the waybills' state, and the
// registrations and refusals of the registration station.
Unit deliverySchema();
// The keys of the registrations and refusals (after their generators).
Unit deliveryTriggers();

} // namespace schema
