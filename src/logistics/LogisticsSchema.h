#pragma once

#include "core/data/Schema.h"

namespace schema {

// The objects of warehouse orders, shipment planning and contracts.
Unit logisticsSchema();

} // namespace schema
