#pragma once

// The windows the salary module object opens, put into its screen hook
// when the program starts.

#include "core/data/Module.h"

// Installs them (the work-time norms of a pay period).
void InstallSalaryWindows();

// The section of the days off and holidays: the time-sheet service's list.
void OpenOffWorkDays(const TSectionRequest& Request);
// The time sheet by sheet columns (of the division of a per-division entry).
void OpenWorkTimeSheet(const TSectionRequest& Request);
// The list of the personal accounts of the open period (of a division).
void OpenPersonalAccounts(const TSectionRequest& Request);
