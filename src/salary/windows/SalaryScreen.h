#pragma once

// The windows the salary module object opens, put into its screen hook
// when the program starts.

// Installs them (the work-time norms of a pay period).
void InstallSalaryWindows();
