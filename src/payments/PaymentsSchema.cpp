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
    // The payments of a document: the payment document (a row of Main) and
    // the sum it pays.
    u.tables.push_back({"PlatByDoc",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER"},
                         {"IdPlat", "INTEGER"},
                         {"Summa", "NUMERIC(18,4) DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"PLATBYDOC", "PlatByDoc"});
    u.indexes.push_back({"PlatByDoc_IdDoc", "PlatByDoc", "IdDoc", false});
    u.indexes.push_back({"PlatByDoc_IdPlat", "PlatByDoc", "IdPlat", false});
    return u;
}

} // namespace schema
