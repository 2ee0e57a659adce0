#pragma once

#include "core/data/Schema.h"

namespace schema {

// The devices of each workstation: table EQUIPMENT, one row per computer
// name, with flags, models and name=value parameter lists.
Unit equipmentSchema();
// The payments of receipts by kind of payment.
Unit kkmPayListSchema();
// The cash stations by computer name and the subject each payment kind
// belongs to at a station.
Unit kkmStationsSchema();

// The control tape of the registers copied into the database.
Unit kkmKlDataSchema();

// The bank payment terminal's payments and refunds, one row each.
Unit bankTerminalSchema();

} // namespace schema
