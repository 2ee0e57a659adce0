#pragma once

// Shipment planning as a process: the section's stock shared out over the
// customers' open orders exactly as ordered, and the shipment documents
// built from that plan, with no window. The section, the kind of movement,
// the period of orders, the customers (or chosen orders), the documents'
// date, status and note are its parameters. Its command INVOICEPLANER, its
// task-file line and its script function are made from it, under the right
// of section 99; the menu keeps the planner's own dialog and window, where
// the user edits the plan before the documents are made.

#include "core/data/Module.h"

qx::modules::Process InvoicePlanerProcess();

// Supplier-order planning as a process: every goods item of the section
// planned at what the customers ordered, held against the supplier's
// catalogue when one is given, and the supplier order (with the customer
// orders above the customers' own) built from that plan. The catalogue's
// goods changes are written only with /APPLY, under the goods cards' right.
// Its command SUPPLYPLANER, under the right of section 97; the menu keeps
// the planner's dialog and window.
qx::modules::Process SupplyPlanerProcess();
