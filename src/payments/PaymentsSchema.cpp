#include "payments/PaymentsSchema.h"

namespace schema {

Unit paymentsSchema() {
    Unit u;
    u.name = "payments";
    u.tables.push_back({"PLATBANK",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IDState", "N_INTEGER"},
                         {"BatchNumber", "N_INTEGER"},
                         // The payer and the receiver, analytic records.
                         {"IdPlat", "INTEGER"},
                         {"IdPol", "INTEGER"}},
                        "Id"});
    return u;
}

} // namespace schema
