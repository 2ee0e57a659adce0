#pragma once

// The rights tree of the enterprise the business object works in: its
// rebuild (users/RightsTree.h) on the main connection, and the families of
// sections the trade core's own data define.

#include "core/data/Module.h"

#include <string>
#include <vector>

class TShop;

// Rebuilds the tree; only one workstation at a time (process 2 of
// ProcessesList). Shows its errors; false when the tree was not rebuilt.
// The administrator's account gets the rows new to the tree.
bool ReTreeTask(TShop& Shop);

// The rights of an account that may do everything the tree holds.
std::string WholeTreeRights(TShop& Shop);

// What the program does with the tree at its start (see
// users::RightsTreeAtStart); empty when nothing.
std::string RightsTreeAtStart(TShop& Shop, bool SchemaChanged);

// The sections the trade core's tables define: the objects of accounting
// (card index, stock taking, regrading, auto-closing, cell moves), the goods
// groups (price lists, cost price, price changes, revaluations), the kinds
// of movement, the registers of objects and the additional registers.
std::vector<qx::modules::DataSectionFamily> TradeCoreRightsFamilies();
// The operations of documents that the tree needs in the catalogue.
std::vector<qx::modules::TreeOperation> TradeCoreTreeOperations();
