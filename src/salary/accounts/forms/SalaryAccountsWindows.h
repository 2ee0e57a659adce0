#pragma once

// The windows of the personal accounts and the time sheets that the
// program has, put into the services' screen hook when it starts.

// Installs them.
void InstallSalaryAccountsWindows();
