#include "shell/DatabaseSchema.h"

#include "core/data/Module.h"

// The modules' units in the order of their declared dependencies: later
// units use the domains and tables of earlier ones.
std::vector<schema::Unit> allSchemaUnits() { return qx::modules::ModuleSchemaUnits(); }
