#pragma once

#include "core/data/Schema.h"

namespace schema {

// The periodical issues of a distributor: each issue's delivery schedule,
// the customers' ordered quantities of it, the goods items of an issue, and
// the procedures that read a customer's movements of an issue and change
// an ordered quantity.
Unit periodicalsSchema();

} // namespace schema
