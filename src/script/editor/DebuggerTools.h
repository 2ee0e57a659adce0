#pragma once

// The debugger window's tool windows (watches, evaluation, the script tree)
// and its search and replace, put into the window's hooks.
void InstallDebuggerToolWindows();
