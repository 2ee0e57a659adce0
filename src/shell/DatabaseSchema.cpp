#include "shell/DatabaseSchema.h"

std::vector<schema::Unit> allSchemaUnits() {
    return {schema::coreDataSchema()};
}
