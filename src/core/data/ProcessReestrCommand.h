#pragma once

// A command of the document registers made from a process, for the module
// that says its process is also run from the registers: the register's
// marked documents (else its current one) go into one Id-list parameter of
// the process, the others take their defaults, and the process runs through
// the program's one runner (its right, transaction rule and action-log
// line), its failure shown.

#include "core/data/Module.h"

#include <string>

namespace qx::modules {

// The popup command ItemName (caption: the process's), shown while the
// register has a document and the user holds the process's right.
ReestrCommand ProcessReestrCommand(const Process& Process, std::string ItemName, std::string DocsParam,
                                   int Order = kReestrCommandOrder);

// The runner of processes (the shell installs its own): runs one with the
// values given, as its other ways in do; false with the error texts when
// it failed or was refused.
using ProcessRunHook =
    std::function<bool(const Process& Process, ProcessValues Values, TShop& Shop, std::string& Error)>;
ProcessRunHook SetProcessRunHook(ProcessRunHook Hook);
// Runs a process through the installed runner (a module's window that
// starts its own process, after asking for its values); false with the
// error texts, also when no runner is installed.
bool RunProcessByHook(const Process& Process, ProcessValues Values, TShop& Shop, std::string& Error);

} // namespace qx::modules
