/*
 * Concatenates the schema units of the subsystems into one vector, built afresh on each call.
 * Nothing is sorted or checked here, so the order of the initializer list is the whole contract.
 */
#include "shell/DatabaseSchema.h"

#include "bookkeeping/BookkeepingSchema.h"
#include "documents/DocumentsSchema.h"
#include "equipment/EquipmentSchema.h"
#include "goods/GoodsSchema.h"
#include "loyalty/LoyaltySchema.h"
#include "payments/PaymentsSchema.h"
#include "prices/PricesSchema.h"
#include "references/ReferencesSchema.h"
#include "reports/ReportsSchema.h"
#include "script/library/ScriptSchema.h"
#include "shell/SmartCardSchema.h"
#include "users/UserSchema.h"
#include "stock/StockSchema.h"
#include "trade/core/TradeCoreSchema.h"
#include "ui/grids/GridsSchema.h"

// In the order of the subsystems: later units use the domains and tables of
// earlier ones.
std::vector<schema::Unit> allSchemaUnits() {
    // A unit may lean only on units to its left: goods, for instance, can use domains of the core,
    // trade core and references units. A new subsystem goes after the last one it depends on.
    return {schema::coreDataSchema(),   schema::gridsSchema(),     schema::userSchema(),
            schema::smartCardSchema(),
            schema::tradeCoreSchema(),  schema::referencesSchema(), schema::goodsSchema(),     schema::stockSchema(),
            schema::documentsSchema(),  schema::pricesSchema(),     schema::reportsSchema(),   schema::scriptSchema(),
            schema::paymentsSchema(),   schema::bookkeepingSchema(), schema::loyaltySchema(),
            schema::equipmentSchema()};
}
