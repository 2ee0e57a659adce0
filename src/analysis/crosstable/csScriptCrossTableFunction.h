#pragma once

// `TcsCrossTableFunction`: the script module that offers the cross table
// frame (TcsCrossTableFrame, a "TFrame") and its frozen-column tree
// (TVirtualStringTreeFreezeScroll, a "TCustomControl") to scripts, with the
// frame's operations, properties and its three events. Its registrations in
// the engine's global unit carry the module as their owner and go with it.

namespace qx::script {
class Module;
class Unit;
} // namespace qx::script

#include <memory>

// The module itself, on a unit (the global one as a rule).
std::unique_ptr<qx::script::Module> MakeCrossTableScriptModule(qx::script::Unit& Unit);

// Puts TcsCrossTableFunction into the engine's list of module classes.
void RegisterCrossTableScriptFunctions();
