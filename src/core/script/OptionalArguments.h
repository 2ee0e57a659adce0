#pragma once

// Functions a script calls with fewer arguments than they take, each a
// Variant: the arguments the call did not write do not reach the handler.
//
//   unit.addFunction("function F(" + OptionalVariantParams(3) + "): Variant", handler);
//   // in the handler: DropUnwrittenArguments(args);  // F(1) gives {1}

#include <string>
#include <vector>

#include "core/data/Variant.h"

namespace qx::script {

// "P1: Variant = ...; P2: Variant = ..." for `count` arguments.
std::string OptionalVariantParams(int count);
// Takes the unwritten arguments off the end.
void DropUnwrittenArguments(std::vector<Variant>& args);

} // namespace qx::script
