#pragma once

// The closing of bookkeeping periods as a process: the books, the start of
// the new period and whether the entries go to the archive; its command
// BUHCLOSEPERIOD, task-file line and script function are made from it. The
// menu item opens the dialog "Закрытие периода бухгалтерии" instead.

#include "core/data/Module.h"

qx::modules::Process BuhClosingProcess();
