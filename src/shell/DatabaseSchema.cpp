#include "shell/DatabaseSchema.h"

#include "documents/DocumentsSchema.h"
#include "goods/GoodsSchema.h"
#include "prices/PricesSchema.h"
#include "references/ReferencesSchema.h"
#include "reports/ReportsSchema.h"
#include "shell/UserSchema.h"
#include "trade/core/TradeCoreSchema.h"

std::vector<schema::Unit> allSchemaUnits() {
    return {schema::coreDataSchema(),   schema::userSchema(),  schema::tradeCoreSchema(),
            schema::referencesSchema(), schema::reportsSchema(), schema::goodsSchema(),
            schema::documentsSchema(),  schema::pricesSchema()};
}
