#include "shell/DatabaseSchema.h"

#include "loyalty/LoyaltySchema.h"
#include "payments/PaymentsSchema.h"
#include "reports/ReportsSchema.h"
#include "ui/grids/GridsSchema.h"

std::vector<schema::Unit> allSchemaUnits() {
    return {schema::coreDataSchema(), schema::gridsSchema(), schema::reportsSchema(), schema::paymentsSchema(),
            schema::loyaltySchema()};
}
