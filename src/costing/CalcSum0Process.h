#pragma once

// The cost-price calculation as processes: CALCSUM0, a period over the
// groups of objects of accounting (the calculation order or SHOPS=, the
// exclusive mode, the start taken from the groups' cost periods), and
// FULLCALCSUM0, the whole trade period over the calculation order, which
// the scheduler starts. Their commands, task-file lines and script
// functions are made from them; the menu keeps its window with the groups'
// tree. Both run unattended: refused while the calculation is not allowed
// from the command line, their protocol going to the run's protocol and to
// "CS_<stamp>.PRT", stored as action 308.

#include "core/data/Module.h"

qx::modules::Process CalcSum0Process();
qx::modules::Process FullCalcSum0Process();
