#pragma once

// The cost-price calculation of a period as a process: the period, the
// groups of objects of accounting, the exclusive mode and the start taken
// from the groups' cost periods. Each group is a step committed on its own,
// so a run that failed goes on from the group it stopped at. Its command
// CALCSUM0 and its script function are made from it; the menu keeps its
// window with the groups' tree.

#include "core/data/Module.h"

qx::modules::Process CalcSum0Process();
