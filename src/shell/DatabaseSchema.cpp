#include "shell/DatabaseSchema.h"

#include "prices/PricesSchema.h"
#include "references/ReferencesSchema.h"
#include "shell/UserSchema.h"
#include "trade/core/TradeCoreSchema.h"

std::vector<schema::Unit> allSchemaUnits() {
    return {schema::coreDataSchema(), schema::userSchema(), schema::tradeCoreSchema(), schema::referencesSchema(),
            schema::pricesSchema()};
}
